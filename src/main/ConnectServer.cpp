/*
 * Connects this desk to the database server by asking for the password and handing each answer to
 * ServerConnectionSetup. The setup may ask again and passes its failure text to be shown above the
 * prompt. The question goes to the terminal when stdin is one, else to a Qt input dialog; a
 * nullopt answer means the user gave up.
 */
#include "main/ConnectServer.h"
#include "main/ServerConnectionSetup.h"
#include "platform/Dialogs.h"
#include "platform/ErrorReport.h"
#include <QDir>
#include <QInputDialog>
#include <QTextStream>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

QString prompt(const QString &host)
{
    return QStringLiteral("Пароль пользователя domlar на сервере «%1» (его напечатала программа domlar-server-setup):")
        .arg(host);
}

// Read with the echo off, as sudo does; an empty line or the end of input gives up.
std::optional<QString> askOnTerminal(const QString &host, const QString &failure)
{
    QTextStream err(stderr);
    if (!failure.isEmpty()) err << failure << "\n";
    err << prompt(host) << ' ' << Qt::flush;
    termios shown{};
    // tcgetattr succeeds only on a terminal. With piped input, the line is read without touching
    // any settings.
    const bool terminal = tcgetattr(STDIN_FILENO, &shown) == 0;
    termios hidden = shown;
    hidden.c_lflag &= ~tcflag_t(ECHO);
    // TCSAFLUSH also discards input typed before the echo went off.
    if (terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    std::string line;
    const bool answered = bool(std::getline(std::cin, line));
    if (terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
    // The Enter key was not echoed, so a newline ends the prompt line.
    err << "\n" << Qt::flush;
    if (!answered || line.empty()) return std::nullopt;
    return QString::fromStdString(line);
}

std::optional<QString> askInDialog(const QString &host, const QString &failure)
{
    bool ok = false;
    const QString label = failure.isEmpty() ? prompt(host) : failure + QStringLiteral("\n\n") + prompt(host);
    const QString password = QInputDialog::getText(nullptr, QStringLiteral("Подключение к серверу базы данных"), label,
                                                   QLineEdit::Password, QString(), &ok);
    // Cancel gives up; OK with an empty field returns the empty text.
    if (!ok) return std::nullopt;
    return password;
}

} // namespace

bool connectDeskToServer(const QString &host, const QString &programFolder)
{
    if (host.isEmpty()) {
        dialogs().error(QStringLiteral("Укажите адрес сервера базы данных: domlar --connect-server АДРЕС"));
        return false;
    }
    const ServerConnectionSetup setup({host}, QDir(programFolder).filePath(QStringLiteral("Data")));
    // Whether stdin is a terminal is decided once and holds for every retry.
    const bool terminal = isatty(STDIN_FILENO);
    bool connected = false;
    QString setAside;
    reportErrors([&] {
        // connected becomes true only when run returns true inside reportErrors.
        connected = setup.run(
            [&](const QString &failure) { return terminal ? askOnTerminal(host, failure) : askInDialog(host, failure); },
            &setAside);
    });
    if (connected) {
        QTextStream out(stdout);
        out << QStringLiteral("Рабочее место подключено к серверу «%1».").arg(host) << "\n";
        // run fills setAside with the path of the previous database file it kept; that path is
        // printed only when one was kept.
        if (!setAside.isEmpty())
            out << QStringLiteral("Прежний файл базы данных сохранен как %1").arg(QDir::toNativeSeparators(setAside)) << "\n";
    }
    return connected;
}
