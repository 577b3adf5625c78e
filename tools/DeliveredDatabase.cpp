/*
 * Builds the program's database from nothing: the tables and indexes, a catalogue of column
 * descriptions, one agency row and the starter words of each attribute list, with optional demo
 * rows, either in a new local file or in an empty server database. createSchema runs Schema's
 * statements and then describeColumns, createContents adds the agency row and the words from
 * starterWords, and the two make* functions wrap this work in one transaction on a connection they
 * open themselves. makeServerDatabase can instead copy an existing file's rows over a fresh
 * schema. The two lookup functions are plain static tables that other code reads too.
 */
#include "tools/DeliveredDatabase.h"
#include "data/Connection.h"
#include "data/CopyDatabase.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "platform/AppError.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <optional>

namespace Delivered {

// Looks the list table up in a fixed map; any other name gets a reference to an empty static list,
// so a caller that loops over the result simply inserts nothing. The reference stays valid for the
// whole run, since both containers are function-level statics built on the first call.
const QStringList &starterWords(const QString &listTable)
{
    static const std::map<QString, QStringList> words = {
        {"SprType", {"Квартира", "Комната", "Дом", "Участок", "Дача", "Гараж", "Офис"}},
        {"SprTel", {"Есть", "Нет", "Спаренный"}},
        {"SprWindow", {"Деревянные", "Пластиковые"}},
        {"SprWater", {"Центральное", "Скважина", "Колодец", "Нет"}},
        {"SprOtoplen", {"Центральное", "Газовое", "Электрическое", "Печное"}},
        {"SprMatHome", {"Кирпич", "Панель", "Монолит", "Дерево", "Блоки"}},
        {"SprDoor", {"Деревянная", "Металлическая", "Двойная"}},
        {"SprMatPol", {"Паркет", "Ламинат", "Линолеум", "Доска", "Плитка"}},
        {"SprPlanHome", {"Хрущевка", "Брежневка", "Улучшенная", "Сталинка", "Новостройка"}},
        {"SprPlanRoom", {"Раздельные", "Смежные", "Смежно-раздельные", "Студия"}},
        {"SprBathRoom", {"Раздельный", "Совмещенный", "Нет"}},
        {"SprValueKV", {"Отличное", "Хорошее", "Удовлетворительное", "Требует ремонта", "Без отделки"}},
        {"SprBalkon", {"Балкон", "Лоджия", "Два балкона", "Нет"}},
    };
    static const QStringList none;
    const auto it = words.find(listTable);
    return it == words.end() ? none : it->second;
}

// Same lookup scheme as starterWords: column-to-text pairs per table, and an empty list for any
// other table. Order inside a table is kept because the value is a vector of pairs, not a map.
const Descriptions &columnDescriptions(const QString &table)
{
    // Users pick these texts as template variables, so each reads on its own and
    // none repeats in either table or in the cards' variable maps (one list holds them all).
    static const std::map<QString, Descriptions> all = {
        {"Firm", {
            {"IDFirm", "Код организации"},
            {"INN", "ИНН"},
            {"KPP", "КПП"},
            {"Name", "Наименование организации"},
            {"Nam", "Краткое наименование"},
            {"RS", "Расчётный счёт"},
            {"Bank", "Банк"},
            {"KS", "Корреспондентский счёт"},
            {"Bik", "БИК"},
            {"FIOKass", "ФИО кассира"},
            {"FIOBuh", "ФИО главного бухгалтера"},
            {"FIORuk", "ФИО руководителя"},
            {"Adress", "Фактический адрес организации"},
            {"AdressUrid", "Юридический адрес организации"},
            {"TEL", "Телефон организации"},
            {"PassportSer", "Серия паспорта руководителя"},
            {"PassportNom", "Номер паспорта руководителя"},
            {"PassportVidan", "Кем выдан паспорт руководителя"},
        }},
        {"SprKlient", {
            {"IDKlient", "Код клиента"},
            {"NameKlient", "ФИО клиента"},
            {"AdressKlient", "Адрес клиента"},
            {"INNKlient", "ИНН клиента"},
            {"PassportSer", "Серия паспорта клиента"},
            {"PassportNom", "Номер паспорта клиента"},
            {"PassportVidan", "Кем выдан паспорт клиента"},
            {"TelKlient", "Телефон клиента"},
            {"RSKlient", "Расчётный счёт клиента"},
            {"BankKlient", "Банк клиента"},
            {"DirKlient", "Руководитель организации клиента"},
            {"KSKlient", "Корреспондентский счёт клиента"},
            {"KPPKlient", "КПП клиента"},
            {"BikKlient", "БИК клиента"},
        }},
    };
    static const Descriptions none;
    const auto it = all.find(table);
    return it == all.end() ? none : it->second;
}

namespace {

// Writes one catalogue row per column of Firm and SprKlient, reusing one prepared insert whose
// three parameters are rebound before each execute.
void describeColumns(Connection &connection)
{
    Command insert(connection, QStringLiteral(
        "INSERT INTO ColumnDescription (TableName, ColumnName, Description) "
        "VALUES (:TableName, :ColumnName, :Description)"));
    for (const QString table : {"Firm", "SprKlient"}) {
        // Walk the table's real columns so that a column added later without a text is noticed.
        for (const ColumnDef &column : Schema::table(table)->columns) {
            QString text;
            // Linear scan over the pairs; if a column name appeared twice, the last text would
            // win.
            for (const auto &[name, description] : columnDescriptions(table))
                if (name == column.name)
                    text = description;
            // A column with no text stops the whole build with AppError naming table and column;
            // inside makeDatabase that throw ends with the new file being removed.
            if (text.isEmpty())
                throw AppError(QStringLiteral("Нет описания поля %1.%2").arg(table, column.name));
            insert.setParam("TableName", table);
            insert.setParam("ColumnName", column.name);
            insert.setParam("Description", text);
            insert.execute();
        }
    }
}

} // namespace

// Schema gives different statements for a server and for a file, chosen by isServer(). The
// catalogue is filled only after every statement has run, because its inserts need the
// ColumnDescription table to exist.
void createSchema(Connection &connection)
{
    for (const QString &statement : Schema::createSql(connection.isServer()))
        connection.execute(statement);
    describeColumns(connection);
}

// Each call inserts one more Firm row, so calling it twice on one database leaves two.
void createContents(Connection &connection)
{
    createSchema(connection);

    Command firm(connection, QStringLiteral("INSERT INTO Firm (Name, Nam) VALUES (:Name, :Nam)"));
    firm.setParam("Name", QStringLiteral("Агентство недвижимости \"Домлар\""));
    firm.setParam("Nam", QStringLiteral("АН \"Домлар\""));
    firm.execute();

    for (const auto &list : Schema::attributeLists()) {
        // Table and column are pasted into the SQL text because placeholders bind only values; the
        // word itself is the one parameter. A list with no starter words still gets its command
        // built but executes nothing.
        Command word(connection, QStringLiteral("INSERT INTO %1 (%2) VALUES (:Word)")
                                     .arg(list.table, list.column));
        for (const QString &text : starterWords(list.table)) {
            word.setParam("Word", text);
            word.execute();
        }
    }
}

DemoCounts makeDatabase(const QString &path, const std::optional<DemoSizes> &demo)
{
    const QFileInfo info(path);
    const QString file = info.absoluteFilePath();
    // isSymLink is checked as well because exists() follows the link and reports false for a link
    // whose target is missing; such a link is refused too.
    if (info.exists() || info.isSymLink())
        throw AppError(QStringLiteral("Файл уже существует, он не будет перезаписан: %1")
                           .arg(QDir::toNativeSeparators(path)));
    // mkpath also returns true when the folder already exists, so only a real failure to create it
    // stops here.
    if (!QDir().mkpath(info.absolutePath()))
        throw AppError(QStringLiteral("Не удалось создать папку: %1")
                           .arg(QDir::toNativeSeparators(info.absolutePath())));

    // Outside the guard below: should the file appear meanwhile, opening refuses it,
    // and a file this tool did not make must never be removed. The connection
    // pins the cipher settings, so the tool and the program make the same format.
    Connection connection;
    connection.open(Connection::connectionTextFor(file), Connection::Mode::CreateNew);
    // Any exception from here on, of any type, closes the connection, removes the file and its
    // "-journal" companion, and is rethrown unchanged.
    try {
        DemoCounts counts;
        {
            // The transaction sits in its own block so it is finished before connection.close()
            // runs; commit is reached only after the contents and any demo rows were all written.
            Transaction transaction(connection);
            createContents(connection);
            // Without demo sizes counts stays empty, so the caller gets an empty list.
            if (demo)
                counts = Demo::fill(connection, *demo);
            transaction.commit();
        }
        connection.close();
        return counts;
    } catch (...) {
        connection.close();
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-journal"));
        throw;
    }
}

DemoCounts makeServerDatabase(const QString &address, const QString &fromFile)
{
    // The address is checked before any file or connection is opened, so a wrong argument fails
    // with nothing touched.
    if (!Connection::isServerAddress(address))
        throw AppError(QStringLiteral("«%1» не является адресом сервера базы данных: укажите адрес вида "
                                      "postgresql://пользователь@сервер/база.").arg(address));
    std::optional<Connection> source;
    if (!fromFile.isEmpty()) {
        // isFile rejects a missing path and a folder alike; the source is then opened by its
        // absolute path.
        if (!QFileInfo(fromFile).isFile())
            throw AppError(QStringLiteral("Файл базы данных не найден: %1").arg(QDir::toNativeSeparators(fromFile)));
        source.emplace();
        source->open(Connection::connectionTextFor(QFileInfo(fromFile).absoluteFilePath()));
    }
    Connection server;
    server.open(Connection::connectionTextFor(address));
    // One program table already present is enough to refuse; the message names the first one found
    // in Schema's order.
    for (const TableDef &table : Schema::tables())
        if (server.hasTable(table.name))
            throw AppError(QStringLiteral("В базе данных «%1» уже есть таблицы программы (например, «%2»): "
                                          "она не изменена. Укажите пустую базу данных.")
                               .arg(server.databasePath(), table.name));

    // A single transaction covers the schema and all rows, and commit is the last step, so counts
    // are returned only once it has succeeded.
    Transaction transaction(server);
    DemoCounts counts;
    // With a source file the server gets the schema and catalogue from createSchema and its rows
    // from copyDatabase, not the agency row and starter words; the rows are then counted table by
    // table.
    if (source) {
        createSchema(server);
        copyDatabase(*source, server);
        for (const TableDef &table : Schema::tables()) {
            Query rows(server, QStringLiteral("SELECT count(*) FROM %1").arg(table.name));
            rows.open();
            // Only tables holding at least one row enter the result; a table with 0 rows is left
            // out.
            if (const int n = rows.field(0).value().toInt()) counts.emplace_back(table.name, n);
        }
    } else {
        // Without a source file the counts stay empty.
        createContents(server);
    }
    transaction.commit();
    return counts;
}

} // namespace Delivered
