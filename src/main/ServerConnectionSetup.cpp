/*
 * Points this desk at a PostgreSQL server. run asks for a password through the caller's callback
 * and checks it by connecting and looking for the BazaSale table. Once a password passes, it is
 * applied: the libpq password file gets this server's line first, Data.ini gets the connection
 * address without the password under Path/Baza, and the local database file is renamed. The
 * account, data folder and password file are fixed at construction and every method is const, so
 * no state carries from one call to the next.
 */
#include "main/ServerConnectionSetup.h"
#include "data/Connection.h"
#include "platform/IniFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>
#include <QUrl>

namespace {

// Whether this file exists in the data folder decides whether setLocalFileAside renames anything.
const QString LocalDatabase = QStringLiteral("domlar.mde");

// A field of a libpq password file: ':' and '\' escaped with '\'.
QString escaped(QString field)
{
    // Backslashes are doubled before colons are escaped; in the other order the backslash added
    // before each ':' would be doubled too. For example, "a:b\c" becomes "a\:b\\c".
    return field.replace('\\', QStringLiteral("\\\\")).replace(':', QStringLiteral("\\:"));
}

// The first four fields of a password file line, escaped as written: host:port:database:user.
QString loginOf(const QString &line)
{
    // The character after each backslash is skipped, so an escaped ':' does not count.
    // "h:5432:db:u:pw" gives "h:5432:db:u". A line with fewer than four separators gives an empty
    // text, which never equals a built login, so such a line is kept.
    int fields = 0;
    for (int i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') ++i;
        else if (line[i] == ':' && ++fields == 4) return line.left(i);
    }
    return QString();
}

QString encoded(const QString &text)
{
    // Every character outside the URI's unreserved set is escaped, so "p@ss" becomes "p%40ss" and
    // cannot end the user or password field early.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

ServerConnectionSetup::ServerConnectionSetup(Account account, QString dataFolder, QString passwordFile)
    : m_account(std::move(account)), m_dataFolder(std::move(dataFolder)), m_passwordFile(std::move(passwordFile))
{
}

QString ServerConnectionSetup::defaultPasswordFile()
{
    // A PGPASSFILE that is set but empty counts as unset.
    const QString named = qEnvironmentVariable("PGPASSFILE");
    return named.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : named;
}

QString ServerConnectionSetup::address() const
{
    // This is the form stored in Data.ini.
    return addressWith(QString());
}

// The host is percent-encoded whole, so a socket folder ("/run/postgresql") is an address too.
QString ServerConnectionSetup::addressWith(const QString &password) const
{
    // ":password" is added only for a non-empty password.
    const QString login = encoded(m_account.user) + (password.isEmpty() ? QString() : ':' + encoded(password));
    // The default port is left out; 5433 gives ":5433".
    const QString port = m_account.port == 5432 ? QString() : ':' + QString::number(m_account.port);
    QString desk = QSysInfo::machineHostName();
    // Without a machine host name, application_name falls back to "domlar" rather than being left
    // empty.
    if (desk.isEmpty()) desk = QStringLiteral("domlar");
    // '[' and ']' stay unescaped, so an IPv6 literal such as "[::1]" keeps its brackets.
    return QStringLiteral("postgresql://%1@%2%3/%4?sslmode=require&application_name=%5")
        .arg(login, QString::fromLatin1(QUrl::toPercentEncoding(m_account.host, "[]")), port,
             encoded(m_account.database), encoded(desk));
}

void ServerConnectionSetup::check(const QString &password) const
{
    // Without a password libpq would take an old one from the password file.
    if (password.isEmpty())
        throw AppError(QStringLiteral("Пароль не введен."));
    Connection connection;
    connection.open(Connection::connectionTextFor(addressWith(password)));
    // The BazaSale table is what marks the server as prepared for the program.
    if (!connection.hasTable(QStringLiteral("BazaSale")))
        throw AppError(QStringLiteral("На сервере «%1» нет таблиц программы. Подготовьте сервер командой "
                                      "domlar-server-setup.")
                           .arg(m_account.host));
}

QString ServerConnectionSetup::apply(const QString &password) const
{
    // Each step throws AppError on failure, which stops the steps after it.
    writePasswordLine(password);
    writeDataIni();
    // Last: until the file is set aside it still wins, so a failure above changes nothing the program does.
    return setLocalFileAside();
}

bool ServerConnectionSetup::run(const AskPassword &ask, QString *setAside) const
{
    // This starts empty, so the first ask shows no reason; after that it holds the text of the
    // last failed check.
    QString failure;
    for (;;) {
        const std::optional<QString> password = ask(failure);
        // A nullopt from ask ends the loop before anything is written.
        if (!password)
            return false;
        try {
            check(*password);
        } catch (const AppError &e) {
            failure = e.text();
            // There is no limit on attempts; only a passing password or the user giving up ends
            // the loop.
            continue;
        }
        // apply is outside the try, so its AppError goes to run's caller instead of asking again.
        const QString aside = apply(*password);
        if (setAside) *setAside = aside;
        return true;
    }
}

// This server's line goes first, so no line with wildcards before it hides it; the other lines stay.
void ServerConnectionSetup::writePasswordLine(const QString &password) const
{
    // The login is escaped the same way loginOf leaves file lines, so the two compare as plain
    // text. Host "db" with the default account gives "db:5432:domlar:domlar".
    const QString login = QStringList{escaped(m_account.host), QString::number(m_account.port),
                                      escaped(m_account.database), escaped(m_account.user)}
                              .join(':');
    QStringList lines{login + ':' + escaped(password)};
    QFile old(m_passwordFile);
    if (old.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Lines for this same login are dropped, so repeated runs do not pile up old passwords. A
        // missing file leaves only the new line.
        for (const QString &line : QString::fromUtf8(old.readAll()).split('\n', Qt::SkipEmptyParts))
            if (loginOf(line) != login) lines << line;
    }
    QSaveFile file(m_passwordFile);
    // libpq ignores a password file that others can read, hence owner-only permissions. Any failed
    // step skips the rest, and commit replaces the file only when everything was written.
    const bool written = file.open(QIODevice::WriteOnly)
                         && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                         && file.write((lines.join('\n') + '\n').toUtf8()) >= 0 && file.commit();
    if (!written)
        throw AppError(QStringLiteral("Не удалось записать пароль в файл «%1»: %2")
                           .arg(QDir::toNativeSeparators(m_passwordFile), file.errorString()));
}

void ServerConnectionSetup::writeDataIni() const
{
    // load runs first so that only Path/Baza changes and every other section and key survives
    // save.
    IniFile ini(QDir(m_dataFolder).filePath(QStringLiteral("Data.ini")));
    ini.load();
    ini.writeString(QStringLiteral("Path"), QStringLiteral("Baza"), address());
    ini.save();
}

// Renamed, never removed: it keeps what was entered at this desk alone.
QString ServerConnectionSetup::setLocalFileAside() const
{
    const QDir data(m_dataFolder);
    // With no local file the result is empty, and apply returns that empty text.
    if (!QFileInfo(data.filePath(LocalDatabase)).isFile())
        return QString();
    QString aside = data.filePath(LocalDatabase + QStringLiteral(".local"));
    // Tries "domlar.mde.local", then ".local2", ".local3" and so on, taking the first name not in
    // use.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = data.filePath(LocalDatabase + QStringLiteral(".local%1").arg(n));
    // By this point the password file and Data.ini are already written.
    if (!QFile::rename(data.filePath(LocalDatabase), aside))
        throw AppError(QStringLiteral("Не удалось переименовать файл базы данных «%1» в «%2».")
                           .arg(QDir::toNativeSeparators(data.filePath(LocalDatabase)), QDir::toNativeSeparators(aside)));
    return aside;
}
