// Document pictures: opening the data module on a register whose documents hold
// 2 MB photographs beside the same register without them, then, in the program's
// windows, opening an offer with 20 pictured documents, one document in its
// dialog, and the preview of all its pictures.
//   bench_pictures [folder] [documents]   (the databases are made there once and reused)
#include "BenchSupport.h"
#include "cards/DocumentsTab.h"
#include "cards/KardSale.h"
#include "data/Connection.h"
#include "data/DataModule.h"
#include "data/Statement.h"
#include "main/Program.h"
#include "platform/ScriptedDialogs.h"
#include "register/Baza.h"
#include "report/ui/PageView.h"
#include "report/ui/PreviewWindow.h"
#include "widgets/DBGrid.h"
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTabWidget>
#include <cstdio>

namespace {

constexpr int OnFirstOffer = 20;

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// A camera-sized photograph of about 2 MB: 3000 × 2250 points of shaded noise.
QByteArray photograph()
{
    QImage image(3000, 2250, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(32));
            line[x] = qRgb((x / 12 + n) & 255, (y / 9 + n) & 255, ((x + y) / 20 + n) & 255);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 82);
    return bytes;
}

// The same documents in both databases: 20 on offer 1, the rest one per offer; with or without their pictures.
void addDocuments(const QString &path, int documents, const QByteArray &picture)
{
    Connection c;
    c.open(Connection::connectionTextFor(path));
    c.execute("BEGIN");
    Statement st(c, "INSERT INTO DopDocSale (IDBazaSale, NameDopDoc, DateDopDoc, TypeDopDoc, DataDopDoc) VALUES (?, ?, '2026-12-01', ?, ?)");
    for (int i = 0; i < documents; ++i) {
        st.reset();
        st.bind(1, i < OnFirstOffer ? 1 : i - OnFirstOffer + 2);
        st.bind(2, QStringLiteral("Фотография %1").arg(i + 1));
        st.bind(3, picture.isEmpty() ? QVariant() : QVariant(QStringLiteral("jpg")));
        st.bind(4, picture.isEmpty() ? QVariant() : QVariant(picture));
        st.step();
    }
    c.execute("COMMIT");
}

QString makeFolder(const QString &folder, const QString &demo, int documents, const QByteArray &picture)
{
    const QString path = QDir(folder).filePath("Data/domlar.mde");
    if (QFileInfo(path).isFile()) return path;
    QDir().mkpath(QDir(folder).filePath("Data"));
    QFile::copy(demo, path);
    QElapsedTimer t;
    t.start();
    addDocuments(path, documents, picture);
    std::fprintf(stderr, "made %s in %.1f s (%.0f MiB)\n", qPrintable(path), msSince(t) / 1000, QFileInfo(path).size() / 1048576.0);
    return path;
}

// Run in a process of its own, so that its peak memory is its own.
int openOnly(const QString &folder)
{
    const double before = Bench::currentMemoryMiB();
    TDMDomlar dm(folder, [](const QString &) {});
    QElapsedTimer t;
    t.start();
    dm.DataModuleCreate();
    std::printf("%.1f %.1f %.1f\n", msSince(t), Bench::peakMemoryMiB(), before);
    return 0;
}

struct Opened { double ms, peakMiB, beforeMiB; };

Opened openInChild(const QString &folder)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {"--open", folder});
    p.waitForFinished(-1);
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    return f.size() == 3 ? Opened{f[0].toDouble(), f[1].toDouble(), f[2].toDouble()} : Opened{-1, -1, -1};
}

void windows(const QString &folder)
{
    ScopedScriptedDialogs dialogs;
    createForms(folder);
    Table &sales = DMDomlar->table("ADOTBazaSale");
    QElapsedTimer t;
    double cardMs = 0, dialogMs = 0, previewMs = 0;
    dialogs.answerModal([&](QWidget *card) {
        card->show();
        FKardSale->PageControl1->setCurrentWidget(FKardSale->TabDopDoc);
        card->grab();   // painted with the document list
        cardMs = msSince(t);

        dialogs.answerModal([&](QWidget *dialog) {
            dialog->show();
            dialog->grab();
            dialogMs = msSince(t);
            dialog->hide();
            return 7;
        });
        t.restart();
        FKardSale->TabDopDoc->BitBtn25Click();

        t.restart();
        const Table &docs = DMDomlar->table("ADOTDopDocSale");
        qint64 bytes = 0;
        for (int row = 0; row < docs.recordCount(); ++row) bytes += docs.value(row, docs.fieldIndex("DataDopDoc")).toByteArray().size();
        Bench::figure("reading the pictures of the offer from the database", msSince(t), "ms");
        Bench::figure("pictures of the offer", docs.recordCount(), "pictures");
        Bench::figure("bytes of the pictures of the offer", bytes / 1e6, "MB");

        t.restart();
        FKardSale->TabDopDoc->BitBtn27Click();
        PreviewWindow *preview = nullptr;   // found first: deleting it takes its own menus too
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<PreviewWindow *>(w)) preview = p;
        if (preview) {
            preview->pageView()->grab();   // the first page painted
            previewMs = msSince(t);
            Bench::figure("preview of the pictures, pages", preview->prepared().pageCount(), "pages");
            Bench::figure("preview of the pictures, pictures held", preview->prepared().bytes() / 1048576.0, "MiB");
            Bench::figure("resident memory with the preview", Bench::currentMemoryMiB(), "MiB");
            delete preview;
        }
        card->hide();
        return 7;
    });
    sales.locate("IDBazaSale", 1);
    t.start();
    FBaza->BitBtn7Click();
    Bench::figure("documents on the sale card", FKardSale->TabDopDoc->DBGridEh2->model()->rowCount(), "documents");
    Bench::figure("opening the sale card with its pictured documents (aim 150 ms)", cardMs, "ms");
    Bench::figure("opening one document with its 2 MB picture in the dialog (aim 150 ms)", dialogMs, "ms");
    Bench::figure("\"Печать всех изображений\", first page shown (aim 300 ms)", previewMs, "ms");
    destroyForms();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--open") {
        QCoreApplication app(argc, argv);
        return openOnly(QString::fromLocal8Bit(argv[2]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath("domlar-bench-pictures");
    const int documents = argc > 2 ? QByteArray(argv[2]).toInt() : 2000;
    const QString demo = Bench::demoDatabase(QDir(folder).filePath("demo"), 2000, 2000, 500);
    const QByteArray picture = photograph();
    Bench::figure("picture", picture.size() / 1e6, "MB");
    Bench::figure("documents", documents, "documents");
    const QString with = QDir(folder).filePath(QStringLiteral("with%1").arg(documents));
    const QString without = QDir(folder).filePath(QStringLiteral("without%1").arg(documents));
    makeFolder(with, demo, documents, picture);
    makeFolder(without, demo, documents, {});

    // The first round warms the file cache; then the best of five, each in a process of its own.
    Opened a{1e9, 1e9, 0}, b{1e9, 1e9, 0};
    for (int round = 0; round < 6; ++round) {
        const Opened x = openInChild(without), y = openInChild(with);
        if (round == 0) continue;
        a = {std::min(a.ms, x.ms), std::min(a.peakMiB, x.peakMiB), x.beforeMiB};
        b = {std::min(b.ms, y.ms), std::min(b.peakMiB, y.peakMiB), y.beforeMiB};
    }
    // The floors are the same register without the pictures; aim: within 10 %.
    Bench::figure("DataModuleCreate with pictures", b.ms, "ms", a.ms);
    Bench::figure("DataModuleCreate with pictures, peak memory", b.peakMiB, "MiB", a.peakMiB);
    windows(with);
    return 0;
}
