/*
 * Builds and opens the program's shared datasets over one connection and keeps them current. The
 * constructor creates a Table and a DataSource for each name in openingOrder, then wires sorting,
 * master-detail links and lookup fields. DataModuleCreate finds the database (the default file in
 * the Data folder, else the path in Data.ini, else one the user picks) and calls openDatabase,
 * which connects, adds indexes and opens the tables in that same order. Change notices from other
 * desks are collected in m_changedTables and applied later by refreshChangedTables off a
 * single-shot timer.
 */
#include "data/DataModule.h"
#include "data/Schema.h"
#include "data/Statement.h"
#include "data/TablesReadAhead.h"
#include "platform/AppError.h"
#include "platform/IniFile.h"
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

// Set by the constructor; the destructor clears it only while it still points to that instance.
TDMDomlar *DMDomlar = nullptr;

namespace {

const char *const DefaultDatabase = "domlar.mde";
const char *const ConfigFile = "Data.ini";

} // namespace

TDMDomlar::TDMDomlar(const QString &programFolder, StatusSink status, QObject *parent)
    : QObject(parent), m_programFolder(programFolder), m_status(std::move(status))
{
    setObjectName(QStringLiteral("DMDomlar"));
    createDatasets();
    // Notices arriving within 300 ms of the first are gathered and served by one refresh.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(300);
    connect(&m_refreshTimer, &QTimer::timeout, this, &TDMDomlar::refreshChangedTables);
    DMDomlar = this;
}

void TDMDomlar::tablesChanged(const QSet<QString> &tables)
{
    // An empty set means anything may have changed, marked by "*"; the sets are joined until the
    // refresh runs.
    m_changedTables += tables.isEmpty() ? QSet<QString>{QStringLiteral("*")} : tables;
    // A running timer is not restarted, so a steady stream of notices cannot postpone the refresh
    // forever.
    if (!m_refreshTimer.isActive()) m_refreshTimer.start();
}

void TDMDomlar::refreshChangedTables()
{
    const bool everything = m_changedTables.contains(QStringLiteral("*"));
    QSet<QString> waiting;
    for (const QString &name : openingOrder()) {
        Table &t = table(name);
        const QString key = t.tableName().toLower();
        // Tables are matched by their lower-cased name, so only lower-case names in the notices
        // match.
        if (!t.active() || (!everything && !m_changedTables.contains(key))) continue;
        // A table being edited is left alone and kept waiting; under "*" the marker itself is
        // kept, so the next pass again treats everything as changed.
        if (t.state() != Dataset::State::Browse) {
            waiting << (everything ? QStringLiteral("*") : key);
            continue;
        }
        try {
            // After "*" the whole table is read again; otherwise only its changes are fetched.
            if (everything) t.requery(); else t.refreshChanges();
        } catch (const AppError &e) {
            waiting << key;   // the server is out of reach: tried again shortly
            if (m_status) m_status(e.text());
        }
    }
    m_changedTables = waiting;
    // Whatever is still waiting is retried after a second.
    if (!waiting.isEmpty()) m_refreshTimer.start(1000);
}

TDMDomlar::~TDMDomlar()
{
    if (DMDomlar == this) DMDomlar = nullptr;
}

const QStringList &TDMDomlar::openingOrder()
{
    // Datasets are created, opened and refreshed in this order. Dropping the first four characters
    // gives the table name: "ADOTSprTown" reads table "SprTown" through source "DSSprTown".
    static const QStringList order = {
        "ADOTSprBalkon", "ADOTSprMatHome", "ADOTSprPlanHome", "ADOTSprType", "ADOTSprBathRoom",
        "ADOTSprMatPol", "ADOTSprPlanRoom", "ADOTSprValueKV", "ADOTSprDoor", "ADOTSprOtoplen",
        "ADOTSprTel", "ADOTSprWater", "ADOTSprWindow", "ADOTSprUE", "ADOTBazaSale", "ADOTSprTown",
        "ADOTSprRaion", "ADOTSprStreet", "ADOTFirm", "ADOTBazaSpros", "ADOTSprKlient",
        "ADOTSprSotrud", "ADOTBazaSprosVarMest", "ADOTBazaSprosForObmen", "ADOTDopDocSpros",
        "ADOTDopDocSale",
    };
    return order;
}

void TDMDomlar::createDatasets()
{
    auto make = [this](const QString &name, const QString &tableName, const QString &source) {
        // Tables and sources are owned by this object through Qt parenting; the lists only serve
        // lookup by name.
        auto *t = new Table(ADOConnection, tableName, this);
        t->setObjectName(name);
        m_datasets.push_back(t);
        m_sources.push_back(new DataSource(source, t, this));
        return t;
    };
    for (const QString &name : openingOrder()) {
        // A second dataset over BazaSpros, linked below to BazaSale through IDBazaSaleForObmen.
        const QString tableName = name == "ADOTBazaSprosForObmen" ? QStringLiteral("BazaSpros") : name.mid(4);
        const QString source = name == "ADOTBazaSprosForObmen" ? QStringLiteral("DSADOTBazaSprosForObmen")
                                                               : "DS" + name.mid(4);
        make(name, tableName, source);
    }

    table("ADOTSprTown").setSort({"NameTown"});
    table("ADOTSprRaion").setSort({"IDTown", "NameRaion"});
    table("ADOTSprStreet").setSort({"NameStreet"});
    table("ADOTSprKlient").setSort({"NameKlient"});
    table("ADOTSprSotrud").setSort({"NameSotrud"});
    table("ADOTSprUE").setSort({"UEDate"});

    // The detail shows the rows whose detailField equals masterField of the master's current row,
    // sorted by that field.
    struct Link { const char *detail, *master, *masterField, *detailField; };
    for (const Link &l : {Link{"ADOTBazaSprosVarMest", "ADOTBazaSpros", "IDBazaSpros", "IDBazaSpros"},
                          Link{"ADOTBazaSprosForObmen", "ADOTBazaSale", "IDBazaSale", "IDBazaSaleForObmen"},
                          Link{"ADOTDopDocSale", "ADOTBazaSale", "IDBazaSale", "IDBazaSale"},
                          Link{"ADOTDopDocSpros", "ADOTBazaSpros", "IDBazaSpros", "IDBazaSpros"}}) {
        Table &d = table(l.detail);
        d.setMasterLink(&table(l.master), l.masterField, l.detailField);
        d.setSort({l.detailField});
    }
    // Every variant of place belongs to a demand: one pass over the table reads them quicker than the index.
    table("ADOTBazaSprosVarMest").setLinkIndexUsed(false);

    // A field named name showing the result column of the source row whose sourceKey equals the
    // dataset's key, width characters wide.
    struct Lookup { const char *name, *key, *source, *sourceKey, *result; int width; };
    const Lookup address[] = {
        {"NewNameTown", "IDTown", "ADOTSprTown", "IDTown", "NameTown", 50},
        {"NewNameRaion", "IDRaion", "ADOTSprRaion", "IDRaion", "NameRaion", 50},
        {"NewNameStreet", "IDStreet", "ADOTSprStreet", "IDStreet", "NameStreet", 50},
    };
    const Lookup client[] = {
        {"NewNameKlient", "IDKlient", "ADOTSprKlient", "IDKlient", "NameKlient", 80},
        {"NewKlientAdress", "IDKlient", "ADOTSprKlient", "IDKlient", "AdressKlient", 200},
        {"NewKlientTel", "IDKlient", "ADOTSprKlient", "IDKlient", "TelKlient", 20},
    };
    // Generic so it takes both arrays whatever their length.
    auto addLookups = [this](const char *datasetName, const auto &lookups) {
        for (const Lookup &l : lookups)
            table(datasetName).addLookupField(l.name, l.key, &table(l.source), l.sourceKey, l.result, l.width);
    };
    addLookups("ADOTBazaSale", address);
    addLookups("ADOTBazaSale", client);
    addLookups("ADOTBazaSpros", client);
    addLookups("ADOTBazaSprosVarMest", address);
}

Table *TDMDomlar::dataset(const QString &name) const
{
    // Case-insensitive linear search; null when no dataset has the name, whereas table() throws
    // AppError.
    for (Table *t : m_datasets)
        if (t->objectName().compare(name, Qt::CaseInsensitive) == 0) return t;
    return nullptr;
}

DataSource *TDMDomlar::dataSource(const QString &name) const
{
    for (DataSource *s : m_sources)
        if (s->objectName().compare(name, Qt::CaseInsensitive) == 0) return s;
    return nullptr;
}

Table &TDMDomlar::table(const QString &name) const
{
    Table *t = dataset(name);
    if (!t)
        throw AppError(QStringLiteral("Набор данных «%1» не найден.").arg(name));
    return *t;
}

void TDMDomlar::ReadIniFile_Conf()
{
    IniFile ini(QDir(m_dataFolder).filePath(ConfigFile));
    ini.load();
    m_databasePath = ini.readString(QStringLiteral("path"), QStringLiteral("baza"), QString());
}

void TDMDomlar::WriteIniFile_Conf(const QString &path)
{
    IniFile ini(QDir(m_dataFolder).filePath(ConfigFile));
    // The existing file is loaded first, then saved with the path set.
    ini.load();
    ini.writeString(QStringLiteral("Path"), QStringLiteral("Baza"), path);
    ini.save();
}

// Connects and opens every shared dataset; while another program keeps the file
// locked, the status bar says that the program waits. False when the lock stayed
// and the user gave up.
bool TDMDomlar::openDatabase()
{
    ADOConnection.setWaitNotice(m_status);
    // The scope guard clears the wait notice on every return or throw, so only opening reports
    // waits in the status bar.
    const auto quiet = qScopeGuard([this] { ADOConnection.setWaitNotice({}); });
    if (!connectDatabase())
        return false;
    // Set only once connected, so notices reach datasets that exist.
    ADOConnection.setChangeListener([this](const QSet<QString> &tables) { tablesChanged(tables); });
    addMissingIndexes();
    // The reader takes the connection text to read on its own connection; each table waits for its
    // read-ahead part before opening.
    TablesReadAhead reading(ADOConnection.connectionText(), tablesToReadAhead());
    for (const QString &name : openingOrder()) {
        Table &t = table(name);
        reading.waitFor(t);
        t.open();
    }
    return true;
}

// A large register reads the demands and their variants of place, about half of the
// opening's work, on a second core meanwhile; a small one does not pay for the second
// connection.
std::vector<Table *> TDMDomlar::tablesToReadAhead()
{
    // Measured by max(rowid) rather than count(*): one index lookup instead of a scan. At max
    // rowid 15000, nothing is read ahead.
    constexpr int64_t WorthIt = 20000;
    try {
        Statement size(ADOConnection, QStringLiteral("SELECT max(rowid) FROM ") + ADOConnection.quoted(QStringLiteral("BazaSpros")));
        if (!size.step() || size.cell(0).integer < WorthIt) return {};
    } catch (const AppError &) {
        return {};   // opening the demands says what is wrong
    }
    return {&table(QStringLiteral("ADOTBazaSpros")), &table(QStringLiteral("ADOTBazaSprosVarMest"))};
}

bool TDMDomlar::connectDatabase()
{
    // A busy file asks the user again and again; without an asker the error goes to the caller.
    // Other errors always go to the caller.
    for (;;) {
        try {
            ADOConnection.open(Connection::connectionTextFor(m_databasePath));
            return true;
        } catch (const DatabaseBusyError &e) {
            if (!askTryAgain)
                throw;
            // Declining leaves the lock's text in the status bar and reports false.
            if (!askTryAgain(e.text() + QStringLiteral("\n\nПопробовать снова?"))) {
                m_status(e.text());
                return false;
            }
        }
    }
}

// Files made before the key indexes existed get them here, once. They only
// speed things up, so a file that cannot take them now (busy, a table missing,
// which its dataset reports next) opens without them and gets them next time.
void TDMDomlar::addMissingIndexes()
{
    if (ADOConnection.readOnly() || ADOConnection.isServer())   // a server's schema is made whole
        return;
    try {
        // One transaction: the indexes are added all together or not at all, and any failure is
        // dropped.
        Transaction transaction(ADOConnection);
        for (const QString &sql : Schema::createIndexSql())
            ADOConnection.execute(sql);
        transaction.commit();
    } catch (const AppError &) {
    }
}

void TDMDomlar::closeDatabase()
{
    // Datasets close before the connection they read through.
    for (Table *t : m_datasets) t->close();
    ADOConnection.close();
}

void TDMDomlar::DataModuleCreate()
{
    // Each pass sets the current folder to the program's Data folder again; after the user picks a
    // database, the search starts over.
    for (;;) {
        if (!QDir::setCurrent(m_programFolder))
            throw AppError(QStringLiteral("Папка программы не найдена: ") + m_programFolder);
        if (!QDir::setCurrent(QStringLiteral("Data")))
            throw AppError(QStringLiteral("Папка данных не найдена: ") + QDir(m_programFolder).filePath("Data"));
        m_dataFolder = QDir::currentPath();

        const QString defaultPath = QDir(m_dataFolder).filePath(DefaultDatabase);
        // domlar.mde in the Data folder wins over any path in Data.ini.
        if (QFileInfo(defaultPath).isFile())
            m_databasePath = defaultPath;
        else
            ReadIniFile_Conf();

        // Data.ini may name a database server that several desks share instead of a file.
        if (Connection::isServerAddress(m_databasePath) || (!m_databasePath.isEmpty() && QFileInfo(m_databasePath).isFile())) {
            // False means the user gave up waiting for a lock; the status bar already says why.
            if (!openDatabase())
                return;
            break;
        }

        m_status(QStringLiteral("БАЗА ДАННЫХ НЕ НАЙДЕНА !"));
        const std::optional<QString> chosen = m_askForDatabase ? m_askForDatabase(m_dataFolder) : std::nullopt;
        // No answer, or no asker, ends the search without a database.
        if (!chosen)
            return;
        // An empty choice writes nothing and the loop looks again.
        if (!chosen->isEmpty())
            WriteIniFile_Conf(QFileInfo(*chosen).absoluteFilePath());
    }
    // The connection's path replaces the one found, so a server address is shown without its
    // password.
    m_databasePath = ADOConnection.databasePath();
    m_status(QStringLiteral("Путь к базе данных: ") + m_databasePath);
    if (ADOConnection.readOnly() && announceReadOnly)
        announceReadOnly(ADOConnection.readOnlyNotice());
}
