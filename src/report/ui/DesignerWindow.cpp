/*
 * The template designer's main window. It owns the ReportDocument and shows it in a DesignView
 * inside a scroll area, with an in-place TextEditor, dock panels for variables and properties, and
 * menus and a toolbar whose actions call the methods below. Most actions stop the text editor
 * before changing the document, and each change goes through the document's undo stack; changes of
 * several steps are grouped into one macro. open loads a file, refreshes the datasets, offers to
 * restore an autosaved copy and starts a 30-second autosave. A successful save removes that copy,
 * and so does closing without saving.
 */
#include "report/ui/DesignerWindow.h"
#include "platform/ErrorReport.h"
#include "report/FlowEditing.h"
#include "report/HtmlParagraphs.h"
#include "report/Paper.h"
#include "report/ReportFile.h"
#include "report/ui/DesignView.h"
#include "report/ui/PreviewWindow.h"
#include "report/ui/PropertyPanel.h"
#include "report/ui/TextEditor.h"
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <map>

namespace {

// The clipboard format for copied objects, which are stored as the document's XML; paste looks for
// this format before it looks for text.
const QString ObjectsMime = QStringLiteral("application/x-domlar-report-objects");
constexpr int AutosaveMs = 30000;
// The zoom combo's items in percent. The last one, 0, means "fit the width" and is worked out
// again each time the viewport is resized.
const int ZoomSteps[] = {25, 50, 75, 100, 150, 200, 300, 0};   // 0: the width of the window

// Creates an action owned by `owner` and added to it, so its shortcut works in the window even if
// no menu holds the action. An empty key sequence sets no shortcut.
QAction *action(QWidget *owner, const char *name, const QString &text, const QKeySequence &keys = {})
{
    auto *a = new QAction(text, owner);
    a->setObjectName(QLatin1String(name));
    if (!keys.isEmpty()) a->setShortcut(keys);
    owner->addAction(a);
    return a;
}

} // namespace

DesignerWindow::DesignerWindow(QWidget *parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("DesignerWindow"));
    // The window starts on a report with one 30 mm band, so the view has something to draw before
    // any file is opened.
    Report blank;
    blank.bands.emplace_back().height = 30;
    m_document.reset(blank);
    m_view = new DesignView(m_document, this);
    // The editor gets the view for geometry, and the view gets the editor back so it can pass keys
    // and clicks to it while the editor is active.
    m_editor = new TextEditor(m_document, *m_view);
    m_view->setEditor(m_editor);
    connect(m_editor, &TextEditor::notice, this, [this](const QString &text) { m_status->setText(text); });
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("DesignScroll"));
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    setCentralWidget(m_scroll);
    // The viewport's resizes are watched so the "By width" zoom stays in step with it (see
    // eventFilter).
    m_scroll->viewport()->installEventFilter(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Status"));
    statusBar()->addWidget(m_status, 1);
    buildPanels();
    buildActions();
    m_autosave = new QTimer(this);
    m_autosave->setInterval(AutosaveMs);
    // The autosave runs inside reportErrors, so a failure is reported to the user instead of
    // leaving the timer slot as an exception.
    connect(m_autosave, &QTimer::timeout, this, [this] { reportErrors([this] { autosave(); }); });
    connect(&m_document, &ReportDocument::changed, this, &DesignerWindow::updateTitle);
    connect(m_view, &DesignView::selectionChanged, this, [this] {
        m_properties->setSelection(m_view->selection());
        updateTitle();
    });
    connect(m_view, &DesignView::currentBandChanged, m_properties, &PropertyPanel::setBand);
    // Adding or removing a band can change which index the current band has, so the properties
    // panel is pointed at the view's current band again.
    connect(&m_document, &ReportDocument::structureChanged, this, [this] { m_properties->setBand(m_view->currentBand()); });
    connect(m_view, &DesignView::editRequested, this, &DesignerWindow::startEditing);
    connect(m_view, &DesignView::variableDropped, this, guarded([this](const QString &name, int band, QPointF at) {
        // On a flowing text: a chip where it fell, the caret after it.
        const QPointF sheet = at + QPointF(m_document.report().page.margins.left(), m_view->bandTop(band));
        const auto &objects = m_document.report().bands[band].objects;
        // The search runs from the end of the band's list, so when flowing texts overlap, the
        // latest one in the list takes the variable.
        for (int i = int(objects.size()) - 1; i >= 0; --i)
            if (std::holds_alternative<FlowText>(objects[i]) && m_view->objectRect({band, i}).contains(sheet)) {
                startEditing({band, i}, sheet);
                m_editor->insertVariable(name);
                return;
            }
        // Anywhere else the drop makes a new 50 × 5 mm box at the drop point, holding the
        // variable's name in brackets, and selects it.
        TextBox box;
        box.rect = QRectF(at, QSizeF(50, 5));
        box.text = QLatin1Char('[') + name + QLatin1Char(']');
        m_view->setSelection({m_document.addObject(band, box)});
    }));
    connect(m_view, &DesignView::zoomChanged, this, [this](double zoom) {
        m_status->setText(QStringLiteral("Масштаб: %1 %").arg(qRound(zoom * 100)));
    });
    resize(1200, 850);
}

DesignerWindow::~DesignerWindow() = default;

void DesignerWindow::buildPanels()
{
    m_variables = new VariablesPanel(this);
    m_variablesDock = new QDockWidget(QStringLiteral("Переменные"), this);
    m_variablesDock->setObjectName(QStringLiteral("VariablesDock"));
    m_variablesDock->setWidget(m_variables);
    addDockWidget(Qt::LeftDockWidgetArea, m_variablesDock);
    connect(m_variables, &VariablesPanel::insertRequested, this, guarded([this](const QString &e) { insertExpression(e); }));

    m_properties = new PropertyPanel(m_document, this);
    // Gives the properties panel the paragraphs it acts on. While the editor is working on this
    // object, that is the editor's range; otherwise it is 0 to 2^30, which covers every paragraph.
    m_properties->setParagraphRange([this](ObjectRef ref) {
        return m_editor->active() && m_editor->object() == ref ? m_editor->paragraphRange() : std::pair<int, int>(0, 1 << 30);
    });
    // The word range exists only while the editor is working on this object; it runs from the
    // anchor to the caret. For any other object it is nullopt.
    m_properties->setWordRange([this](ObjectRef ref) -> std::optional<std::pair<FlowPos, FlowPos>> {
        if (!m_editor->active() || m_editor->object() != ref) return std::nullopt;
        return std::pair(m_editor->anchor(), m_editor->caret());
    });
    connect(m_editor, &TextEditor::cursorChanged, m_properties, &PropertyPanel::refresh);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_properties);
    scroll->setWidgetResizable(true);
    m_propertiesDock = new QDockWidget(QStringLiteral("Свойства"), this);
    m_propertiesDock->setObjectName(QStringLiteral("PropertiesDock"));
    m_propertiesDock->setWidget(scroll);
    addDockWidget(Qt::RightDockWidgetArea, m_propertiesDock);
}

void DesignerWindow::buildActions()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    QMenu *edit = menuBar()->addMenu(QStringLiteral("Правка"));
    QMenu *insert = menuBar()->addMenu(QStringLiteral("Вставка"));
    QMenu *arrange = menuBar()->addMenu(QStringLiteral("Расположение"));
    QMenu *text = menuBar()->addMenu(QStringLiteral("Текст"));
    QMenu *view = menuBar()->addMenu(QStringLiteral("Вид"));
    QToolBar *bar = addToolBar(QStringLiteral("Дизайнер"));
    bar->setObjectName(QStringLiteral("DesignerBar"));

    QAction *save = action(this, "Save", QStringLiteral("Сохранить"), QKeySequence::Save);
    connect(save, &QAction::triggered, this, guarded([this] { this->save(); }));
    QAction *preview = action(this, "Preview", QStringLiteral("Предварительный просмотр"), Qt::Key_F5);
    connect(preview, &QAction::triggered, this, guarded([this] { this->preview(); }));
    QAction *page = action(this, "PageSetup", QStringLiteral("Параметры страницы…"));
    connect(page, &QAction::triggered, this, guarded([this] { pageSetup(); }));
    QAction *close = action(this, "Close", QStringLiteral("Закрыть"));
    connect(close, &QAction::triggered, this, &QWidget::close);
    file->addActions({save, preview, page});
    file->addSeparator();
    file->addAction(close);

    // The stack's own undo and redo actions turn themselves on and off, and change their text, as
    // steps are pushed.
    QAction *undo = m_document.undoStack().createUndoAction(this, QStringLiteral("Отменить"));
    undo->setObjectName(QStringLiteral("Undo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = m_document.undoStack().createRedoAction(this, QStringLiteral("Повторить"));
    redo->setObjectName(QStringLiteral("Redo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction *a : {undo, redo}) {
        // A fixed icon text keeps the toolbar button the same width, while the menu shows the text
        // the stack gives, which names the step.
        a->setIconText(a == undo ? QStringLiteral("Отменить") : QStringLiteral("Повторить"));   // the toolbar keeps its place; the menu names the step
        addAction(a);
        // Undo and redo also end any in-place editing.
        connect(a, &QAction::triggered, m_editor, &TextEditor::stop, Qt::DirectConnection);
    }
    QAction *cut = action(this, "Cut", QStringLiteral("Вырезать"), QKeySequence::Cut);
    QAction *copy = action(this, "Copy", QStringLiteral("Копировать"), QKeySequence::Copy);
    QAction *paste = action(this, "Paste", QStringLiteral("Вставить"), QKeySequence::Paste);
    QAction *remove = action(this, "Delete", QStringLiteral("Удалить"), QKeySequence::Delete);
    connect(cut, &QAction::triggered, this, guarded([this] { this->cut(); }));
    connect(copy, &QAction::triggered, this, guarded([this] { this->copy(); }));
    connect(paste, &QAction::triggered, this, guarded([this] { this->paste(); }));
    connect(remove, &QAction::triggered, this, guarded([this] { removeSelected(); }));
    edit->addActions({undo, redo});
    edit->addSeparator();
    edit->addActions({cut, copy, paste, remove});

    // The index i goes to addNew, which reads it as 0 for a text box, 1 for a flowing text, 2 for
    // a picture and anything else for a line.
    const std::pair<const char *, const char *> objects[] = {
        {"AddText", "Текст"}, {"AddFlow", "Текст договора"}, {"AddPicture", "Рисунок…"}, {"AddLine", "Линия"}};
    for (int i = 0; i < 4; ++i) {
        QAction *a = action(this, objects[i].first, QString::fromUtf8(objects[i].second));
        connect(a, &QAction::triggered, this, guarded([this, i] { addNew(i); }));
        insert->addAction(a);
        bar->addAction(a);
    }
    insert->addSeparator();
    QMenu *bands = insert->addMenu(QStringLiteral("Полоса"));
    // One menu item for each band kind; each item adds a band of that kind, 20 mm high.
    for (BandKind kind : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Data, BandKind::Summary,
                          BandKind::PageFooter})
        connect(bands->addAction(ReportDocument::bandCaption(kind)), &QAction::triggered, this,
                guarded([this, kind] { m_document.addBand(kind, 20); }));
    QAction *removeBand = action(this, "RemoveBand", QStringLiteral("Удалить полосу"));
    connect(removeBand, &QAction::triggered, this, guarded([this] {
        // With no current band (-1) nothing happens; otherwise the band and all its objects are
        // removed only after the user confirms.
        const int band = m_view->currentBand();
        if (band >= 0 && dialogs().confirm(QStringLiteral("Удалить полосу «%1» со всеми её объектами?")
                                               .arg(ReportDocument::bandCaption(m_document.report().bands[band].kind))))
            m_document.removeBand(band);
    }));
    insert->addAction(removeBand);
    bar->addSeparator();

    // The order matters: align reads index 0 to 5 as left, centre, right, top, middle and bottom.
    const std::pair<const char *, const char *> aligns[] = {
        {"AlignLeft", "Выровнять по левому краю"}, {"AlignCenter", "Выровнять по центру"},
        {"AlignRight", "Выровнять по правому краю"}, {"AlignTop", "Выровнять по верхнему краю"},
        {"AlignMiddle", "Выровнять по середине"}, {"AlignBottom", "Выровнять по нижнему краю"}};
    for (int i = 0; i < 6; ++i) {
        QAction *a = action(this, aligns[i].first, QString::fromUtf8(aligns[i].second));
        connect(a, &QAction::triggered, this, guarded([this, i] { align(i); }));
        arrange->addAction(a);
    }
    QAction *spreadX = action(this, "DistributeHorizontally", QStringLiteral("Распределить по горизонтали"));
    QAction *spreadY = action(this, "DistributeVertically", QStringLiteral("Распределить по вертикали"));
    connect(spreadX, &QAction::triggered, this, guarded([this] { distribute(true); }));
    connect(spreadY, &QAction::triggered, this, guarded([this] { distribute(false); }));
    QAction *front = action(this, "ToFront", QStringLiteral("На передний план"));
    QAction *back = action(this, "ToBack", QStringLiteral("На задний план"));
    connect(front, &QAction::triggered, this, guarded([this] { reorder(true); }));
    connect(back, &QAction::triggered, this, guarded([this] { reorder(false); }));
    arrange->addSeparator();
    arrange->addActions({spreadX, spreadY});
    arrange->addSeparator();
    arrange->addActions({front, back});

    // The index i goes to setLook, which reads 0 as bold, 1 as italic and 2 as underline.
    const std::tuple<const char *, const char *, QKeySequence> looks[] = {
        {"Bold", "Жирный", QKeySequence::Bold}, {"Italic", "Курсив", QKeySequence::Italic},
        {"Underline", "Подчёркнутый", QKeySequence::Underline}};
    for (int i = 0; i < 3; ++i) {
        QAction *a = action(this, std::get<0>(looks[i]), QString::fromUtf8(std::get<1>(looks[i])), std::get<2>(looks[i]));
        connect(a, &QAction::triggered, this, guarded([this, i] { setLook(i); }));
        text->addAction(a);
        bar->addAction(a);
    }
    bar->addSeparator();

    QAction *values = action(this, "ShowValues", QStringLiteral("Показать значения"));
    values->setCheckable(true);
    // Turning values on ends any editing, and startEditing turns values off, so text is not edited
    // while values are shown.
    connect(values, &QAction::toggled, this, [this](bool on) {
        if (on) m_editor->stop();
        m_view->setShowValues(on);
    });
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("Zoom"));
    // Each item stores its percent as data, and findData looks items up by that value.
    for (int step : ZoomSteps) m_zoom->addItem(step ? QStringLiteral("%1 %").arg(step) : QStringLiteral("По ширине"), step);
    // Until a settings file is read, the combo shows the default zoom from DesignerSettings.
    m_zoom->setCurrentIndex(m_zoom->findData(DesignerSettings().zoomPercent));
    connect(m_zoom, &QComboBox::activated, this, &DesignerWindow::applyZoom);
    view->addAction(values);
    view->addAction(m_variablesDock->toggleViewAction());
    view->addAction(m_propertiesDock->toggleViewAction());
    bar->addAction(values);
    bar->addWidget(m_zoom);
    bar->addSeparator();
    bar->addActions({undo, redo, save, preview});
}

// Applies the stored panels and zoom. A stored zoom that is not in the combo falls back to the
// default. applyZoom is called directly because setCurrentIndex does not emit activated.
void DesignerWindow::setSettingsFile(const QString &path)
{
    m_settingsFile = path;
    const DesignerSettings s = DesignerSettings::read(path);
    m_variablesDock->setVisible(s.variablesPanel);
    m_propertiesDock->setVisible(s.propertiesPanel);
    const int index = m_zoom->findData(s.zoomPercent);
    m_zoom->setCurrentIndex(index >= 0 ? index : m_zoom->findData(DesignerSettings().zoomPercent));
    applyZoom(m_zoom->currentIndex());
}

void DesignerWindow::writeSettings()
{
    // Nothing is written when no settings file was ever given.
    if (m_settingsFile.isEmpty()) return;
    DesignerSettings s;
    s.zoomPercent = m_zoom->currentData().toInt();
    // isVisibleTo(this) records whether the dock would show with the window, which still holds
    // while the window is closing.
    s.variablesPanel = m_variablesDock->isVisibleTo(this);
    s.propertiesPanel = m_propertiesDock->isVisibleTo(this);
    s.write(m_settingsFile);
}

bool DesignerWindow::eventFilter(QObject *watched, QEvent *e)
{
    // "По ширине" follows the width the page has.
    if (m_zoom && watched == m_scroll->viewport() && e->type() == QEvent::Resize && m_zoom->currentData().toInt() == 0)
        applyZoom(m_zoom->currentIndex());
    return QMainWindow::eventFilter(watched, e);
}

void DesignerWindow::applyZoom(int index)
{
    const int percent = m_zoom->itemData(index).toInt();
    // A stored 150 gives a zoom of 1.5, while 0 asks the view which zoom makes the sheet fill the
    // viewport's width.
    m_view->setZoom(percent ? percent / 100.0 : m_view->zoomForWidth(m_scroll->viewport()->width()));
}

void DesignerWindow::setDatasets(std::vector<DesignDataset> datasets)
{
    // The datasets are kept so that open can call this again and match them with the variables of
    // the newly loaded report.
    m_datasets = std::move(datasets);
    m_variables->setContents(m_document.report().variables, m_datasets);
    QStringList names;
    for (const DesignDataset &d : m_datasets) names << d.name;
    m_properties->setDatasets(names);
    m_editor->setExpressions(m_variables->expressions());
}

void DesignerWindow::open(const QString &path, const QString &title)
{
    // Editing stops before the report is replaced, so no edit carries over to the new one.
    m_editor->stop();
    m_title = title;
    m_document.load(path);
    // The offset for pasting below the original starts again at the first step.
    m_pasteCount = 0;
    setDatasets(m_datasets);
    // Recovery runs after loading, because it needs the file's path and compares the copy with
    // what was loaded.
    offerRecovery();
    m_autosave->start();
    m_view->setFocus();
    updateTitle();
}

void DesignerWindow::updateTitle()
{
    // " *" after the title marks unsaved changes.
    setWindowTitle(QStringLiteral("Дизайнер шаблона — %1%2").arg(m_title, m_document.isModified() ? QStringLiteral(" *") : QString()));
    const auto &s = m_view->selection();
    // With one object selected, the status bar shows its name, position and size in mm; with
    // several, only their number; with none, nothing.
    if (s.size() == 1) {
        const QRectF r = ReportDocument::rectOf(m_document.object(s[0]));
        const QString name = ReportDocument::nameOf(m_document.object(s[0]));
        m_status->setText(QStringLiteral("%1%2; %3 мм, %4 × %5 мм")
                              .arg(name.isEmpty() ? QString() : name + QStringLiteral(": "))
                              .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
    } else if (s.size() > 1) {
        m_status->setText(QStringLiteral("Выбрано объектов: %1").arg(s.size()));
    } else {
        m_status->clear();
    }
}

void DesignerWindow::save()
{
    m_editor->stop();
    // If save throws, the lines below it do not run, so the recovery copy stays.
    m_document.save();
    removeRecovery();
    updateTitle();
}

void DesignerWindow::autosave()
{
    // A copy is written only when there is something unsaved and the document has a path from
    // which to make the copy's path.
    if (m_document.isModified() && !m_document.path().isEmpty()) ReportFile::save(m_document.report(), recoveryPath(m_document.path()));
}

void DesignerWindow::removeRecovery()
{
    if (!m_document.path().isEmpty()) QFile::remove(recoveryPath(m_document.path()));
}

void DesignerWindow::offerRecovery()
{
    const QString copy = recoveryPath(m_document.path());
    if (!QFileInfo::exists(copy)) return;
    Report recovered;
    try {
        recovered = ReportFile::load(copy);
    } catch (const AppError &) {
        // A copy that fails to load is deleted without asking.
        QFile::remove(copy);   // a copy cut short by the crash itself is of no use
        return;
    }
    // A copy whose serialized form matches the loaded report holds nothing new, so it is deleted
    // without asking.
    if (ReportFile::serialize(recovered) == ReportFile::serialize(m_document.report())) {
        QFile::remove(copy);
        return;
    }
    const int answer = dialogs().message(
        Dialogs::Kind::Confirmation,
        QStringLiteral("Для шаблона «%1» осталась копия с несохранёнными изменениями (программа была закрыта "
                       "аварийно). Восстановить эти изменения?").arg(m_title),
        Dialogs::Buttons::YesNo);
    // If the user answers no, the copy is deleted, so the question is not asked again on the next
    // open.
    if (answer == Dialogs::Yes) m_document.replaceAll(std::move(recovered), QStringLiteral("Восстановление"));
    else QFile::remove(copy);
}

void DesignerWindow::closeEvent(QCloseEvent *e)
{
    m_editor->stop();
    if (m_document.isModified()) {
        const int answer = dialogs().message(Dialogs::Kind::Confirmation, QStringLiteral("Сохранить изменения?"),
                                             Dialogs::Buttons::YesNoCancel);
        // Cancel, or Yes with a save that reportErrors reports as failed, keeps the window open
        // with the changes still there.
        if (answer == Dialogs::Cancel || (answer == Dialogs::Yes && !reportErrors([this] { save(); }))) {
            e->ignore();
            return;
        }
        // The changes are being dropped, so the copy is removed too; with Yes, save has already
        // removed it.
        if (answer == Dialogs::No) removeRecovery();
    }
    // The timer stops here so it cannot write a new copy once the user has decided.
    m_autosave->stop();
    reportErrors([this] { writeSettings(); });
    e->accept();
}

// A new object in the band being worked in, below what it holds, the band growing to take it.
void DesignerWindow::addNew(int kind)
{
    m_editor->stop();
    // A report with no bands first gets a 30 mm title band to hold the object.
    if (m_document.report().bands.empty()) m_document.addBand(BandKind::Title, 30);
    // A current band of -1 falls back to band 0.
    const int band = std::max(0, m_view->currentBand());
    const double y = freeTop(band);
    const double width = m_document.report().page.printableMm().width();
    ReportObject object;
    double height = 5;
    switch (kind) {
    case 0: {
        TextBox t;
        t.rect = QRectF(0, y, 60, 5);
        t.text = QStringLiteral("Текст");
        object = t;
        break;
    }
    case 1: {
        FlowText f;
        // A height of 0: a flowing text takes its height from its words.
        f.rect = QRectF(0, y, width, 0);
        f.paragraphs.emplace_back().runs.emplace_back().text = QStringLiteral("Текст договора");
        object = f;
        break;
    }
    case 2: {
        const QString path = dialogs().openFile(QStringLiteral("Рисунок"), QString(),
                                                QStringLiteral("Рисунки|*.png;*.jpg;*.jpeg;*.bmp"));
        if (path.isEmpty()) return;
        QFile f(path);
        // A file that cannot be opened or is not a picture throws AppError, and nothing is added.
        if (!f.open(QIODevice::ReadOnly)) throw AppError(QStringLiteral("Не удалось открыть файл «%1».").arg(path));
        PictureBox p;
        p.data = f.readAll();
        QSizeF own = pictureOwnSizeMm(p.data);
        if (own.isEmpty()) throw AppError(QStringLiteral("Файл «%1» не является рисунком.").arg(QFileInfo(path).fileName()));
        // Scaled to fit within the printable width and 80 mm, keeping its proportions. Because the
        // target width is never more than the picture's own width, it can only shrink. For
        // example, 300 × 100 mm with 170 mm printable becomes 170 × 56.7 mm.
        own.scale(QSizeF(std::min(width, own.width()), 80), Qt::KeepAspectRatio);
        p.rect = QRectF(QPointF(0, y), own);
        height = own.height();
        object = p;
        break;
    }
    default: {
        LineObject l;
        l.from = QPointF(0, y);
        l.to = QPointF(60, y);
        height = 0;
        object = l;
        break;
    }
    }
    // Growing the band and adding the object go into one macro, so a single undo removes both.
    m_document.undoStack().beginMacro(QStringLiteral("Добавление объекта"));
    const Band &b = m_document.report().bands[band];
    // The band grows only when the object reaches below it; its source stays the same.
    if (y + height > b.height) m_document.setBand(band, y + height, b.source);
    const ObjectRef ref = m_document.addObject(band, std::move(object));
    m_document.undoStack().endMacro();
    m_view->setSelection({ref});
    // A new flowing text opens straight away in the editor, with the caret at its bottom-right
    // end.
    if (kind == 1) startEditing(ref, m_view->objectRect(ref).bottomRight());
}

void DesignerWindow::copy()
{
    // While editing, the selected words go to the clipboard as plain text and HTML; with no words
    // selected, nothing is copied.
    if (m_editor->active()) {   // the selected words, with their looks for pasting back
        if (const QString words = m_editor->selectedText(); !words.isEmpty()) {
            auto *data = new QMimeData;
            data->setText(words);
            data->setHtml(htmlFromParagraphs(m_editor->selectedParagraphs()));
            QApplication::clipboard()->setMimeData(data);
        }
        return;
    }
    if (m_view->selection().empty()) return;
    // The XML is also kept in m_copied, so a paste can still use it if the system clipboard loses
    // it. The counter is reset so the next paste lands 5 mm below.
    m_copied = m_document.objectsXml(m_view->selection());
    m_pasteCount = 0;
    auto *data = new QMimeData;
    data->setData(ObjectsMime, m_copied);
    QApplication::clipboard()->setMimeData(data);
}

void DesignerWindow::cut()
{
    if (m_editor->active()) {
        copy();
        m_editor->removeSelection();
        return;
    }
    if (m_view->selection().empty()) return;
    copy();
    m_document.removeObjects(m_view->selection());
}

void DesignerWindow::paste()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (m_editor->active()) {
        if (data) m_editor->paste(*data);
        return;
    }
    // The order of checks: the window's own objects first, then HTML or text as a new flowing
    // text, then the kept copy.
    if (data && data->hasFormat(ObjectsMime)) pasteObjects(data->data(ObjectsMime));
    else if (data && (data->hasHtml() || data->hasText())) pasteText(*data);
    else if (!m_copied.isEmpty()) pasteObjects(m_copied);   // a clipboard the system did not keep
}

void DesignerWindow::pasteObjects(const QByteArray &xml)
{
    std::vector<ReportObject> objects = ReportDocument::objectsFromXml(xml);
    QRectF bounds;
    // The union of the copied rectangles. A paste at the mouse moves its top-left corner to the
    // mouse: with the top-left at (10, 20) and the mouse at (30, 25), the shift is (20, 5).
    for (const ReportObject &o : objects) bounds |= ReportDocument::rectOf(o);
    int band = m_view->currentBand();
    QPointF shift;
    if (const auto at = m_view->mouseInBand()) {   // at the mouse
        band = at->first;
        shift = at->second - bounds.topLeft();
    } else {   // below the original, each paste a little lower
        // Each paste without the mouse goes 5 mm lower than the one before: 5 mm, then 10 mm, and
        // so on.
        shift = QPointF(0, 5 * ++m_pasteCount);
    }
    // With no band under the mouse and no current band, nothing is pasted.
    if (band < 0) return;
    m_view->setSelection(m_document.paste(band, std::move(objects), shift));
}

// Words from elsewhere: a flowing text at the mouse, else below what the band holds.
void DesignerWindow::pasteText(const QMimeData &data)
{
    int band = m_view->currentBand();
    if (band < 0) return;
    // By default the text goes below the band's objects; when the mouse is over the page, its band
    // and point are used instead.
    QPointF at(0, freeTop(band));
    if (const auto mouse = m_view->mouseInBand()) std::tie(band, at) = *mouse;
    const double width = m_document.report().page.printableMm().width();
    FlowText f;
    // The text reaches to the right edge of the printable area but is never narrower than 20 mm.
    // For example, 170 mm printable at x = 30 gives 140 mm.
    f.rect = QRectF(at.x(), at.y(), std::max(20.0, width - at.x()), 0);
    f.paragraphs = data.hasHtml() ? paragraphsFromHtml(data.html()) : FlowEditing::paragraphsFromPlainText(data.text());
    for (FlowParagraph &p : f.paragraphs) FlowEditing::normalize(p);
    m_view->setSelection(m_document.paste(band, {f}, QPointF(0, 0)));
}

// Designed places: the print moves what lies below a growing text down by its growth.
double DesignerWindow::freeTop(int band) const
{
    // Objects held as XmlNode are skipped. The top is 1 mm below the lowest bottom, rounded up: a
    // bottom of 12.3 gives 14, and an empty band gives 0.
    double y = 0;
    for (const ReportObject &o : m_document.report().bands.at(band).objects)
        if (!std::holds_alternative<XmlNode>(o)) y = std::max(y, ReportDocument::rectOf(o).bottom() + 1);
    return std::ceil(y);
}

void DesignerWindow::removeSelected()
{
    // While editing text, Delete does nothing to the objects.
    if (m_editor->active()) return;
    m_document.removeObjects(m_view->selection());
}

void DesignerWindow::align(int how)
{
    const auto &s = m_view->selection();
    // The first object selected is the one the others are aligned to. The shift is worked out from
    // where objects are drawn but applied to their stored rectangles, so grown texts line up by
    // where they appear.
    if (s.size() < 2) return;
    const QRectF ref = m_view->objectRect(s.front());
    std::vector<std::pair<ObjectRef, ReportObject>> changes;
    for (ObjectRef r : s) {
        const QRectF at = m_view->objectRect(r);
        QPointF shift;
        switch (how) {
        case 0: shift.setX(ref.left() - at.left()); break;
        case 1: shift.setX(ref.center().x() - at.center().x()); break;
        case 2: shift.setX(ref.right() - at.right()); break;
        case 3: shift.setY(ref.top() - at.top()); break;
        case 4: shift.setY(ref.center().y() - at.center().y()); break;
        default: shift.setY(ref.bottom() - at.bottom()); break;
        }
        ReportObject o = m_document.object(r);
        ReportDocument::setRect(o, ReportDocument::rectOf(o).translated(shift));
        changes.emplace_back(r, std::move(o));
    }
    m_document.changeObjects(std::move(changes), QStringLiteral("Выравнивание"));
}

void DesignerWindow::distribute(bool horizontally)
{
    std::vector<ObjectRef> s = m_view->selection();
    if (s.size() < 3) return;
    const auto start = [&](ObjectRef r) { return horizontally ? m_view->objectRect(r).left() : m_view->objectRect(r).top(); };
    const auto length = [&](ObjectRef r) { return horizontally ? m_view->objectRect(r).width() : m_view->objectRect(r).height(); };
    std::sort(s.begin(), s.end(), [&](ObjectRef a, ObjectRef b) { return start(a) < start(b); });
    // The free space is the span of the objects less their lengths, split into n-1 equal gaps.
    // Three 10 mm objects at 0, 15 and 50 span 60 mm, leaving 30 mm and a gap of 15, so they end
    // up at 0, 25 and 50.
    double total = start(s.back()) + length(s.back()) - start(s.front());
    for (ObjectRef r : s) total -= length(r);
    const double gap = total / double(s.size() - 1);
    double at = start(s.front());
    std::vector<std::pair<ObjectRef, ReportObject>> changes;
    for (ObjectRef r : s) {
        const double by = at - start(r);
        ReportObject o = m_document.object(r);
        ReportDocument::setRect(o, ReportDocument::rectOf(o).translated(horizontally ? QPointF(by, 0) : QPointF(0, by)));
        changes.emplace_back(r, std::move(o));
        at += length(r) + gap;
    }
    m_document.changeObjects(std::move(changes), QStringLiteral("Распределение"));
}

void DesignerWindow::reorder(bool toFront)
{
    std::vector<ObjectRef> s = m_view->selection();
    if (s.empty()) return;
    m_document.undoStack().beginMacro(toFront ? QStringLiteral("На передний план") : QStringLiteral("На задний план"));
    // Each one moved shifts those after it (to the front) or before it (to the back) by one.
    if (toFront) {
        std::map<int, int> done;
        // Each object already moved in a band is subtracted from the index. With 2 and 5 selected,
        // once 2 goes to the front, 5 sits at 4, so the second call uses 5−1.
        for (ObjectRef r : s) m_document.reorder({r.band, r.index - done[r.band]++}, true);
    } else {
        std::map<int, int> done;
        // Going backwards, with 2 and 5 selected, 5 goes to the back first; 2 then sits at 3, so
        // the second call uses 2+1.
        for (auto it = s.rbegin(); it != s.rend(); ++it) m_document.reorder({it->band, it->index + done[it->band]++}, false);
    }
    m_document.undoStack().endMacro();
    // The indexes have changed, so the old selection no longer points at the same objects and is
    // cleared.
    m_view->setSelection({});
}

void DesignerWindow::setLook(int look)
{
    // The look goes to the selected words while editing, to the box being edited, or else to every
    // selected object.
    if (m_editor->active()) {
        m_editor->toggleLook(FlowEditing::Look(look));
        return;
    }
    if (m_editor->boxEditing()) {
        m_editor->toggleBoxLook(FlowEditing::Look(look));
        return;
    }
    const auto flag = [look](auto &o) -> bool & { return look == 0 ? o.bold : look == 1 ? o.italic : o.underline; };
    std::vector<std::pair<ObjectRef, ReportObject>> changes;
    for (ObjectRef r : m_view->selection()) {
        ReportObject o = m_document.object(r);
        if (auto *t = std::get_if<TextBox>(&o)) {
            flag(*t) = !flag(*t);
        } else if (auto *f = std::get_if<FlowText>(&o)) {
            // If the whole flowing text already has the look, it is removed; otherwise it is set
            // over the whole text.
            const bool on = !FlowEditing::hasLook(*f, {}, FlowEditing::endOf(*f), FlowEditing::Look(look));
            FlowEditing::setLook(*f, {}, FlowEditing::endOf(*f), FlowEditing::Look(look), on);
        }
        // Objects that are neither text boxes nor flowing texts are added to the changes
        // unchanged.
        changes.emplace_back(r, std::move(o));
    }
    m_document.changeObjects(std::move(changes), QStringLiteral("Начертание"));
}

void DesignerWindow::insertExpression(const QString &expression)
{
    if (m_editor->active()) {
        m_editor->insertVariable(expression);
        return;
    }
    const auto &s = m_view->selection();
    // When exactly one text box is selected, the expression is appended to it in brackets.
    if (s.size() == 1)
        if (const auto *t = std::get_if<TextBox>(&m_document.object(s[0]))) {
            TextBox changed = *t;
            changed.text += QLatin1Char('[') + expression + QLatin1Char(']');
            m_document.changeObject(s[0], changed, QStringLiteral("Вставка переменной"));
            return;
        }
    // Otherwise a new 50 × 5 mm box goes at the top-left of the current band, or of band 0; with
    // no bands, nothing happens.
    if (m_document.report().bands.empty()) return;
    TextBox box;
    box.rect = QRectF(0, 0, 50, 5);
    box.text = QLatin1Char('[') + expression + QLatin1Char(']');
    m_view->setSelection({m_document.addObject(std::max(0, m_view->currentBand()), box)});
}

void DesignerWindow::pageSetup()
{
    QPageLayout layout = pageLayout(m_document.report().page);
    // The page changes only when the dialog is accepted.
    if (dialogs().pageSetup(layout)) m_document.setPage(withLayout(m_document.report().page, layout));
}

void DesignerWindow::preview()
{
    m_editor->stop();
    // When m_jobMaker is set, it builds the job from the report; otherwise the job is a bare one
    // that carries the report. An empty title takes the window's title.
    std::shared_ptr<ReportJob> job = m_jobMaker ? m_jobMaker(m_document.report()) : std::make_shared<ReportJob>();
    if (!m_jobMaker) job->report = m_document.report();
    if (job->title.isEmpty()) job->title = m_title;
    (new PreviewWindow(std::move(job), this))->show();
}

void DesignerWindow::startEditing(ObjectRef ref, QPointF sheetMm)
{
    // Showing values is turned off so the editor works on the text itself.
    if (QAction *values = findChild<QAction *>(QStringLiteral("ShowValues")); values && values->isChecked()) values->setChecked(false);
    m_view->setSelection({ref});
    m_editor->start(ref, sheetMm);
}
