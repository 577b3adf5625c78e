/*
 * Runs each listed table's readAhead on one worker thread over its own connection, and sets that
 * table's promise after each so waitFor can block until it is done. A promise is set even when the
 * connection failed to open, and the destructor joins the thread.
 */
#include "data/TablesReadAhead.h"
#include "data/Connection.h"
#include "data/Dataset.h"

TablesReadAhead::TablesReadAhead(const QString &connectionText, std::vector<Table *> tables)
    : m_tables(std::move(tables)), m_read(m_tables.size())
{
    for (auto &read : m_read) m_readDone.push_back(read.get_future());
    if (!m_tables.empty()) m_thread = std::thread([this, connectionText] { run(connectionText); });
}

TablesReadAhead::~TablesReadAhead()
{
    if (m_thread.joinable()) m_thread.join();
}

void TablesReadAhead::waitFor(const Table &table)
{
    for (size_t i = 0; i < m_tables.size(); ++i)
        if (m_tables[i] == &table) m_readDone[i].wait();
}

void TablesReadAhead::run(const QString &connectionText)
{
    Connection connection;
    try {
        connection.open(connectionText);
        // The pages are read once, in order: a small cache does, and adds little to the peak.
        if (!connection.isServer()) connection.execute(QStringLiteral("PRAGMA cache_size=-2048"));
    } catch (...) {
        connection.close();
    }
    for (size_t i = 0; i < m_tables.size(); ++i) {
        if (connection.connected()) m_tables[i]->readAhead(connection);
        m_read[i].set_value();
    }
}
