/*
 * Holds the built-in reports loaded from the library's resources plus one editable document, and
 * turns each into a ReportJob: a copy of the report with its named data sources. Lists use the
 * dataset's visible rows. Search results add the request's current row and the found rows split
 * into exact and near matches. Documents add the firm record, and picture jobs fit the picture
 * report to the image. Each Show or Print method builds a job or prepared report and opens a
 * preview parented to any active modal window.
 */
#include "documents/Report.h"
#include "data/DataModule.h"
#include "data/Dataset.h"
#include "documents/DatasetReportSource.h"
#include "platform/AppError.h"
#include "report/PictureFile.h"
#include "report/Preparer.h"
#include "report/ReportFile.h"
#include "report/ui/PreviewWindow.h"
#include <QApplication>
#include <QFileInfo>

TFReport *FReport = nullptr;

// The report files live in this static library: their resource is registered by hand.
static int initResources()
{
    // Q_INIT_RESOURCE must be used outside any namespace; it is called from the constructor before
    // the first built-in load.
    Q_INIT_RESOURCE(reports);
    return 0;
}

namespace {
std::shared_ptr<ReportJob> jobOf(const QString &title, const Report &report)
{
    auto job = std::make_shared<ReportJob>();
    job->title = title;
    job->report = report;
    return job;
}

void addSource(ReportJob &job, const QString &name, const Dataset *dataset, DatasetReportSource::Rows rows,
               DatasetReportSource::RowFilter keep = {})
{
    // A null dataset is skipped, so the job simply lacks a source of that name.
    if (dataset) job.sources.push_back(std::make_unique<DatasetReportSource>(name, *dataset, rows, std::move(keep)));
}

// One row when another source has any, else none: a data band over it prints once, above those rows.
class HeadingSource : public ReportSource {
public:
    HeadingSource(const QString &name, const ReportSource &rows) : m_name(name), m_rows(rows) {}
    QString name() const override { return m_name; }
    int fieldCount() const override { return 0; }
    QString fieldName(int) const override { return {}; }
    ReportFieldType fieldType(int) const override { return ReportFieldType::Text; }
    // Ten near misses give one row and none give zero, so the heading band disappears along with
    // an empty list.
    int rowCount() const override { return m_rows.rowCount() > 0 ? 1 : 0; }
    QVariant value(int, int) const override { return {}; }

private:
    QString m_name;
    const ReportSource &m_rows;
};

// A near miss names the criterion it fails in Miss; an exact match leaves it empty or has no such field.
bool isNearMiss(const Dataset &found, int row)
{
    const int miss = found.fieldIndex(QStringLiteral("Miss"));
    // A row counts as a near miss only when a Miss field exists and its text is non-empty.
    return miss >= 0 && !found.value(row, miss).toString().isEmpty();
}

// The search result as three sources: the exact matches (ADOQSearch1), the near misses
// (ADOQSearch1Near) and the heading above them (ADOQSearch1NearHeading). A result of the
// designed search has no Miss field: the near-miss bands are left out.
void addFound(ReportJob &job, const Dataset *found)
{
    if (!found) return;
    using Rows = DatasetReportSource::Rows;
    const QString matches = QStringLiteral("ADOQSearch1"), near = matches + QStringLiteral("Near");
    if (found->fieldIndex(QStringLiteral("Miss")) < 0) {
        // Every band whose source starts with the near prefix is removed, which covers both the
        // near-miss rows and their heading.
        std::erase_if(job.report.bands, [&near](const Band &b) { return b.source.startsWith(near); });
        addSource(job, matches, found, Rows::Visible);
        return;
    }
    // The two filters are complementary, so each found row lands in exactly one of the two
    // sources.
    addSource(job, matches, found, Rows::Visible, [](const Dataset &d, int row) { return !isNearMiss(d, row); });
    addSource(job, near, found, Rows::Visible, isNearMiss);
    // back() is the near-miss source just added, because found is non-null here, so the heading
    // follows its row count.
    job.sources.push_back(std::make_unique<HeadingSource>(near + QStringLiteral("Heading"), *job.sources.back()));
}
} // namespace

TFReport::TFReport(QObject *parent)
    : QObject(parent), RSale((initResources(), builtIn("RSale"))), RSpros(builtIn("RSpros")),
      RSearchForSaleDomlar(builtIn("RSearchForSaleDomlar")), RSearchForSprosDomlar(builtIn("RSearchForSprosDomlar")),
      RRegDocDop(builtIn("RRegDocDop")), RImage(builtIn("RImage"))
{
    setObjectName(QStringLiteral("FReport"));
}

Report TFReport::builtIn(const QString &name)
{
    return ReportFile::load(QStringLiteral(":/reports/%1.rkd").arg(name));
}

void TFReport::LoadDocument(const QString &path)
{
    // A missing file gives an empty report rather than an error.
    RRegDocDop = QFileInfo::exists(path) ? ReportFile::load(path) : Report();
}

void TFReport::SaveDocument(const QString &path) const { ReportFile::save(RRegDocDop, path); }

std::shared_ptr<ReportJob> TFReport::documentJob(const QString &title) const { return documentJob(title, RRegDocDop); }

std::shared_ptr<ReportJob> TFReport::documentJob(const QString &title, const Report &report) const
{
    auto job = jobOf(title, report);
    // Without the data module, the job has no firm source.
    if (DMDomlar)
        addSource(*job, QStringLiteral("Справочник организации"), DMDomlar->dataset(QStringLiteral("ADOTFirm")),
                  DatasetReportSource::Rows::Current);
    return job;
}

std::shared_ptr<ReportJob> TFReport::saleListJob(const Dataset &sale) const
{
    auto job = jobOf(QStringLiteral("Объекты на продажу"), RSale);
    addSource(*job, QStringLiteral("BazaSale"), &sale, DatasetReportSource::Rows::Visible);
    return job;
}

std::shared_ptr<ReportJob> TFReport::sprosListJob(const Dataset &spros) const
{
    auto job = jobOf(QStringLiteral("Заявки на покупку"), RSpros);
    addSource(*job, QStringLiteral("BazaSpros"), &spros, DatasetReportSource::Rows::Visible);
    return job;
}

std::shared_ptr<ReportJob> TFReport::searchForSaleJob(const SearchData &data) const
{
    auto job = jobOf(QStringLiteral("Результат поиска"), RSearchForSaleDomlar);
    // Only the request's current row is a source; a null request or found pointer just leaves
    // those sources out.
    addSource(*job, QStringLiteral("BazaSale"), data.request, DatasetReportSource::Rows::Current);
    addFound(*job, data.found);
    return job;
}

std::shared_ptr<ReportJob> TFReport::searchForSprosJob(const SearchData &data) const
{
    auto job = jobOf(QStringLiteral("Результат поиска"), RSearchForSprosDomlar);
    addSource(*job, QStringLiteral("BazaSpros"), data.request, DatasetReportSource::Rows::Current);
    addFound(*job, data.found);
    return job;
}

std::shared_ptr<ReportJob> TFReport::pictureJob(const QByteArray &picture) const
{
    auto job = jobOf(QStringLiteral("Изображение"), RImage);
    Report &r = job->report;
    const QSize image = PictureFile::header(picture).size;   // upright, as it prints
    if (image.isEmpty()) throw AppError(QStringLiteral("Файл не является изображением"));
    // The orientation follows the image: 800×600 is landscape, while 600×800 or a square image is
    // portrait.
    r.page.landscape = image.width() > image.height();
    const QRectF area = r.page.printableMm();
    for (Band &b : r.bands)
        if (b.kind == BandKind::Title) b.height = area.height();
    if (PictureBox *box = r.findPicture(QStringLiteral("Picture1"))) {
        box->rect = QRectF(QPointF(0, 0), area.size());
        box->data = picture;
        box->keepAspect = true;
        box->center = true;
        const QSizeF own = pictureOwnSizeMm(picture);
        // The picture is stretched only when its own size exceeds the area, for example 300×200 mm
        // on a 190×277 mm area; otherwise it is only centred.
        box->stretch = own.width() > area.width() || own.height() > area.height();
    }
    return job;
}

PreparedReport TFReport::picturesPrepared(const std::vector<QByteArray> &pictures) const
{
    PreparedReport all;
    all.title = QStringLiteral("Изображения");
    for (const QByteArray &picture : pictures) {
        const auto job = pictureJob(picture);
        PreparedReport one;
        Preparer(job->report, job->sourceList(), one).prepareAll();
        // Picture indices on each page are offset by the count already gathered, so with two
        // gathered, a page's picture 0 becomes 2.
        const auto firstPicture = quint32(all.pictures.size());
        for (QByteArray &bytes : one.pictures) all.pictures.push_back(std::move(bytes));
        for (PreparedPage &page : one.pages) {
            for (PictureItem &item : page.pictures) item.image += firstPicture;
            // Styles are remapped through the merged report's styleIndex, looked up in the single
            // report's style table.
            for (TextItem &text : page.texts) text.style = quint16(all.styleIndex(one.styles[text.style]));
            all.pages.push_back(std::move(page));
        }
    }
    return all;
}

QWidget *TFReport::previewParent() const
{
    // Over a modal window (a search window) the preview must be its child, or that window blocks it.
    QWidget *over = QApplication::activeModalWidget();
    return over ? over : m_opener;
}

PreviewWindow *TFReport::preview(std::shared_ptr<ReportJob> job)
{
    auto *w = new PreviewWindow(std::move(job), previewParent());
    w->show();
    return w;
}

PreviewWindow *TFReport::ShowSaleList(const Dataset &sale) { return preview(saleListJob(sale)); }
PreviewWindow *TFReport::ShowSprosList(const Dataset &spros) { return preview(sprosListJob(spros)); }

PreviewWindow *TFReport::OnRSearchForSale(int variant)
{
    // Only variant 1 shows a preview; any other value returns nullptr.
    return variant == 1 ? preview(searchForSaleJob(m_searchForSale)) : nullptr;
}

PreviewWindow *TFReport::OnRSearchForSpros(int variant)
{
    return variant == 1 ? preview(searchForSprosJob(m_searchForSpros)) : nullptr;
}

PreviewWindow *TFReport::PrintPicture(const QByteArray &picture)
{
    PreviewWindow *w = preview(pictureJob(picture));
    w->offerQuickExport();
    return w;
}

PreviewWindow *TFReport::PrintPictures(const std::vector<QByteArray> &pictures)
{
    // The merged prepared pages go straight to the preview, with no job behind them.
    auto *w = new PreviewWindow(picturesPrepared(pictures), previewParent());
    w->offerQuickExport();
    w->show();
    return w;
}
