/*
 * Builds the program's table definitions once from compact column strings, looks tables and
 * columns up without regard to case, and turns each column type into a type name for the file or
 * for the server. It also assembles the scripts that create a database. The table list depends on
 * attributeLists(): each attribute list is added as a table of one 30-character text column.
 * createSql chooses a script: on a server, createServerSql; in a file, createTableSql for every
 * table followed by createIndexSql. Both end with the column description table.
 */
#include "data/Schema.h"
#include <QRegularExpression>

namespace {

// Column lists in a compact form: "Name:Type" where Type is I (integer),
// C (counter), T<n> (text of n characters, T alone unlimited), M (money),
// D (date), B (yes/no), X (binary).
TableDef makeTable(const char *name, bool declared, const char *columns)
{
    TableDef t;
    t.name = QString::fromLatin1(name);
    t.declared = declared;
    // The part after the first colon is the type code, so "NameTown:T50" gives Text of width 50,
    // and "infoSotrud:T" gives an empty number, which toInt reads as 0 (unlimited).
    for (const QString &item : QString::fromLatin1(columns).split(' ', Qt::SkipEmptyParts)) {
        const QString code = item.section(':', 1);
        ColumnDef c;
        c.name = item.section(':', 0, 0);
        // A letter not listed here leaves the ColumnDef default, Text of width 0.
        switch (code.at(0).toLatin1()) {
        case 'I': c.type = FieldType::Integer; break;
        case 'C': c.type = FieldType::Counter; break;
        case 'T': c.type = FieldType::Text; c.width = code.mid(1).toInt(); break;
        case 'M': c.type = FieldType::Money; break;
        case 'D': c.type = FieldType::Date; break;
        case 'B': c.type = FieldType::Bool; break;
        case 'X': c.type = FieldType::Binary; break;
        }
        t.columns.push_back(c);
    }
    return t;
}

// The fixed tables come first, then one undeclared table per attribute list, in the order
// attributeLists() gives them.
std::vector<TableDef> buildTables()
{
    std::vector<TableDef> t;
    t.push_back(makeTable("BazaSale", true,
        "IDBazaSale:I DateReg:D IDTown:I IDRaion:I IDStreet:I NameWater:T30 NameTel:T30 "
        "NameOtoplen:T30 NameMatHome:T30 NameWindow:T30 NameDoor:T30 NameMatPol:T30 "
        "NamePlanHome:T30 NamePlanRoom:T30 NameBathRoom:T30 NameValueKV:T30 NameBalkon:T30 "
        "NameType:T30 IDKlient:I IDSotrud:I Price:M PriceUSD:M PriceEUR:M LoginUser:T20 "
        "Home:T50 Level:I LevelOf:I Korpus:T10 KV:I YearBuild:I KolRoom:I S_Obsh:M S_Jil:M "
        "S_Kuh:M H_Potolok:M Lift:B Musoroprovod:B Osvobojdena:B DogNo1:T50 DogBegin1:D "
        "DogEnd1:D DogType1:T30 DogNo2:T50 DogBegin2:D DogEnd2:D DogType2:T30 info:T255 "
        "PriceRealt:M PriceUSDRealt:M PriceEURRealt:M"));
    t.push_back(makeTable("BazaSpros", true,
        "IDBazaSpros:I IDBazaSaleForObmen:I IDBazaSaleForContact:I DateReg:D NameWater:T30 "
        "Tel:B NameOtoplen:T30 NameMatHome:T30 NameWindow:T30 NameDoor:T30 NameMatPol:T30 "
        "NamePlanHome:T30 NamePlanRoom:T30 BathRoom:B NameValueKV:T30 Balkon:B NameType:T30 "
        "IDKlient:I IDSotrud:I Price:M PriceUSD:M PriceEUR:M LoginUser:T20 LevelMin:I "
        "LevelMax:I NotLevelLast:B YearBuild:I KolRoomMin:I KolRoomMax:I S_ObshMin:M "
        "S_ObshMax:M S_JilMin:M S_KuhMin:M H_PotolokMin:M Lift:B Musoroprovod:B Osvobojdena:B "
        "DogNo1:T50 DogBegin1:D DogEnd1:D DogType1:T30 DogNo2:T50 DogBegin2:D DogEnd2:D "
        "DogType2:T30 info:T255 NoVarRaspologen:B"));
    t.push_back(makeTable("BazaSprosVarMest", true,
        "IDBazaSprosVarMest:I IDBazaSpros:I DateReg:D IDTown:I IDRaion:I IDStreet:I info:T255"));
    t.push_back(makeTable("DopDocSale", false,
        "IDBazaSale:I NameDopDoc:T255 DateDopDoc:D TypeDopDoc:T10 DataDopDoc:X"));
    t.push_back(makeTable("DopDocSpros", false,
        "IDBazaSpros:I NameDopDoc:T255 DateDopDoc:D TypeDopDoc:T10 DataDopDoc:X"));
    t.push_back(makeTable("SprTown", true, "IDTown:I NameTown:T50 CodeOfKladr:T50"));
    t.push_back(makeTable("SprRaion", true, "IDRaion:I NameRaion:T50 IDTown:I InfoRaion:T200"));
    t.push_back(makeTable("SprStreet", true,
        "IDStreet:I NameStreet:T50 InfoStreet:T200 IDRaion:I IDTown:I CodeOfKladr:T50"));
    t.push_back(makeTable("SprKlient", true,
        "IDKlient:I NameKlient:T80 AdressKlient:T200 INNKlient:T12 PassportSer:T10 "
        "PassportNom:T10 PassportVidan:T150 TelKlient:T20 RSKlient:T20 BankKlient:T100 "
        "DirKlient:T80 KSKlient:T20 KPPKlient:T10 BikKlient:T10"));
    t.push_back(makeTable("SprSotrud", false,
        "IDSotrud:I NameSotrud:T80 INNSotrud:T12 AdressSotrud:T200 TelSotrud:T20 "
        "PassportSer:T10 PassportNom:T10 PassportVidan:T150 infoSotrud:T"));
    t.push_back(makeTable("Firm", true,
        "IDFirm:C INN:T12 KPP:T10 Name:T200 Nam:T30 RS:T20 Bank:T200 KS:T20 Bik:T9 "
        "FIOKass:T50 FIOBuh:T50 FIORuk:T50 Adress:T100 AdressUrid:T100 TEL:T20 "
        "PassportSer:T10 PassportNom:T10 PassportVidan:T150"));
    t.push_back(makeTable("SprUE", true, "IDUE:C UEDate:D Dollar:M EURO:M Tec:B"));
    // For example, {"SprType", "NameType"} becomes table SprType with the single column
    // "NameType:T30". The temporary Latin-1 arrays live until makeTable returns, and makeTable
    // copies them into QStrings.
    for (const auto &list : Schema::attributeLists())
        t.push_back(makeTable(list.table.toLatin1().constData(), false,
                              (list.column + ":T30").toLatin1().constData()));
    return t;
}

} // namespace

// Returns the first column whose name matches without regard to case; the pointer is into this
// TableDef's own vector.
const ColumnDef *TableDef::column(const QString &name) const
{
    for (const auto &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

namespace Schema {

const std::vector<AttributeList> &attributeLists()
{
    // A function-local static, built on the first call; buildTables reads it, so these tables
    // exist before the full table list is made.
    static const std::vector<AttributeList> lists = {
        {"SprType", "NameType"},         {"SprTel", "NameTel"},
        {"SprWindow", "NameWindow"},     {"SprWater", "NameWater"},
        {"SprOtoplen", "NameOtoplen"},   {"SprMatHome", "NameMatHome"},
        {"SprDoor", "NameDoor"},         {"SprMatPol", "NameMatPol"},
        {"SprPlanHome", "NamePlanHome"}, {"SprPlanRoom", "NamePlanRoom"},
        {"SprBathRoom", "NameBathRoom"}, {"SprValueKV", "NameValueKV"},
        {"SprBalkon", "NameBalkon"},
    };
    return lists;
}

const std::vector<TableDef> &tables()
{
    // Built once and never changed afterwards, so pointers handed out by table() and
    // TableDef::column() stay valid for the rest of the run.
    static const std::vector<TableDef> all = buildTables();
    return all;
}

const TableDef *table(const QString &name)
{
    for (const auto &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Lookup fields are not stored and get an empty type. A text of width 30 gives "VARCHAR(30)
// COLLATE NOCASE"; width 0 gives "TEXT COLLATE NOCASE".
QString sqlType(const ColumnDef &c)
{
    switch (c.type) {
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::Counter: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case FieldType::Text:
        return (c.width > 0 ? QStringLiteral("VARCHAR(%1)").arg(c.width) : QStringLiteral("TEXT"))
               + QStringLiteral(" COLLATE NOCASE");
    case FieldType::Money: return QStringLiteral("MONEY");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Bool: return QStringLiteral("BOOLEAN");
    case FieldType::Binary: return QStringLiteral("BLOB");
    case FieldType::Lookup: break;
    }
    return QString();
}

// The checks run in this order, and the order decides the result. "DATETIME" is caught by the DATE
// prefix. Any name containing INT reads as Integer, so a counter's "INTEGER PRIMARY KEY
// AUTOINCREMENT" comes back as Integer, not Counter. The server's "money4", "bytea" and
// "varchar(30) COLLATE ci" come back as Money, Binary and Text of width 30.
FieldType typeFromSql(const QString &declType, int *width)
{
    const QString t = declType.trimmed().toUpper();
    // Cleared first, so every result but a text with a parenthesised number leaves the width at 0.
    if (width) *width = 0;
    if (t.startsWith("MONEY") || t.startsWith("CURRENCY")) return FieldType::Money;
    if (t.startsWith("DATE")) return FieldType::Date;
    if (t.startsWith("BOOL")) return FieldType::Bool;
    if (t.contains("BLOB") || t == "BYTEA") return FieldType::Binary;
    if (t.contains("INT")) return FieldType::Integer;
    // The first parenthesised number is taken as the width: "VARCHAR(50) COLLATE NOCASE" gives 50.
    static const QRegularExpression widthRe(QStringLiteral("\\((\\d+)\\)"));
    if (width) {
        const auto m = widthRe.match(t);
        if (m.hasMatch()) *width = m.captured(1).toInt();
    }
    return FieldType::Text;
}

namespace {

// Max+1 keys: table and key column.
const std::pair<const char *, const char *> NumberedKeys[] = {
    {"BazaSale", "IDBazaSale"}, {"BazaSpros", "IDBazaSpros"}, {"BazaSprosVarMest", "IDBazaSprosVarMest"},
    {"SprTown", "IDTown"}, {"SprRaion", "IDRaion"}, {"SprStreet", "IDStreet"},
    {"SprKlient", "IDKlient"}, {"SprSotrud", "IDSotrud"},
};

// Shared by the file's script and the server's script. IF NOT EXISTS lets a file that already has
// these indexes run them again.
const QStringList LinkIndexes = {
    QStringLiteral("CREATE INDEX IF NOT EXISTS BazaSprosForObmen ON BazaSpros (IDBazaSaleForObmen)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS BazaSprosVarMestLink ON BazaSprosVarMest (IDBazaSpros)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS DopDocSaleLink ON DopDocSale (IDBazaSale)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS DopDocSprosLink ON DopDocSpros (IDBazaSpros)"),
};

// The PostgreSQL counterparts of sqlType. "ci" and "money4" are created at the start of
// createServerSql, before any table uses them.
QString serverType(const ColumnDef &c)
{
    switch (c.type) {
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::Counter: return QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY");
    case FieldType::Text:
        return (c.width > 0 ? QStringLiteral("varchar(%1)").arg(c.width) : QStringLiteral("text"))
               + QStringLiteral(" COLLATE ci");
    case FieldType::Money: return QStringLiteral("money4");
    case FieldType::Date: return QStringLiteral("date");
    case FieldType::Bool: return QStringLiteral("boolean");
    case FieldType::Binary: return QStringLiteral("bytea");
    case FieldType::Lookup: break;
    }
    return QString();
}

} // namespace

// In a file these key indexes are not unique, unlike the server's; each is named after its table,
// so SprTown gets "SprTownKey ON SprTown (IDTown)".
QStringList createIndexSql()
{
    QStringList sql = LinkIndexes;
    // The document lists are read from these (they hold every column but the picture), never from
    // the tables' pages, where each row shares its page with the start of its picture. Their texts
    // are in binary order, which every tool shares, so no tool can find them out of order.
    sql << QStringLiteral("CREATE INDEX IF NOT EXISTS DopDocSaleList ON DopDocSale "
                          "(IDBazaSale, DateDopDoc, NameDopDoc COLLATE BINARY, TypeDopDoc COLLATE BINARY)")
        << QStringLiteral("CREATE INDEX IF NOT EXISTS DopDocSprosList ON DopDocSpros "
                          "(IDBazaSpros, DateDopDoc, NameDopDoc COLLATE BINARY, TypeDopDoc COLLATE BINARY)");
    for (const auto &[table, key] : NumberedKeys)
        sql << QStringLiteral("CREATE INDEX IF NOT EXISTS %1Key ON %1 (%2)").arg(QLatin1String(table), QLatin1String(key));
    return sql;
}

// The order matters. The collation, the domain and both trigger functions come before the tables
// that use them, and the indexes come after the tables.
QStringList createServerSql()
{
    QStringList sql = {
        // Text compares as the file compares it: without regard to letter case, Cyrillic
        // included, whatever the server's own locale (ICU, not the operating system).
        QStringLiteral("CREATE COLLATION ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false)"),
        QStringLiteral("CREATE DOMAIN money4 AS bigint"),   // ten-thousandths, as in the file
        // Every committed change tells the other desks which table changed, and
        // deletions are kept for a while so that a desk can catch up on them.
        QStringLiteral("CREATE FUNCTION domlar_changed() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN PERFORM pg_notify('domlar_changed', TG_TABLE_NAME); RETURN NULL; END $$"),
        QStringLiteral("CREATE TABLE domlar_deleted (tbl text NOT NULL, rowid bigint NOT NULL, "
                       "xid bigint NOT NULL DEFAULT txid_current(), at timestamptz NOT NULL DEFAULT now())"),
        QStringLiteral("CREATE INDEX domlar_deleted_tbl ON domlar_deleted (tbl, xid)"),
        QStringLiteral("CREATE FUNCTION domlar_deleted() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN INSERT INTO domlar_deleted (tbl, rowid) VALUES (TG_TABLE_NAME, OLD.rowid); "
                       "RETURN NULL; END $$"),
    };
    for (const TableDef &table : tables()) {
        // Each server table gets a rowid as its first column, since the SQL elsewhere selects rows
        // and matches them by rowid, which a SQLite file supplies on its own. GENERATED ALWAYS
        // means an insert never gives it.
        QStringList cols{QStringLiteral("rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY")};
        for (const ColumnDef &c : table.columns) cols << c.name + ' ' + serverType(c);
        sql << QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, cols.join(QStringLiteral(", ")))
            << QStringLiteral("CREATE TRIGGER %1_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %1 "
                              "FOR EACH STATEMENT EXECUTE FUNCTION domlar_changed()").arg(table.name)
            << QStringLiteral("CREATE TRIGGER %1_deleted AFTER DELETE ON %1 "
                              "FOR EACH ROW EXECUTE FUNCTION domlar_deleted()").arg(table.name);
    }
    // The same link indexes as in the file; here they are built on freshly created tables.
    sql << LinkIndexes;
    // Two desks can never store the same number: the second is refused and takes the next.
    for (const auto &[table, key] : NumberedKeys)
        sql << QStringLiteral("CREATE UNIQUE INDEX %1Key ON %1 (%2)").arg(QLatin1String(table), QLatin1String(key));
    return sql;
}

// The description table comes last in either script. Only its collation differs: "ci" on a server
// and "NOCASE" in a file, so its names compare without regard to case in both.
QStringList createSql(bool server)
{
    QStringList sql;
    if (server) {
        sql = createServerSql();
    } else {
        for (const TableDef &table : tables()) sql << createTableSql(table);
        sql << createIndexSql();
    }
    const QString nocase = server ? QStringLiteral("ci") : QStringLiteral("NOCASE");
    return sql << QStringLiteral("CREATE TABLE %1 (TableName TEXT COLLATE %2, ColumnName TEXT COLLATE %2, "
                                 "Description TEXT)").arg(QLatin1String(DescriptionTable), nocase);
}

QDate zeroDate()
{
    return QDate(1899, 12, 30);
}

// No rowid column is written: SQLite supplies one, and a Counter's INTEGER PRIMARY KEY column is
// that rowid. For example, "Bik:T9" becomes "Bik VARCHAR(9) COLLATE NOCASE CHECK(length(Bik)<=9)";
// unlimited texts get no check.
QString createTableSql(const TableDef &table)
{
    QStringList cols;
    for (const auto &c : table.columns) {
        QString def = c.name + ' ' + sqlType(c);
        // The file guards its own widths too, so no tool can store a text the program would refuse.
        if (c.type == FieldType::Text && c.width > 0)
            def += QStringLiteral(" CHECK(length(%1)<=%2)").arg(c.name).arg(c.width);
        cols << def;
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, cols.join(QStringLiteral(", ")));
}

} // namespace Schema
