#pragma once
#include <QString>
#include <future>
#include <thread>
#include <vector>

class Table;

// Reads some tables' rows on a thread of its own, through a connection of its own,
// while the caller opens the others; a table's open() then takes the rows read.
// On two cores a large register opens in about half the time. What fails there is
// left for open() to meet again and report.
class TablesReadAhead {
public:
    TablesReadAhead(const QString &connectionText, std::vector<Table *> tables);
    ~TablesReadAhead();   // waits for the thread
    TablesReadAhead(const TablesReadAhead &) = delete;
    TablesReadAhead &operator=(const TablesReadAhead &) = delete;

    // Returns once the table's rows are read ahead (or not to be); at once for another table.
    void waitFor(const Table &table);

private:
    void run(const QString &connectionText);

    std::vector<Table *> m_tables;
    std::vector<std::promise<void>> m_read;
    std::vector<std::future<void>> m_readDone;
    std::thread m_thread;
};
