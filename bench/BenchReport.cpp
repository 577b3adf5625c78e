// First, a generated four-page contract of flowing text: 40 justified clauses
// with 300 variables, prepared cold (the first time in the process) and warm;
// then the delivered sale agreement filled from a sale card over a stored offer,
// from the card's document menu to the first page shown and to all pages prepared.
// Then printing the list of offers over a large register, beside two floors
// measured in the same run: a scan of the same rows and fields from the
// dataset, and the same texts drawn with QPainter on a QPdfWriter in a plain loop.
// Then the list exported to every format (see BenchExports.h), the files kept in folder/exports.
//   bench_report [folder] [--no-pdf] [--no-exports] [--contract-only] [--contract-shot=page.png]
//   (the demo database is made there once and reused; the shot is the contract's first page)
#include "BenchExports.h"
#include "BenchSupport.h"
#include "cards/KardSale.h"
#include "data/DataModule.h"
#include "main/Program.h"
#include "platform/ScriptedDialogs.h"
#include "register/Baza.h"
#include "documents/DatasetReportSource.h"
#include "documents/Report.h"
#include "report/PagePainter.h"
#include "report/PdfExport.h"
#include "report/Preparer.h"
#include "report/ui/PageView.h"
#include "report/ui/PreviewWindow.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

const QStringList Fields = {"IDBazaSale", "DateReg", "KolRoom", "Level", "LevelOf", "S_Obsh", "S_Jil", "S_Kuh",
                            "NewNameTown", "NewNameRaion", "NewNameStreet", "PriceUSD", "NewNameKlient"};

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// CPU time of this process: steadier than the wall clock on a machine shared with others.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Floor 1: every value the report prints, read from the dataset's view.
double scanMs(const Dataset &ds)
{
    QElapsedTimer t;
    t.start();
    std::vector<int> fields;
    for (const QString &f : Fields) fields.push_back(ds.fieldIndex(f));
    qint64 touched = 0;
    for (int r = 0; r < ds.recordCount(); ++r)
        for (int f : fields) touched += ds.value(r, f).isValid();
    std::fprintf(stderr, "(the scan touched %lld values)\n", touched);
    return ms(t);
}

// Floor 2: the same texts in the same boxes, drawn straight onto a PDF.
double plainPdfMs(const Dataset &ds, const QString &path)
{
    QElapsedTimer t;
    t.start();
    QPdfWriter pdf(path);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    pdf.setResolution(600);
    QPainter p(&pdf);
    p.scale(600 / 25.4 / 100, 600 / 25.4 / 100);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(353);
    p.setFont(font);
    const int widths[] = {2000, 2000, 1400, 1200, 1200, 1700, 1700, 1700, 6000, 2500, 6300};
    std::vector<int> fields;
    for (const QString &f : Fields) fields.push_back(ds.fieldIndex(f));
    int y = 3000;
    for (int r = 0; r < ds.recordCount(); ++r) {
        if (y + 500 > 20000) {
            pdf.newPage();
            y = 2000;
        }
        const QString values[] = {
            ds.value(r, fields[0]).toString(), ds.value(r, fields[1]).toDate().toString(QStringLiteral("dd.MM.yyyy")),
            ds.value(r, fields[2]).toString(), ds.value(r, fields[3]).toString(), ds.value(r, fields[4]).toString(),
            ds.value(r, fields[5]).toString(), ds.value(r, fields[6]).toString(), ds.value(r, fields[7]).toString(),
            ds.value(r, fields[8]).toString() + ' ' + ds.value(r, fields[9]).toString() + ' ' + ds.value(r, fields[10]).toString(),
            ds.value(r, fields[11]).toString(), ds.value(r, fields[12]).toString()};
        int x = 1000;
        for (int c = 0; c < 11; ++c) {
            const QRect box(x, y, widths[c], 500);
            p.drawRect(box);
            p.drawText(box.adjusted(50, 0, -50, 0), Qt::AlignVCenter | Qt::AlignLeft, values[c]);
            x += widths[c];
        }
        y += 500;
    }
    p.end();
    return ms(t);
}

FlowRun run(const QString &text, bool bold = false)
{
    FlowRun r;
    r.text = text;
    r.bold = bold;
    return r;
}

// A sale contract: a title, 40 numbered justified clauses of two to three
// sentences with 7 or 8 bold variables each (300 in all), and a signature block.
Report contract()
{
    Report r;
    FlowText flow;
    flow.rect = QRectF(0, 0, 190, 0);
    FlowParagraph &title = flow.paragraphs.emplace_back();
    title.align = FlowAlign::Center;
    title.after = 4;
    title.keepWithNext = true;
    title.runs.push_back(run(QStringLiteral("ДОГОВОР КУПЛИ-ПРОДАЖИ КВАРТИРЫ № [Переменная0]"), true));
    int variable = 1;
    for (int clause = 0; clause < 40; ++clause) {
        FlowParagraph &p = flow.paragraphs.emplace_back();
        p.align = FlowAlign::Justify;
        p.hang = 6;
        p.after = 1.5;
        p.runs.push_back(run(QStringLiteral("[#]. Продавец ")));
        for (int v = 0; v < (clause % 2 ? 7 : 8) && variable < 300; ++v, ++variable) {
            p.runs.push_back(run(QStringLiteral("[Переменная%1]").arg(variable), true));
            p.runs.push_back(run(QStringLiteral(" передаёт, а покупатель принимает и оплачивает ")));
        }
        p.runs.push_back(run(QStringLiteral("настоящим договором.")));
    }
    FlowParagraph &signature = flow.paragraphs.emplace_back();
    signature.keepTogether = true;
    signature.before = 8;
    signature.runs.push_back(run(QStringLiteral("Продавец: ______________ / [Переменная0] /   "
                                                "Покупатель: ______________ / [Переменная1] /")));
    for (int v = 0; v < 300; ++v)
        r.variables.set(QStringLiteral("Переменная%1").arg(v), Variables::quoted(QStringLiteral("Значение %1").arg(v)));
    Band body;
    body.kind = BandKind::Title;
    body.objects.emplace_back(flow);
    r.bands.push_back(body);
    return r;
}

struct ContractTimes {
    double firstPage = 0, allPages = 0, allCpu = 0;
    int pages = 0, lines = 0;
};

// The first page prepared and painted at screen size, then every page prepared.
ContractTimes prepareContract(const Report &report, const QString &shot = {})
{
    QElapsedTimer t;
    t.start();
    const double cpuStart = cpuMs();
    PreparedReport prepared;
    Preparer preparer(report, {}, prepared);
    while (prepared.pageCount() < 2 && !preparer.finished()) preparer.prepareSome(0);
    QImage page(794, 1123, QImage::Format_ARGB32_Premultiplied);   // A4 at 96 dpi
    page.fill(Qt::white);
    QPainter painter(&page);
    PagePainter(prepared).paint(painter, 0, 96 / 25.4);
    painter.end();
    if (!shot.isEmpty()) page.save(shot);
    ContractTimes times;
    times.firstPage = ms(t);
    preparer.prepareAll();
    times.allPages = ms(t);
    times.allCpu = cpuMs() - cpuStart;
    times.pages = prepared.pageCount();
    for (const PreparedPage &p : prepared.pages) times.lines += int(p.flowLines.size());
    return times;
}

void contractBench(const QString &shot)
{
    const Report report = contract();
    const ContractTimes cold = prepareContract(report, shot);
    std::vector<double> first, all, cpu;
    for (int i = 0; i < 20; ++i) {
        const ContractTimes warm = prepareContract(report);
        first.push_back(warm.firstPage);
        all.push_back(warm.allPages);
        cpu.push_back(warm.allCpu);
    }
    for (auto *v : {&first, &all, &cpu}) std::sort(v->begin(), v->end());
    // The text is one band: the first page is shown once the whole text is laid out.
    Bench::figure("report contract (40 clauses, 300 variables): lines", cold.lines, "lines");
    Bench::figure("report contract: pages", cold.pages, "pages");
    Bench::figure("report contract, cold: first page shown", cold.firstPage, "ms");
    Bench::figure("report contract, cold: all pages prepared", cold.allPages, "ms");
    Bench::figure("report contract, cold: all pages prepared, CPU", cold.allCpu, "ms");
    Bench::figure("report contract, warm (median of 20): first page shown", first[10], "ms");
    Bench::figure("report contract, warm (median of 20): all pages prepared", all[10], "ms");
    Bench::figure("report contract, warm (median of 20): all pages prepared, CPU", cpu[10], "ms");
}

struct DocumentTimes {
    double firstPage = 0, allPages = 0;
    int pages = 0;
};

// The sale card of the first offer, its document menu's first command (the delivered
// sale agreement), the preview's first page painted, then every page prepared.
DocumentTimes cardDocument()
{
    DocumentTimes times;
    ScopedScriptedDialogs dialogs;
    dialogs.answerModal([&](QWidget *card) {
        card->show();
        QElapsedTimer t;
        t.start();
        FKardSale->DopDoc->actions().value(0)->trigger();
        PreviewWindow *preview = nullptr;   // found first: deleting it takes its own menus too
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<PreviewWindow *>(w)) preview = p;
        if (preview) {
            QApplication::processEvents();
            preview->pageView()->viewport()->repaint();
            times.firstPage = ms(t);
            preview->finishPreparing();
            times.allPages = ms(t);
            times.pages = preview->prepared().pageCount();
            delete preview;
        }
        card->hide();
        return 7;
    });
    DMDomlar->table(QStringLiteral("ADOTBazaSale")).first();
    FBaza->BitBtn7Click();
    return times;
}

void cardDocumentBench()
{
    QTemporaryDir folder;
    Bench::demoDatabase(folder.path(), 300, 300, 100);
    const QDir delivered(QStringLiteral(DOMLAR_DELIVERED_DATA));
    for (const QString &name : delivered.entryList(QDir::Files))
        QFile::copy(delivered.filePath(name), QDir(folder.path()).filePath(QStringLiteral("Data/") + name));
    {
        ScopedScriptedDialogs dialogs;
        createForms(folder.path());
    }
    const DocumentTimes cold = cardDocument();
    std::vector<double> first, all;
    for (int i = 0; i < 10; ++i) {
        const DocumentTimes warm = cardDocument();
        first.push_back(warm.firstPage);
        all.push_back(warm.allPages);
    }
    std::sort(first.begin(), first.end());
    std::sort(all.begin(), all.end());
    Bench::figure("report sale agreement from the card's menu: pages", cold.pages, "pages");
    Bench::figure("report sale agreement, cold: first page shown", cold.firstPage, "ms");
    Bench::figure("report sale agreement, cold: all pages prepared", cold.allPages, "ms");
    Bench::figure("report sale agreement, warm (median of 10): first page shown", first[5], "ms");
    Bench::figure("report sale agreement, warm (median of 10): all pages prepared", all[5], "ms");
    destroyForms();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool withPdf = !args.contains(QStringLiteral("--no-pdf"));
    const QStringList shot = args.filter(QRegularExpression(QStringLiteral("^--contract-shot=")));
    contractBench(shot.isEmpty() ? QString() : shot.front().section(QLatin1Char('='), 1));
    cardDocumentBench();
    if (args.contains(QStringLiteral("--contract-only"))) return 0;
    const QStringList folders = args.filter(QRegularExpression(QStringLiteral("^[^-]")));
    const QString folder = folders.isEmpty() ? QDir::temp().filePath("domlar-bench-100k") : folders.front();
    Bench::demoDatabase(folder, 100000, 100000, 20000);
    TDMDomlar dm(folder, [](const QString &) {});
    dm.DataModuleCreate();
    const Dataset &sale = dm.table(QStringLiteral("ADOTBazaSale"));
    TFReport reports;
    QTemporaryDir tmp;
    Bench::figure("report list: offers", sale.recordCount(), "rows");
    Bench::figure("report list: peak memory after opening the data module", Bench::peakMemoryMiB(), "MiB");

    scanMs(sale);   // warms the lookup indexes
    const double scan = scanMs(sale);

    QElapsedTimer t;
    const double rssBefore = Bench::peakMemoryMiB();
    auto job = reports.saleListJob(sale);
    PreparedReport prepared;
    t.start();
    const double cpuStart = cpuMs();
    Preparer preparer(job->report, job->sourceList(), prepared);
    preparer.prepareSome(0);
    while (prepared.pageCount() < 2 && !preparer.finished()) preparer.prepareSome(0);
    const double engineFirst = ms(t);
    preparer.prepareAll();
    const double all = ms(t);
    const double allCpu = cpuMs() - cpuStart;
    const double rssAfter = Bench::peakMemoryMiB();

    // The copy the list takes of the fields it prints, alone.
    double snapshot = 0;
    {
        DatasetReportSource source(QStringLiteral("BazaSale"), sale);
        std::vector<int> fields;
        for (const QString &f : Fields) fields.push_back(sale.fieldIndex(f));
        t.restart();
        source.willRead(fields);
        source.value(sale.recordCount() - 1, fields.front());   // copies every row
        snapshot = ms(t);
    }

    // From the button: the window made, the first page prepared and painted.
    t.restart();
    auto *window = reports.ShowSaleList(sale);
    QApplication::processEvents();
    window->pageView()->viewport()->repaint();
    const double firstPage = ms(t);
    window->finishPreparing();
    const double windowAll = ms(t);
    window->close();
    QApplication::processEvents();

    Bench::figure("report list: pages", prepared.pageCount(), "pages");
    Bench::figure("report list: first page from the button (window, prepared and painted)", firstPage, "ms");
    Bench::figure("report list: first page prepared (engine alone)", engineFirst, "ms");
    Bench::figure("report list: all pages prepared", all, "ms", scan);   // floor: a scan of the dataset
    Bench::figure("report list: all pages prepared, CPU", allCpu, "ms");
    Bench::figure("report list: all pages prepared in the window (30 ms slices)", windowAll, "ms");
    Bench::figure("report list: copy of the 13 printed fields of every row", snapshot, "ms");
    Bench::figure("report list: prepared pages", double(prepared.bytes()) / 1048576.0, "MiB");
    Bench::figure("report list: peak memory after preparing", rssAfter, "MiB");
    Bench::figure("report list: peak memory added by preparing", rssAfter - rssBefore, "MiB");
    if (!args.contains(QStringLiteral("--no-exports"))) exportsBench(prepared, sale, QDir(folder).filePath("exports"));
    if (!withPdf) return 0;
    const QString pdfPath = tmp.filePath("list.pdf");
    t.restart();
    PdfExport().write(prepared, pdfPath, {});
    const double pdf = ms(t);
    const double floorPdf = plainPdfMs(sale, tmp.filePath("plain.pdf"));

    // The floor: the same texts drawn with QPainter::drawText on a QPdfWriter in a plain loop.
    Bench::figure("report list: PDF export", pdf, "ms", floorPdf);
    Bench::figure("report list: PDF export a page", pdf / prepared.pageCount(), "ms");
    Bench::figure("report list: PDF file", QFileInfo(pdfPath).size() / 1048576.0, "MiB");
    return 0;
}
