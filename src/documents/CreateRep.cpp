/*
 * A modal dialog edits one kind's list of document templates. Execute fills the list from the
 * kind's list file, the menu and double-click add, open or delete entries, and done writes the
 * list back however the dialog closes. Opening a template first rebuilds its variables from the
 * card of the current kind. It then shows the template in the designer, with the job's sources as
 * datasets, and reloads the engine's document once the designer returns. A global pointer refers
 * to the live instance.
 */
#include "documents/CreateRep.h"
#include "data/DataModule.h"
#include "documents/Report.h"
#include "documents/TemplateVariables.h"
#include "platform/ErrorReport.h"
#include "report/ReportFile.h"
#include "report/ui/DesignerWindow.h"
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

TFCreateRep *FCreateRep = nullptr;

TFCreateRep::TFCreateRep(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FCreateRep"));
    auto *menu = new QMenuBar(this);
    const std::pair<const char *, const char *> commands[] = {
        {"N1", "Добавить"}, {"N2", "Правка"}, {"N3", "Удалить"}, {"N4", "Закрыть"}};
    for (const auto &[name, text] : commands) menu->addAction(QString::fromUtf8(text))->setObjectName(QString::fromLatin1(name));
    const QList<QAction *> actions = menu->actions();
    connect(actions[0], &QAction::triggered, this, guarded([this] { N1Click(); }));
    connect(actions[1], &QAction::triggered, this, guarded([this] { N2Click(); }));
    connect(actions[2], &QAction::triggered, this, guarded([this] { N3Click(); }));
    // Close goes straight to reject; like every other way of closing, it ends in done, which
    // writes the list.
    connect(actions[3], &QAction::triggered, this, &QDialog::reject);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, guarded([this] { N2Click(); }));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menu);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(StatusBar1);
    resize(640, 360);
    // The designer is built once, with this dialog as its parent, and reused for every template
    // opened.
    m_designer = new DesignerWindow(this);
    FCreateRep = this;
}

TFCreateRep::~TFCreateRep()
{
    // The global is cleared only while it still points here, so a newer instance's registration
    // outlives this one's destruction.
    if (FCreateRep == this) FCreateRep = nullptr;
}

void TFCreateRep::setCards(const QWidget *sale, const QWidget *purchase)
{
    m_saleCard = sale;
    m_purchaseCard = purchase;
}

QString TFCreateRep::dataFile(const QString &name) const { return QDir(DMDomlar->dataFolder()).filePath(name); }

const QWidget &TFCreateRep::card() const
{
    // Sale takes the sale card and every other kind takes the purchase card; with no card set the
    // variables cannot be built, so this throws.
    const QWidget *card = m_kind == TemplateKind::Sale ? m_saleCard : m_purchaseCard;
    if (!card) throw AppError(QStringLiteral("Карточка заявки недоступна."));
    return *card;
}

int TFCreateRep::Execute(TemplateKind kind)
{
    m_kind = kind;
    setWindowTitle(filesOf(kind).title);
    ListBox1->clear();
    ListBox1->addItems(TemplateList::read(dataFile(filesOf(kind).list)));
    return dialogs().showModal(this);
}

void TFCreateRep::done(int result)
{
    // The list is written before the base class finishes closing, on every close path.
    reportErrors([this] { writeList(); });
    QDialog::done(result);
}

void TFCreateRep::writeList()
{
    QStringList names;
    // Names are written in the widget's row order, which is the order later read back from the
    // list file.
    for (int i = 0; i < ListBox1->count(); ++i) names << ListBox1->item(i)->text();
    TemplateList::write(dataFile(filesOf(m_kind).list), names);
}

QString TFCreateRep::askName()
{
    QString name;
    for (;;) {
        if (!dialogs().inputBox(QStringLiteral("Добавление нового документа"), QStringLiteral("Наименование документа"), name))
            return {};
        // Cancel returns empty; a blank entry asks again without a warning.
        if (name.trimmed().isEmpty()) continue;
        QString problem = TemplateName::problem(name.trimmed());
        // The duplicate check runs only on a name with no other problem; MatchFixedString compares
        // without case, so "Act" and "act" clash.
        if (problem.isEmpty() && !ListBox1->findItems(name.trimmed(), Qt::MatchFixedString).isEmpty())
            problem = QStringLiteral("Документ «%1» уже есть в списке.").arg(name.trimmed());
        if (problem.isEmpty()) return name.trimmed();
        dialogs().warning(problem);
    }
}

void TFCreateRep::N1Click()
{
    const QString name = askName();
    if (name.isEmpty()) return;
    // A template of that name made for the other kind is the same file: it is kept, not replaced.
    const QString path = TemplateName::path(DMDomlar->dataFolder(), name);
    // The file is saved only when absent, and then it holds the engine's document as it stands.
    if (!QFileInfo::exists(path)) FReport->SaveDocument(path);
    ListBox1->addItem(name);
    ListBox1->setCurrentRow(ListBox1->count() - 1);
    openTemplate(name);
}

void TFCreateRep::N2Click()
{
    QListWidgetItem *item = ListBox1->currentItem();
    // A current item that is not selected counts as no choice.
    if (!item || !item->isSelected()) {
        dialogs().message(Dialogs::Kind::Error, QStringLiteral("Необходимо выбрать документ"), Dialogs::Buttons::Yes);
        return;
    }
    if (item->text().isEmpty()) {
        dialogs().message(Dialogs::Kind::Warning, QStringLiteral("Необходимо задать имя документа."), Dialogs::Buttons::Yes);
        return;
    }
    // A listed name that fails the check raises an error, and no path is built from it.
    if (const QString problem = TemplateName::problem(item->text()); !problem.isEmpty()) throw AppError(problem);
    openTemplate(item->text());
}

void TFCreateRep::N3Click()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (item && item->isSelected()
        && dialogs().message(Dialogs::Kind::Confirmation, QStringLiteral("Удалить документ ") + item->text() + QStringLiteral(" ?"),
                             Dialogs::Buttons::YesNo) == Dialogs::Yes) {
        const QString path = TemplateName::path(DMDomlar->dataFolder(), item->text());
        // The file is removed only for a usable name whose file exists; a missing file or a bad
        // name still drops the entry.
        if (TemplateName::problem(item->text()).isEmpty() && QFileInfo::exists(path) && !QFile::remove(path))
            throw AppError(QStringLiteral("Не удалось удалить файл «%1».").arg(QDir::toNativeSeparators(path)));
        // Deleting the item takes it out of the widget; the list file changes only when the dialog
        // closes.
        delete item;
    }
    ListBox1->setFocus();
}

// The template's variables made anew, written into its file; a file that has them
// already is left as it is (a hand-written template keeps its form).
void TFCreateRep::rebuildVariables(const QString &name)
{
    const QString path = TemplateName::path(DMDomlar->dataFolder(), name);
    const bool exists = QFileInfo::exists(path);
    // With no file, the engine's document is left as it was, and the rebuilt variables go onto it.
    if (exists) FReport->LoadDocument(path);
    // It is serialized before the variables are replaced, so the comparison below saves only when
    // the rebuild changed something, or when there was no file.
    const QByteArray loaded = ReportFile::serialize(FReport->RRegDocDop);
    const VariableMap map = VariableMap::read(dataFile(filesOf(m_kind).map));
    FReport->RRegDocDop.variables = TemplateVariables::rebuilt(m_kind, card(), map);
    if (!exists || ReportFile::serialize(FReport->RRegDocDop) != loaded) FReport->SaveDocument(path);
}

// The template opens in the designer, which saves into its file; the engine's
// document then holds the template as it was left, so a new one starts as its copy.
void TFCreateRep::openTemplate(const QString &name)
{
    rebuildVariables(name);
    const QString path = TemplateName::path(DMDomlar->dataFolder(), name);
    std::vector<DesignDataset> datasets;
    // A job built from the freshly rebuilt document gives the designer the same source names and
    // fields that a preview would use.
    const auto job = FReport->documentJob(name);
    for (const auto &source : job->sources) {
        DesignDataset &d = datasets.emplace_back();
        d.name = source->name();
        for (int f = 0; f < source->fieldCount(); ++f) d.fields << source->fieldName(f);
    }
    m_designer->setSettingsFile(dataFile(QStringLiteral("Designer.ini")));
    m_designer->setDatasets(std::move(datasets));
    // Each job the designer asks for is built on the report it passes in, with the engine's
    // sources for this name.
    m_designer->setJobMaker([name](const Report &report) { return FReport->documentJob(name, report); });
    m_designer->open(path, name);
    dialogs().showModal(m_designer);
    FReport->LoadDocument(path);
}
