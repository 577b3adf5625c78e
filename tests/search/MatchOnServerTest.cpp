// The matching search's texts run unchanged on a database server and find what they
// find in the file: every direction and set of ticked criteria, exact matches and near ones.
#include "data/Dataset.h"
#include "data/Query.h"
#include "search/MatchQuery.h"
#include "support/TestDatabase.h"
#include <gtest/gtest.h>

namespace {

// Requests around one another's bounds, with type words in other letter cases, a
// trailing blank and ё, so that each criterion and the type comparison decide something.
void fill(Connection &c)
{
    c.execute("INSERT INTO BazaSale (IDBazaSale, NameType, Level, KolRoom, S_Obsh, S_Jil, S_Kuh, H_Potolok) VALUES "
              "(1, 'Квартира', 3, 2, 450000, 300000, 80000, 27000), (2, 'КВАРТИРА', 6, 4, 900000, 600000, 120000, 30000), "
              "(3, 'квартира ', 3, 2, 450000, 300000, 80000, 27000), (4, 'Ёлка', 1, 1, 100000, 50000, 20000, 25000), "
              "(5, 'Квартира', 1, 1, 300000, 200000, 60000, 25000), (6, 'Елка', 2, 2, 300000, 200000, 60000, 25000)");
    c.execute("INSERT INTO BazaSpros (IDBazaSpros, NameType, LevelMin, LevelMax, KolRoomMin, KolRoomMax, S_ObshMin, S_ObshMax, "
              "S_JilMin, S_KuhMin, H_PotolokMin) VALUES "
              "(1, 'квартира', 2, 5, 1, 3, 400000, 500000, 250000, 70000, 26000), "
              "(2, 'Квартира', 1, 9, 1, 5, 100000, 1000000, 100000, 10000, 20000), "
              "(3, 'КВАРТИРА', 5, 9, 3, 5, 800000, 1000000, 500000, 100000, 29000), "
              "(4, 'елка', 1, 2, 1, 2, 50000, 150000, 10000, 10000, 10000), "
              "(5, 'Квартира', 1, 1, 1, 1, 300000, 300000, 200000, 60000, 25000)");
}

// For each direction and criteria set, the keys found (exact, then near with what they miss).
QStringList results(Connection &c)
{
    Table offers(c, "BazaSale"), demands(c, "BazaSpros");
    offers.open();
    demands.open();
    QStringList out;
    for (const MatchDirection d : {MatchDirection::DemandsForOffer, MatchDirection::OffersForDemand}) {
        Table &start = d == MatchDirection::DemandsForOffer ? offers : demands;
        const QString key = d == MatchDirection::DemandsForOffer ? "IDBazaSpros" : "IDBazaSale";
        for (int mask = 0; mask < 1 << CriterionCount; ++mask) {
            Criteria ticked{};
            for (int i = 0; i < CriterionCount; ++i) ticked[size_t(i)] = mask & (1 << i);
            for (start.first(); !start.eof(); start.next()) {
                for (const QString &sql : {matchSql(d, ticked), nearSql(d, ticked)}) {
                    Query q(c);
                    q.setSql(sql);
                    bindMatchParams(q, start);
                    q.open();
                    QStringList found;
                    const int miss = q.fieldIndex("Miss");
                    for (q.first(); !q.eof(); q.next())
                        found << q.fieldByName(key).asString() + (miss >= 0 ? ":" + q.fieldByName("Miss").asString() : "");
                    found.sort();
                    out << QStringLiteral("%1/%2/%3: %4").arg(int(d)).arg(mask).arg(start.recNo()).arg(found.join(' '));
                }
            }
        }
    }
    return out;
}

} // namespace

TEST(MatchOnServer, EveryCombinationFindsWhatTheFileFinds)
{
    const QString server = testServerAddress();
    if (server.isEmpty()) {
        if (qEnvironmentVariable("DOMLAR_TEST_PG_REQUIRED") == QLatin1String("1")) FAIL() << "no test server";
        GTEST_SKIP() << "No PostgreSQL test server.";
    }
    TestDatabase file(Backend::File), onServer(Backend::Server);
    fill(file.connection);
    fill(onServer.connection);
    const QStringList expected = results(file.connection), got = results(onServer.connection);
    ASSERT_EQ(got.size(), 64 * 2 * (6 + 5));   // from each offer and each demand
    for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]);
    // The type compares without regard to letter case, but a trailing blank and ё count.
    EXPECT_TRUE(expected.contains("0/0/0: 1 2 3 5")) << expected.first().toStdString();
}
