#pragma once
#include <QString>
#include <functional>
#include <optional>

// Points this desk at the agency's database server. The password the server's
// set-up printed is tested, then kept in the user's password file for libpq
// (never in Data.ini); Data.ini names the server, and the local database file is
// set aside, because a file in Data wins over what Data.ini names.
class ServerConnectionSetup {
public:
    // The login on the server; domlar-server-setup makes the role and the database "domlar".
    struct Account {
        QString host;
        QString user = QStringLiteral("domlar");
        QString database = QStringLiteral("domlar");
        int port = 5432;
    };

    ServerConnectionSetup(Account account, QString dataFolder, QString passwordFile = defaultPasswordFile());

    // The file PGPASSFILE names, else ~/.pgpass: where libpq looks for passwords.
    static QString defaultPasswordFile();
    // "postgresql://USER@HOST/DATABASE?sslmode=require&application_name=<this desk>", without the password.
    QString address() const;

    // Connects with the password and finds the program's tables; throws AppError with a Russian text.
    void check(const QString &password) const;
    // Writes the password file's line (mode 0600), Data.ini, and sets the local database file
    // aside; returns where it went (empty when there was none). Throws AppError on failure.
    QString apply(const QString &password) const;

    // Asks for the password until one passes the check, then applies it. `failure` is why the
    // last one did not pass (empty the first time); no answer means the user gave up: false,
    // and nothing written.
    using AskPassword = std::function<std::optional<QString>(const QString &failure)>;
    bool run(const AskPassword &ask, QString *setAside = nullptr) const;

private:
    QString addressWith(const QString &password) const;
    void writePasswordLine(const QString &password) const;
    void writeDataIni() const;
    QString setLocalFileAside() const;

    Account m_account;
    QString m_dataFolder;
    QString m_passwordFile;
};
