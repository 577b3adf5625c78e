// Figures for the register window in the whole program over a large database:
// the windows made and hidden as the program makes them, so whatever listens to
// the register's moves is counted.
//   bench_register <program folder with Data/domlar.mde> [--beside <program folder>] [screenshot.png]
// --beside measures the writes again over a second (small) database, in a process of its own.
#include "BenchSupport.h"
#include "cards/KardSale.h"
#include "data/DataModule.h"
#include "data/Keys.h"
#include "main/Program.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "register/Baza.h"
#include "register/SelectColShow.h"
#include "widgets/DBGrid.h"
#include "widgets/Lookups.h"
#include "widgets/NumberEdits.h"
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <sqlite3.h>
#include <cstdio>
#include <functional>

namespace {

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

double timed(const std::function<void()> &action)
{
    QElapsedTimer t;
    t.start();
    action();
    QApplication::processEvents();
    return msSince(t);
}

// Figures carry the register's size, so the runs over several databases stay apart.
QString g_size;

void report(const char *what, double ms)
{
    Bench::figure(qPrintable(QStringLiteral("register %1: %2").arg(g_size, QString::fromUtf8(what))), ms, "ms");
}

void report(const char *what, double ms, double floor)
{
    Bench::figure(qPrintable(QStringLiteral("register %1: %2").arg(g_size, QString::fromUtf8(what))), ms, "ms", floor);
}

// The floor of a store: one row inserted and committed through the bare API on the
// same file, as durably (the disk's flush of the commit is most of it); the median of 5.
double bareStoreMs()
{
    sqlite3 *db = DMDomlar->ADOConnection.handle();
    int key = 0;
    const double ms = Bench::medianMs(5, [db, &key] {
        const QByteArray sql = "BEGIN IMMEDIATE; INSERT INTO BazaSale (IDBazaSale) VALUES (" + QByteArray::number(--key) + "); COMMIT";
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    });
    sqlite3_exec(db, "DELETE FROM BazaSale WHERE IDBazaSale<0", nullptr, nullptr, nullptr);
    return ms;
}

QString sizeLabel(int offers)
{
    return offers >= 1000 ? QStringLiteral("%1k").arg(offers / 1000) : QString::number(offers);
}

int columnOf(DBGrid &grid, const QString &field)
{
    for (int l = 0; l < grid.columnCountTotal(); ++l)
        if (grid.gridColumn(l).field == field) return l;
    return -1;
}

void sortBy(DBGrid &grid, const QString &field)
{
    emit grid.horizontalHeader()->sectionClicked(columnOf(grid, field));
}

Table &sales() { return DMDomlar->table(QStringLiteral("ADOTBazaSale")); }

struct Stored { double ms, cpuMs; };

// The card shown next is filled by `fill`, timed from the click until it is shown,
// and answered with `result`; returns the time from the answer until the click is done.
Stored cardRound(ScopedScriptedDialogs &dialogs, const std::function<void()> &click, int result,
                 const std::function<void()> &fill, double *shownMs)
{
    QElapsedTimer t;
    double answeredAt = 0, answeredCpu = 0;
    dialogs.answerModal([&](QWidget *card) {
        card->show();
        QApplication::processEvents();
        *shownMs = msSince(t);
        if (fill) fill();
        card->hide();
        answeredAt = msSince(t);
        answeredCpu = Bench::cpuMs();
        return result;
    });
    t.start();
    click();
    QApplication::processEvents();
    return {msSince(t) - answeredAt, Bench::cpuMs() - answeredCpu};
}

void fillNewOffer()
{
    for (IdLookup *l : {FKardSale->NameTown, FKardSale->NameRaion, FKardSale->NameStreet, FKardSale->Klient, FKardSale->Sotrud})
        l->setKey(1);
    FKardSale->Home->setText(QStringLiteral("7а"));
    FKardSale->Price->setValue(*Money::parse(QStringLiteral("1500000")));
}

// Adding and storing requests: what a user waits for after "Добавить" and after storing a card.
void writes(ScopedScriptedDialogs &dialogs)
{
    const int lastOffer = Keys::nextKey(DMDomlar->ADOConnection, QStringLiteral("BazaSale"), QStringLiteral("IDBazaSale")) - 1;
    double shown = 0;
    const Stored added = cardRound(dialogs, [] { FBaza->BitBtn2Click(); }, Dialogs::Yes, fillNewOffer, &shown);
    report("\"Добавить\" an offer: card shown", shown);
    const double floor = bareStoreMs();
    report("\"Добавить\" an offer: stored, against one bare insert", added.ms, floor);
    report("\"Добавить\" an offer: stored, CPU", added.cpuMs);
    sales().setRecNo(sales().recordCount() / 2);
    const Stored stored = cardRound(dialogs, [] { FBaza->BitBtn7Click(); }, Dialogs::Yes, [] {
        const QString home = FKardSale->Home->text();   // changed back by the next run
        FKardSale->Home->setText(home.endsWith(QStringLiteral("б")) ? home.chopped(1) : home + QStringLiteral("б"));
    }, &shown);
    report("opening an offer's card", shown);
    report("storing a changed offer, against one bare insert", stored.ms, floor);
    report("storing a changed offer, CPU", stored.cpuMs);
    // Closing the card makes the register the active window again, which Qt repaints
    // whole: without it, the store alone.
    FBaza->hide();
    const Stored alone = cardRound(dialogs, [] { FBaza->BitBtn2Click(); }, Dialogs::Yes, fillNewOffer, &shown);
    FBaza->show();
    report("\"Добавить\" an offer with the register hidden: stored, against one bare insert", alone.ms, floor);
    report("\"Добавить\" an offer with the register hidden: stored, CPU", alone.cpuMs);
    // The offers added go again, so that every run measures the same database.
    DMDomlar->ADOConnection.execute(QStringLiteral("DELETE FROM BazaSale WHERE IDBazaSale > %1").arg(lastOffer));
}

void actions(ScopedScriptedDialogs &dialogs)
{
    report("first showing", timed([] { FBaza->show(); }));
    DBGrid &grid = *FBaza->saleGrid();
    report("sort offers by NameType (text)", timed([&] { sortBy(grid, QStringLiteral("NameType")); }));
    report("sort offers by Price (money)", timed([&] { sortBy(grid, QStringLiteral("Price")); }));
    // The title of "Улица" takes no clicks; other lists sort by looked-up names, so the dataset is ordered directly.
    report("sort offers by NewNameStreet (lookup)", timed([] { sales().setSort({QStringLiteral("NewNameStreet")}); }));
    report("sort offers by NameType again", timed([&] { sortBy(grid, QStringLiteral("NameType")); }));

    grid.setCurrentIndex(grid.model()->index(10, columnOf(grid, QStringLiteral("NameType"))));
    dialogs.answerMessage(Dialogs::Ok);
    auto *box = FBaza->findChild<QCheckBox *>(QStringLiteral("CBFilterSale"));
    report("filter on NameType", timed([&] { box->click(); }));
    report("filter off", timed([&] { box->click(); }));
    grid.setCurrentIndex(grid.model()->index(10, columnOf(grid, QStringLiteral("Price"))));
    dialogs.answerMessage(Dialogs::Ok);
    report("filter on Price", timed([&] { box->click(); }));
    report("filter off", timed([&] { box->click(); }));

    grid.setFocus();
    report("next offer (key Down)", timed([&] { grid.setCurrentIndex(grid.model()->index(grid.currentIndex().row() + 1, 0)); }));
    DBGrid &demands = *FBaza->sprosGrid();
    demands.setFocus();
    report("next demand (key Down)", timed([&] { demands.setCurrentIndex(demands.model()->index(demands.currentIndex().row() + 1, 0)); }));
    writes(dialogs);
    report("closing (layouts stored)", timed([] { FBaza->close(); }));
    report("second showing", timed([] { FBaza->show(); }));
    FBaza->close();
}

void screenshot(ScopedScriptedDialogs &dialogs, const QString &path)
{
    FBaza->show();
    QApplication::processEvents();
    FBaza->grab().save(path);
    dialogs.answerModal([&](QWidget *chooser) {
        chooser->show();
        QApplication::processEvents();
        chooser->grab().save(path + QStringLiteral(".chooser.png"));
        chooser->hide();
        return int(Dialogs::Cancel);
    });
    QWidget *button = FBaza->findChild<QWidget *>(QStringLiteral("BSelectColSpros"));
    button->metaObject()->invokeMethod(button, "click");
    FBaza->close();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool writesOnly = args.removeAll(QStringLiteral("--writes-only")) > 0;
    QString beside;
    if (const int at = int(args.indexOf(QStringLiteral("--beside"))); at >= 0 && at + 1 < args.size()) {
        beside = QFileInfo(args.at(at + 1)).absoluteFilePath();   // the data module changes the working folder
        args.remove(at, 2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_register <program folder> [--beside <program folder>] [screenshot.png]\n");
        return 2;
    }
    ScopedScriptedDialogs dialogs;
    QElapsedTimer t;
    t.start();
    createForms(args.first());
    const double made = msSince(t);
    if (!DMDomlar->ADOConnection.connected()) {
        std::fprintf(stderr, "no database in %s\n", qPrintable(args.first()));
        return 1;
    }
    g_size = sizeLabel(sales().recordCount());
    if (writesOnly) {
        FBaza->show();
        writes(dialogs);
    } else {
        report("the program made (data module and windows)", made);
        actions(dialogs);
        if (args.size() > 1) screenshot(dialogs, args.at(1));
    }
    destroyForms();
    if (!beside.isEmpty()) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writes-only"), beside});
        child.waitForFinished(-1);
    }
    return 0;
}
