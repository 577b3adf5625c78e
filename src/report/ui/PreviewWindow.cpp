/*
 * Shows a report page by page while it is still being prepared, and prints, exports, saves, opens
 * and searches it and edits its texts. A window made from a job builds a Preparer that fills the
 * PreparedReport in short slices on a zero-interval timer, and pagesChanged shows every page
 * except the one still being filled. Commands that need the whole report call finishPreparing
 * first. stopPreparing keeps the pages made so far and adds a note that the report is unfinished,
 * and acceptUnfinished then asks before printing, exporting or saving. A window made from a
 * prepared report, or one that has opened a file, has no job, so page setup is disabled.
 */
#include "report/ui/PreviewWindow.h"
#include "platform/Dialogs.h"
#include "platform/ErrorReport.h"
#include "report/PagedOutput.h"
#include "report/Paper.h"
#include "report/Preparer.h"
#include "report/ui/PageView.h"
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QScreen>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
// The time budget in milliseconds passed to prepareSome, both at start and on each timer tick, so
// the window handles input between slices.
constexpr int SliceMs = 30;
const QSize DefaultSize(1000, 760);
// These follow the two fit entries in the zoom box, so box index i at 2 or above means Zooms[i -
// 2]; for example, index 4 is 1.0, shown as "100 %".
const double Zooms[] = {0.5, 0.75, 1.0, 1.5, 2.0, 4.0};
// The note a stopped preparation leaves: the report lacks its last pages and its summary.
const QString Unfinished = QStringLiteral("Отчёт подготовлен не полностью");
// The format of the last export in any preview: the quick export's.
QString &lastFormat()
{
    // A function-local static, so every preview window shares it. Quick export looks the name up
    // and falls back to the first exporter when no exporter has that name.
    static QString name = QStringLiteral("PDF");
    return name;
}

// The save and open dialogs are given the same filter, so a prepared report saved here can be
// opened again through onOpen.
const QString PreparedFilter = QStringLiteral("Подготовленный отчёт|*.rkp");

// A window-modal progress window over `over`, for as long as the output runs.
std::unique_ptr<QProgressDialog> progressWindow(const QString &what, int pages, QWidget *over)
{
    auto window = std::make_unique<QProgressDialog>(what, QStringLiteral("Отменить"), 0, pages, over);
    window->setWindowModality(Qt::WindowModal);
    // The dialog appears only if the output is still running after half a second, so short jobs
    // show no window.
    window->setMinimumDuration(500);
    return window;
}

// The maximum is set on every call, since the caller's page count may change. The lambda returns
// false once Cancel is pressed. It holds a reference to the window, so callers keep the unique_ptr
// alive until the print or export returns.
Progress progressOf(QProgressDialog &window)
{
    return [&window](int page, int pages) {
        window.setMaximum(pages);
        window.setValue(page);
        return !window.wasCanceled();
    };
}

} // namespace

// Starts with an empty report titled after the job; start creates the Preparer that fills it.
PreviewWindow::PreviewWindow(std::shared_ptr<ReportJob> job, QWidget *opener)
    : QMainWindow(opener, Qt::Window), m_job(std::move(job))
{
    buildActions();
    auto prepared = std::make_unique<PreparedReport>();
    prepared->title = m_job->title;
    start(std::move(prepared));
}

// There is no job here, so start creates no Preparer and page setup stays disabled.
PreviewWindow::PreviewWindow(PreparedReport prepared, QWidget *opener) : QMainWindow(opener, Qt::Window)
{
    buildActions();
    start(std::make_unique<PreparedReport>(std::move(prepared)));
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::buildActions()
{
    setObjectName(QStringLiteral("PreviewWindow"));
    // The window deletes itself when closed, so nothing else owns it.
    setAttribute(Qt::WA_DeleteOnClose);
    m_view = new PageView(this);
    setCentralWidget(m_view);
    m_timer = new QTimer(this);
    // A zero interval fires whenever the event loop is idle, so preparation runs slice after slice
    // without blocking the window.
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, guarded([this] { prepareSlice(); }));

    QToolBar *bar = m_toolBar = addToolBar(QStringLiteral("Просмотр"));
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setMovable(false);
    auto add = [this, bar](const QString &text, QKeySequence key, auto slot) {
        QAction *a = bar->addAction(text);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, guarded(slot));
        return a;
    };
    add(QStringLiteral("Печать"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { onPrint(); });
    add(QStringLiteral("Открыть"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { onOpen(); });
    add(QStringLiteral("Сохранить"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { onSave(); });
    QMenu *exports = new QMenu(this);
    for (const Exporter *e : exporters())
        connect(exports->addAction(QStringLiteral("Экспорт в ") + e->name()), &QAction::triggered, this,
                guarded([this, e] { onExport(*e); }));
    QAction *exportCommand = bar->addAction(QStringLiteral("Экспорт"));
    exportCommand->setMenu(exports);
    // InstantPopup makes a click on "Экспорт" open the menu directly. The cast relies on the
    // toolbar showing the action as a QToolButton.
    qobject_cast<QToolButton *>(bar->widgetForAction(exportCommand))->setPopupMode(QToolButton::InstantPopup);
    bar->addSeparator();
    m_zoom = new QComboBox(bar);
    m_zoom->addItem(QStringLiteral("Страница целиком"));
    m_zoom->addItem(QStringLiteral("По ширине страницы"));
    for (double z : Zooms) m_zoom->addItem(QStringLiteral("%1 %").arg(qRound(z * 100)));
    // Page width is the default. The order of the entries must match the mapping in onZoomChosen.
    m_zoom->setCurrentIndex(1);
    connect(m_zoom, &QComboBox::activated, this, [this](int i) { onZoomChosen(i); });
    bar->addWidget(m_zoom);
    // The find bar is built later in this method, but this lambda runs only when the action is
    // triggered.
    add(QStringLiteral("Найти"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        m_findBar->show();
        m_findText->setFocus();
        m_findText->selectAll();
    });
    add(QStringLiteral("Структура"), QKeySequence(), [this] { m_outlineDock->setVisible(!m_outlineDock->isVisible()); });
    m_pageSetup = add(QStringLiteral("Параметры страницы"), QKeySequence(), [this] { onPageSetup(); });
    QAction *close = new QAction(QStringLiteral("Закрыть"), this);
    close->setShortcut(Qt::Key_Escape);
    // The action is added to the window itself, so Escape works whatever widget has focus.
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
    buildNavigation();
    buildFindBar();
    buildOutline();

    m_status = new QLabel(this);
    statusBar()->addWidget(m_status, 1);
    m_stop = new QPushButton(QStringLiteral("Остановить"), this);
    m_stop->hide();
    connect(m_stop, &QPushButton::clicked, this, [this] { stopPreparing(); });
    statusBar()->addPermanentWidget(m_stop);
    connect(m_view, &PageView::currentPageChanged, this, [this](int page) {
        // Blocking signals keeps the spin box from emitting valueChanged and calling goToPage
        // again for the page just reached.
        const QSignalBlocker block(m_pageNumber);
        m_pageNumber->setValue(page + 1);
        updateNavigation();
    });
    connect(m_view, &PageView::textDoubleClicked, this, [this](int page, int item) { onEdit(page, item); });
    connect(m_view, &PageView::zoomChanged, this, [this] { updateStatus(); });
    placeWindow();
}

// Grows the wanted client size by the frame, caps it to the area, centres it on `over`, then
// clamps it inside the area. For example, with an area 1920 wide, an outer width of 1008 and an
// `over` centred at x 1800, the left edge starts near 1296 and is clamped to 1920 − 1008 = 912.
QRect PreviewWindow::placement(QSize wanted, const QRect &area, const QRect &over, const QMargins &frame)
{
    QRect outer(QPoint(), wanted.grownBy(frame).boundedTo(area.size()));
    outer.moveCenter(over.center());
    outer.moveLeft(std::clamp(outer.left(), area.left(), area.right() + 1 - outer.width()));
    outer.moveTop(std::clamp(outer.top(), area.top(), area.bottom() + 1 - outer.height()));
    return outer;
}

void PreviewWindow::placeWindow()
{
    // The frame is not known before the window is shown; this is room for a title bar and borders.
    const QMargins frame(4, 30, 4, 4);
    const QWidget *opener = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = (opener ? opener->screen() : screen())->availableGeometry();
    // The window is at least as wide as both toolbars in one row, so neither is cut off.
    const int row = m_toolBar->sizeHint().width() + m_pagesBar->sizeHint().width();
    const QRect outer = placement(QSize(std::max(DefaultSize.width(), row), DefaultSize.height()), area,
                                  opener ? opener->frameGeometry() : area, frame);
    // resize takes the client size, so the assumed frame is taken off again.
    resize(outer.size().shrunkBy(frame));
    move(outer.topLeft());
}

void PreviewWindow::buildNavigation()
{
    QToolBar *bar = m_pagesBar = addToolBar(QStringLiteral("Страницы"));
    bar->setObjectName(QStringLiteral("PagesToolBar"));
    bar->setMovable(false);
    auto go = [this, bar](const QString &text, auto target) {
        QAction *a = bar->addAction(text);
        connect(a, &QAction::triggered, this, [this, target] { m_view->goToPage(target()); });
        return a;
    };
    m_first = go(QStringLiteral("Первая"), [] { return 0; });
    m_previous = go(QStringLiteral("Предыдущая"), [this] { return m_view->currentPage() - 1; });
    // Measured for four-digit numbers, so the toolbar keeps its width while the pages are counted.
    m_pageNumber = new QSpinBox(bar);
    m_pageNumber->setObjectName(QStringLiteral("PageNumber"));
    // The range is first set to 9999 only to measure the width four digits need, then narrowed
    // until pages arrive.
    m_pageNumber->setRange(1, 9999);
    m_pageNumber->setMinimumWidth(m_pageNumber->sizeHint().width());
    m_pageNumber->setRange(1, 1);
    // valueChanged fires on Enter or when focus leaves, not after each typed digit.
    m_pageNumber->setKeyboardTracking(false);
    connect(m_pageNumber, &QSpinBox::valueChanged, this, [this](int v) { m_view->goToPage(v - 1); });
    bar->addWidget(m_pageNumber);
    m_pageCount = new QLabel(bar);
    m_pageCount->setMinimumWidth(m_pageCount->fontMetrics().horizontalAdvance(QStringLiteral(" из 9999 ")));
    bar->addWidget(m_pageCount);
    m_next = go(QStringLiteral("Следующая"), [this] { return m_view->currentPage() + 1; });
    // This is the last ready page, not the one still being filled.
    m_last = go(QStringLiteral("Последняя"), [this] { return m_view->availablePages() - 1; });
}

void PreviewWindow::updateNavigation()
{
    const int page = m_view->currentPage();
    m_first->setEnabled(page > 0);
    m_previous->setEnabled(page > 0);
    // With no pages available, page < −1 is false, so both buttons stay disabled.
    m_next->setEnabled(page < m_view->availablePages() - 1);
    m_last->setEnabled(page < m_view->availablePages() - 1);
}

void PreviewWindow::buildFindBar()
{
    m_findBar = new QToolBar(QStringLiteral("Поиск"), this);
    m_findBar->setObjectName(QStringLiteral("FindBar"));
    // The break puts the find bar on its own row below the other toolbars.
    addToolBarBreak();
    addToolBar(m_findBar);
    m_findBar->addWidget(new QLabel(QStringLiteral("Найти: "), m_findBar));
    m_findText = new QLineEdit(m_findBar);
    m_findText->setObjectName(QStringLiteral("FindText"));
    m_findBar->addWidget(m_findText);
    // Finding first finishes the preparation, which reads the report's sources.
    connect(m_findText, &QLineEdit::returnPressed, this, guarded([this] { findText(m_findText->text(), true); }));
    connect(m_findBar->addAction(QStringLiteral("Далее")), &QAction::triggered, this,
            guarded([this] { findText(m_findText->text(), true); }));
    connect(m_findBar->addAction(QStringLiteral("Назад")), &QAction::triggered, this,
            guarded([this] { findText(m_findText->text(), false); }));
    m_findBar->hide();
}

void PreviewWindow::buildOutline()
{
    m_outlineDock = new QDockWidget(QStringLiteral("Структура"), this);
    m_outlineDock->setObjectName(QStringLiteral("Outline"));
    m_outline = new QListWidget(m_outlineDock);
    m_outlineDock->setWidget(m_outline);
    addDockWidget(Qt::LeftDockWidgetArea, m_outlineDock);
    m_outlineDock->hide();
    // Row i of the outline is page i, because pagesChanged appends one row per ready page in
    // order.
    connect(m_outline, &QListWidget::currentRowChanged, this, [this](int row) { m_view->goToPage(row); });
}

void PreviewWindow::start(std::unique_ptr<PreparedReport> prepared)
{
    // The old preparer is dropped before the report it was filling is replaced.
    m_preparer.reset();
    m_prepared = std::move(prepared);
    setWindowTitle(QStringLiteral("Предварительный просмотр — %1").arg(m_prepared->title));
    // Resets the search position, so the next search in the new report starts afresh.
    m_found = {0, -1};
    m_outline->clear();
    if (m_job) {
        // The job's notes are copied in first; a stopped preparation appends its own note after
        // them.
        m_prepared->notes = m_job->notes;
        m_preparer = std::make_unique<Preparer>(m_job->report, m_job->sourceList(), *m_prepared);
        // One slice runs at once, so the first page is there before the window is shown.
        m_preparer->prepareSome(SliceMs);   // the first page at once
    }
    m_pageSetup->setEnabled(bool(m_job));
    m_view->setReport(m_prepared.get(), 0);
    m_view->setFocus();
    pagesChanged();
    if (preparing()) {
        m_stop->show();
        m_timer->start();
    }
}

bool PreviewWindow::preparing() const { return m_preparer && !m_preparer->finished(); }

void PreviewWindow::prepareSlice()
{
    // A tick that comes after preparation has ended only stops the timer.
    if (!preparing()) return stopPreparing();
    m_preparer->prepareSome(SliceMs);
    pagesChanged();
    if (!preparing()) stopPreparing();
}

void PreviewWindow::finishPreparing()
{
    if (preparing()) m_preparer->prepareAll();
    stopPreparing();
}

// Stops where it stands: the pages made so far stay, and the report says it is unfinished.
void PreviewWindow::stopPreparing()
{
    // The note is added only while preparation is running. A later call adds no second note,
    // because preparing() is then false.
    if (preparing()) m_prepared->notes.append(Unfinished);
    m_timer->stop();
    m_stop->hide();
    m_preparer.reset();
    pagesChanged();
}

// Pages ready to show: the one being filled is not.
void PreviewWindow::pagesChanged()
{
    // For example, 3 pages while preparing gives 2 ready, 3 pages when finished gives 3, and 0
    // pages while preparing gives 0.
    const int ready = preparing() ? std::max(0, m_prepared->pageCount() - 1) : m_prepared->pageCount();
    m_view->setAvailablePages(ready);
    // The outline only grows, adding rows for newly ready pages; start clears it for a new report.
    for (int i = m_outline->count(); i < ready; ++i) m_outline->addItem(QStringLiteral("Страница %1").arg(i + 1));
    // The range never goes below 1 to 1, even with no pages, since page numbers start at 1.
    m_pageNumber->setRange(1, std::max(1, ready));
    m_pageCount->setText(QStringLiteral(" из %1 ").arg(ready));
    updateNavigation();
    updateStatus();
}

void PreviewWindow::updateStatus()
{
    QString text = preparing() ? QStringLiteral("Подготовка отчёта: строк %1 из %2, страниц %3…")
                                     .arg(m_preparer->rowsDone())
                                     .arg(m_preparer->rowsTotal())
                                     .arg(m_prepared->pageCount())
                               : QStringLiteral("Страниц: %1").arg(m_prepared->pageCount());
    text += QStringLiteral("   Масштаб: %1 %").arg(qRound(m_view->zoom() * 100));
    if (!m_prepared->notes.isEmpty()) text += QStringLiteral("   ") + m_prepared->notes.join(QStringLiteral("; "));
    m_status->setText(text);
}

bool PreviewWindow::print(QPrinter &printer, const Progress &progress)
{
    finishPreparing();
    // A page range of 0 means all pages. For pages 2 to 4, first is 1 and last is 4, so paintPages
    // gets indices 1 to 3, taking last as the end just past the final page. toPage is capped at
    // the page count.
    const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int last = printer.toPage() > 0 ? std::min(printer.toPage(), m_prepared->pageCount()) : m_prepared->pageCount();
    // Full-page mode measures from the paper's edge rather than from the printable area.
    printer.setFullPage(true);
    try {
        // A false result means the user cancelled; the abort callback lets paintPages stop the
        // printer job.
        if (!paintPages(*m_prepared, printer, first, last, progress, [&printer] { printer.abort(); })) return false;
    } catch (const AppError &e) {
        // The error is thrown again with its text, adding a hint about the printer.
        throw AppError(QStringLiteral("Печать не удалась: %1 Проверьте, что принтер установлен и доступен.").arg(e.text()));
    }
    // The printer can end in an error state without anything being thrown, so this is checked
    // separately.
    if (printer.printerState() == QPrinter::Error) throw AppError(QStringLiteral("Печать не удалась."));
    return true;
}

bool PreviewWindow::acceptUnfinished(const QString &question)
{
    // Without the unfinished note, this returns true without asking.
    return !m_prepared->notes.contains(Unfinished) || dialogs().confirm(Unfinished + QStringLiteral(". ") + question);
}

void PreviewWindow::onPrint()
{
    finishPreparing();
    if (!acceptUnfinished(QStringLiteral("Напечатать то, что подготовлено?"))) return;
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    printer.setDocName(m_prepared->title);
    // Returns without printing when the dialog is cancelled.
    if (!dialogs().choosePrinter(printer, m_prepared->pageCount())) return;
    const auto progress = progressWindow(QStringLiteral("Печать…"), m_prepared->pageCount(), this);
    print(printer, progressOf(*progress));
}

bool PreviewWindow::exportTo(const Exporter &exporter, const QString &path, const ExportSettings &settings,
                             const Progress &progress)
{
    finishPreparing();
    return exporter.write(*m_prepared, path, settings, progress);
}

bool PreviewWindow::askResolution(const QString &title)
{
    QString typed = QString::number(m_exportSettings.dpi);
    const QString prompt = QStringLiteral("Разрешение, точек на дюйм (от %1 до %2):")
                               .arg(ExportSettings::MinDpi)
                               .arg(ExportSettings::MaxDpi);
    // Asks again until the value is valid or the dialog is cancelled. `typed` keeps the last
    // entry, so the user can correct it; for example, "abc" fails toInt, shows the warning and is
    // offered again.
    while (dialogs().inputBox(title, prompt, typed)) {
        bool number = false;
        const int dpi = typed.trimmed().toInt(&number);
        if (number && dpi >= ExportSettings::MinDpi && dpi <= ExportSettings::MaxDpi) {
            m_exportSettings.dpi = dpi;
            return true;
        }
        dialogs().warning(QStringLiteral("Разрешение — целое число от %1 до %2.")
                              .arg(ExportSettings::MinDpi)
                              .arg(ExportSettings::MaxDpi));
    }
    return false;
}

void PreviewWindow::offerQuickExport()
{
    QAction *quick = new QAction(QStringLiteral("Быстрый экспорт"), m_toolBar);
    // The toolbar holds Print, Open, Save and Export at indices 0 to 3 and the separator at 4, so
    // inserting before index 4 puts this after Export. value() returns null past the end, and
    // insertAction then appends.
    m_toolBar->insertAction(m_toolBar->actions().value(4), quick);   // after "Экспорт"
    connect(quick, &QAction::triggered, this, guarded([this] {
        const Exporter *e = exporterNamed(lastFormat());
        // A quick export skips the resolution prompt and uses the current m_exportSettings.
        onExport(e ? *e : *exporters().front(), true);
    }));
}

void PreviewWindow::onExport(const Exporter &exporter, bool quick)
{
    finishPreparing();
    if (!acceptUnfinished(QStringLiteral("Экспортировать то, что подготовлено?"))) return;
    const QString title = QStringLiteral("Экспорт в ") + exporter.name();
    // An empty path means the dialog was cancelled.
    const QString path = Dialogs::withExtension(dialogs().saveFile(title, QString(), exporter.filter()), exporter.filter());
    if (path.isEmpty()) return;
    if (exporter.usesResolution() && !quick && !askResolution(title)) return;
    // The format is recorded before writing, so quick export reuses it even if this export is
    // cancelled or fails.
    lastFormat() = exporter.name();
    const auto progress = progressWindow(title + QStringLiteral("…"), m_prepared->pageCount(), this);
    exportTo(exporter, path, m_exportSettings, progressOf(*progress));
}

void PreviewWindow::savePrepared(const QString &path)
{
    finishPreparing();
    m_prepared->saveFile(path);
}

void PreviewWindow::onSave()
{
    finishPreparing();
    if (!acceptUnfinished(QStringLiteral("Сохранить то, что подготовлено?"))) return;
    const QString path =
        Dialogs::withExtension(dialogs().saveFile(QStringLiteral("Сохранить отчёт"), QString(), PreparedFilter), PreparedFilter);
    if (!path.isEmpty()) savePrepared(path);
}

void PreviewWindow::openPrepared(const QString &path)
{
    auto prepared = std::make_unique<PreparedReport>(PreparedReport::loadFile(path));
    // Reading comes first, so if loadFile throws, the current report and its preparation are left
    // as they were. Dropping the job turns the window into a viewer of the file.
    stopPreparing();
    m_job.reset();
    start(std::move(prepared));
}

void PreviewWindow::onOpen()
{
    const QString path = dialogs().openFile(QStringLiteral("Открыть отчёт"), QString(), PreparedFilter);
    if (!path.isEmpty()) openPrepared(path);
}

void PreviewWindow::findText(const QString &text, bool forward)
{
    finishPreparing();
    const auto hit = m_prepared->find(text, m_found, forward);
    if (!hit) {
        dialogs().information(QStringLiteral("Текст «%1» не найден.").arg(text));
        return;
    }
    m_found = *hit;
    m_view->setHighlight(hit);
}

void PreviewWindow::editText(int page, int item, const QString &text)
{
    // Only the prepared page changes; the template and the job are untouched.
    m_prepared->setText(page, item, text);
    m_view->refreshPage(page);
}

void PreviewWindow::onEdit(int page, int item)
{
    // The user edits the text as it is shown, and the result replaces the item's text.
    QString text = m_prepared->displayText(page, m_prepared->pages[page].texts[item]);
    if (dialogs().editText(QStringLiteral("Изменить текст"), QStringLiteral("Текст:"), text)) editText(page, item, text);
}

void PreviewWindow::setPage(const PageSetup &page)
{
    // Only a job can be prepared again. The new paper, orientation and margins go into the job's
    // report, and preparation restarts from an empty report.
    if (!m_job) return;
    stopPreparing();
    m_job->report.page.paper = page.paper;
    m_job->report.page.landscape = page.landscape;
    m_job->report.page.margins = page.margins;
    auto prepared = std::make_unique<PreparedReport>();
    prepared->title = m_job->title;
    start(std::move(prepared));
}

void PreviewWindow::onPageSetup()
{
    // Assumes a job; the action is disabled when there is none.
    QPageLayout layout = pageLayout(m_job->report.page);
    if (dialogs().pageSetup(layout)) setPage(withLayout(m_job->report.page, layout));
}

void PreviewWindow::onZoomChosen(int index)
{
    // Index 0 fits the whole page, index 1 fits the page width, and higher indices map to
    // Zooms[index − 2].
    if (index == 0) m_view->setFit(PageView::Fit::WholePage);
    else if (index == 1) m_view->setFit(PageView::Fit::PageWidth);
    else m_view->setZoom(Zooms[index - 2]);
}
