/*
 * Fetches the dollar and euro rate files for the date in the date field and hands both rates to
 * the rate table window as one new row. BitBtn1Click calls LoadFromInternet once per currency
 * code. Each call picks a local path with ratePath, downloads into it through fetch, and parses
 * the file's first line as a rate. fetch brackets downloadToFile with setLoading, and closeEvent
 * reads the same m_loading flag, so the window cannot be closed while a download runs. The global
 * FUploadUE points at the live window.
 */
#include "currency/UploadUE.h"
#include "currency/SprUE.h"
#include "data/DataModule.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/ErrorReport.h"
#include "platform/IniFile.h"
#include "widgets/DateEdit.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextStream>
#include <QUrl>

TFUploadUE *FUploadUE = nullptr;

namespace {

const char *const DefaultBase = "http://cbrates.rbc.ru/tsv/";
const char *const DollarCode = "840";
const char *const EuroCode = "978";

// Throws when the file cannot be opened, so an unreadable rate file ends the whole click. An empty
// file yields an empty string.
QString firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw AppError(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(path, file.errorString()));
    return QTextStream(&file).readLine();
}

void tell(Dialogs::Kind kind, const char *text, Dialogs::Buttons buttons)
{
    dialogs().message(kind, QString::fromUtf8(text), buttons);
}

// Throws instead of dereferencing a null DMDomlar.
const TDMDomlar &dataModule()
{
    if (!DMDomlar) throw AppError(QStringLiteral("Нет модуля данных."));
    return *DMDomlar;
}

} // namespace

TFUploadUE::TFUploadUE(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FUploadUE"));
    setWindowTitle(QStringLiteral("Загрузка курсов валют"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout(this);
    auto *warning = new QLabel(QStringLiteral("ИНТЕРНЕТ должен быть \"включен\"!"), this);
    warning->setObjectName(QStringLiteral("Label1"));
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    grid->addWidget(warning, 0, 0, 1, 2);

    auto *caption = new QLabel(QStringLiteral("Курсы валют за"), this);
    caption->setObjectName(QStringLiteral("Label2"));
    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("DateEdit1"));
    m_date->setDate(QDate::currentDate());
    grid->addWidget(caption, 1, 0);
    grid->addWidget(m_date, 1, 1);

    m_load = new QPushButton(QStringLiteral("Загрузить"), this);
    m_load->setObjectName(QStringLiteral("BitBtn1"));
    connect(m_load, &QPushButton::clicked, this, guarded([this] { BitBtn1Click(); }));
    grid->addWidget(m_load, 2, 0, 1, 2);

    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("LabelState"));
    m_state->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_state, 3, 0, 1, 2);

    // The width is at least 280 px and the height comes from the layout; the size is fixed, so the
    // window cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(280, 0)));
    FUploadUE = this;
}

TFUploadUE::~TFUploadUE()
{
    // Cleared only while it still points here, so a window registered later keeps its pointer.
    if (FUploadUE == this) FUploadUE = nullptr;
}

int TFUploadUE::Execute()
{
    m_load->setFocus();
    return dialogs().showModal(this);
}

QString TFUploadUE::stateText() const { return m_state->text(); }

QString TFUploadUE::baseAddress()
{
    IniFile ini(QDir(dataModule().dataFolder()).filePath(QStringLiteral("Data.ini")));
    ini.load();
    QString base = ini.readString(QStringLiteral("Rates"), QStringLiteral("Url")).trimmed();
    if (base.isEmpty()) base = QString::fromLatin1(DefaultBase);
    return base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
}

QString TFUploadUE::ratePath(const QString &fileName)
{
    const QString inProgram = QDir(dataModule().programFolder()).filePath(fileName);
    // Opening for append creates a missing file without truncating an existing one. A file made
    // only for this test is removed again; if the open fails, the data folder is used instead.
    QFile probe(inProgram);
    const bool existed = probe.exists();
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
        return QDir(dataModule().dataFolder()).filePath(fileName);
    probe.close();
    if (!existed) probe.remove();
    return inProgram;
}

void TFUploadUE::BitBtn1Click()
{
    // Both rates are fetched before FSprUE is checked, and an exception from either call stops the
    // click before anything is stored.
    const std::optional<Money> dollar = LoadFromInternet(QString::fromLatin1(DollarCode));
    const std::optional<Money> euro = LoadFromInternet(QString::fromLatin1(EuroCode));
    if (!FSprUE) throw AppError(QStringLiteral("Нет справочника курсов валют."));
    const QString date = m_date->date().toString(QStringLiteral("dd.MM.yyyy"));
    // With neither rate received, nothing is stored and the window stays open.
    if (!dollar && !euro) {
        dialogs().error(QStringLiteral("Курсы валют за %1 не получены. В справочник ничего не записано.").arg(date));
        return;
    }
    FSprUE->appendRates(m_date->date(), dollar, euro);
    // For example, with the dollar received and the euro not, the message names the euro as
    // missing and says only the dollar was stored.
    if (!dollar || !euro)
        dialogs().warning(QStringLiteral("Курс %1 за %2 не получен: в справочник записан только курс %3.")
                              .arg(dollar ? QStringLiteral("евро") : QStringLiteral("доллара"), date,
                                   dollar ? QStringLiteral("доллара") : QStringLiteral("евро")));
    close();
}

std::optional<Money> TFUploadUE::LoadFromInternet(const QString &code)
{
    const QString path = ratePath(rateFileName(code, m_date->date()));
    // The download result is only reported; parsing goes on either way, reading whatever file is
    // at the path.
    if (fetch(code, path))
        tell(Dialogs::Kind::Information, "Загрузка завершена", Dialogs::Buttons::Yes);
    else
        tell(Dialogs::Kind::Error, "Ошибка загрузки файла", Dialogs::Buttons::Cancel);
    // This message does not stop the method; firstLine then throws for the missing file.
    if (!QFileInfo::exists(path))
        tell(Dialogs::Kind::Error, "Локальная ошибка получения курса", Dialogs::Buttons::Cancel);
    const std::optional<Money> rate = rateFromLine(firstLine(path));
    if (!rate) {
        tell(Dialogs::Kind::Error, "Не верное значение курса", Dialogs::Buttons::Cancel);
        return std::nullopt;
    }
    // Reached only with a valid rate, so a file that did not parse stays on disk.
    QFile::remove(path);   // a file left behind is replaced by the next fetch anyway
    return *rate;
}

bool TFUploadUE::fetch(const QString &code, const QString &path)
{
    const QUrl url(rateAddress(baseAddress(), code, m_date->date()));
    setLoading(true);
    // Its destructor switches loading off on return, and also when downloadToFile throws.
    struct Done {
        TFUploadUE *window;
        ~Done() { window->setLoading(false); }
    } done{this};
    return downloadToFile(url, path, m_limits);
}

// The download holds the user's input off; this shows why the window does not answer.
void TFUploadUE::setLoading(bool loading)
{
    m_loading = loading;
    m_state->setText(loading ? QStringLiteral("Загрузка…") : QString());
    m_load->setEnabled(!loading);
    m_date->setEnabled(!loading);
    // Each true pushes one override cursor and each false pops one, so calls must come in pairs,
    // as fetch makes them.
    if (loading)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TFUploadUE::closeEvent(QCloseEvent *event)
{
    // A close request during a download is refused.
    if (m_loading)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
