// Figures for the matching search over a large database:
//   bench_search <program folder with Data/domlar.mde> [screenshot prefix]
// For each direction: "Искать" with every criterion and with none, against the
// floor of the same SQL with the same values stepped through the bare SQLite API.
#include "BenchSupport.h"
#include "cards/ExchangeTab.h"
#include "cards/KardSale.h"
#include "widgets/DBGrid.h"
#include "widgets/NumberEdits.h"
#include "data/DataModule.h"
#include "data/Money.h"
#include "data/Query.h"
#include "platform/ScriptedDialogs.h"
#include "search/SearchForSale.h"
#include "search/SearchForSpros.h"
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTabWidget>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Both the search and its floor run seven times each, and the figure is the median: the fourth of
// the seven times in order.
constexpr int Runs = 7;

// Money is bound as its integer units and strings as UTF-8 text. SQLITE_TRANSIENT makes SQLite
// copy the bytes, so the local array may go out of scope. Any other type is bound through
// toLongLong.
void bind(sqlite3_stmt *st, int i, const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Money>()) sqlite3_bind_int64(st, i, v.value<Money>().units());
    else if (v.metaType().id() == QMetaType::QString) {
        const QByteArray utf8 = v.toString().toUtf8();
        sqlite3_bind_text(st, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else sqlite3_bind_int64(st, i, v.toLongLong());
}

// The same text and values through the bare API, reading every column of every row; returns the row count.
int bareRun(sqlite3 *db, const SqlText &sql)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.sql().toUtf8();
    sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr);
    // Parameters are numbered from 1. Each name SQLite returns keeps its prefix character, so the
    // +1 skips it and the value is looked up under the bare name.
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
        bind(st, i, sql.param(QString::fromUtf8(sqlite3_bind_parameter_name(st, i) + 1)));
    int rows = 0;
    // The sink is volatile so that the column reads below are not dropped as unused.
    static volatile int64_t sink = 0;   // the values are read, as a dataset reads them
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            // Text columns are read by their byte length and all others as 64-bit integers, so
            // every value of every row is produced.
            if (sqlite3_column_type(st, c) == SQLITE_TEXT) sink = sink + sqlite3_column_bytes(st, c);
            else sink = sink + sqlite3_column_int64(st, c);
        }
    }
    sqlite3_finalize(st);
    return rows;
}

void measure(const char *direction, SearchWindow *w, sqlite3 *db)
{
    // There are two passes: first with every criterion ticked, then with none.
    for (bool all : {true, false}) {
        w->setTicked(all ? AllCriteria : Criteria{});
        const double ours = Bench::medianMs(Runs, [w] { w->Search(); });
        const int found = w->result().recordCount();
        int bare = 0;
        // The floor steps through the SQL and values held by the result the last Search left. The
        // search's time therefore has a like-for-like floor.
        const double floor = Bench::medianMs(Runs, [&] { bare = bareRun(db, w->result()); });
        const QByteArray name = QByteArray(direction) + (all ? ", all criteria" : ", none ticked");
        // A row-count mismatch is only reported, and both figures are printed anyway.
        if (bare != found) std::fprintf(stderr, "%s: the floor found %d rows, Искать %d\n", name.constData(), bare, found);
        Bench::figure(QByteArray(name + ", rows found").constData(), found, "rows");
        Bench::figure(QByteArray(name + ", Искать").constData(), ours, "ms", floor);
    }
}

// From the call to the window shown and painted.
double showing(ScriptedDialogs &dialogs, SearchWindow *w, const QString &screenshot)
{
    QElapsedTimer t;
    double ms = 0;
    // The answer runs inside Execute. The timer started just before that call therefore covers the
    // call up to the window shown and its events processed.
    dialogs.answerModal([&](QWidget *window) {
        window->show();
        QApplication::processEvents();
        ms = double(t.nsecsElapsed()) / 1e6;
        // With a prefix, the search is run plain and shot, then run with near matches ticked. It
        // moves to the last row so that the near misses are in view for the second shot.
        if (!screenshot.isEmpty()) {
            auto *search = static_cast<SearchWindow *>(window);
            search->Search();
            QApplication::processEvents();
            window->grab().save(screenshot);
            search->CBNear->setChecked(true);
            search->Search();
            QApplication::processEvents();
            search->result().last();   // the near misses follow the exact matches
            QApplication::processEvents();
            window->grab().save(screenshot + ".near.png");
        }
        window->hide();
        return 0;
    });
    t.start();
    w->Execute();
    return ms;
}

// The sale card's exchange tab on the offer with the most exchange variants.
void exchangeScreenshot(TDMDomlar &module, const QString &path)
{
    Query most(module.ADOConnection, "SELECT IDBazaSaleForObmen FROM BazaSpros WHERE IDBazaSaleForObmen>0 "
                                     "GROUP BY IDBazaSaleForObmen ORDER BY count(*) DESC LIMIT 1");
    most.open();
    const int offer = most.field(0).asInteger();
    // The offer is located in the shared table before the card binds its sources.
    module.table("ADOTBazaSale").locate("IDBazaSale", offer);
    TFKardSale card;
    card.bindSources();
    card.IDBazaSale->setValue(offer);
    card.show();
    card.PageControl1->setCurrentWidget(card.TabObmen);
    QApplication::processEvents();
    card.grab().save(path);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_search <program folder> [screenshot prefix]\n");
        return 2;
    }
    // The scripted dialogs live for the whole run, so each modal window opened by Execute is
    // answered by the callback set in showing.
    ScopedScriptedDialogs dialogs;
    TDMDomlar module(QString::fromLocal8Bit(argv[1]), [](const QString &) {});
    module.DataModuleCreate();
    auto *sale = new TFSearchForSale;
    auto *spros = new TFSearchForSpros;
    const QString prefix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (SearchWindow *w : {static_cast<SearchWindow *>(sale), static_cast<SearchWindow *>(spros)}) {
        // The start dataset is put on record recordCount()/2 before the window opens.
        w->start().setRecNo(w->start().recordCount() / 2);
        // With no prefix the path stays empty, so showing takes no screenshots.
        const double shown = showing(dialogs, w, prefix.isEmpty() ? prefix : prefix + w->objectName() + ".png");
        Bench::figure(QByteArray(w->objectName().toUtf8() + ", \"Поиск\" to the window shown").constData(), shown, "ms");
    }
    if (!prefix.isEmpty()) exchangeScreenshot(module, prefix + "FKardSale.png");
    sqlite3 *db = module.ADOConnection.handle();
    measure("demands", sale, db);
    measure("offers", spros, db);
    delete spros;
    delete sale;
    return 0;
}
