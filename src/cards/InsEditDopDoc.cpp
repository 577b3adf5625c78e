/*
 * Builds and runs the additional document dialog: a name, a date, a picture view with three
 * picture buttons, and a status bar. The tab calls startNew or startChange, which set OwnerKind
 * (and with it the table documents() returns) and fill the fields, and then shows the dialog
 * modally. SpeedButton4Click reads and checks a JPEG and writes its type and bytes straight into
 * the table's pending row, while printing and opening work from the bytes Image1 shows. Closing
 * and Escape both go through FormCloseQuery, which ends the dialog only on Yes or No. A hidden
 * Image2 keeps the placeholder picture that every new document starts with.
 */
#include "cards/InsEditDopDoc.h"
#include "cards/PictureView.h"
#include "data/DataModule.h"
#include "documents/Report.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/ErrorReport.h"
#include "report/PictureFile.h"
#include "widgets/DateEdit.h"
#include "widgets/RowStore.h"
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

TFInsEditDopDoc *FInsEditDopDoc = nullptr;

// The placeholder picture lives in this static library: its resource is registered by hand.
static int initResources()
{
    // This runs from the constructor before placeholder() reads :/cards/NoDocument.jpg, which
    // resolves only once the resource is registered.
    Q_INIT_RESOURCE(cards);
    return 0;
}

namespace {

enum class Icon { Photo, Print, Open };

// The picture buttons' icons, drawn by the program.
QIcon drawnIcon(Icon kind)
{
    // Each icon is drawn on a transparent 24 by 24 pixmap, the buttons' icon size. The half-pixel
    // rectangle edges put the thin outlines on pixel centres.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    switch (kind) {
    case Icon::Photo:   // a photograph with hills and the sun, and a plus
        p.setBrush(QColor(200, 225, 245));
        p.drawRect(QRectF(2.5, 5.5, 16, 13));
        p.setBrush(QColor(90, 160, 80));
        p.drawPolygon(QPolygonF({QPointF(3, 18), QPointF(8, 11), QPointF(12, 15), QPointF(15, 12), QPointF(18, 18)}));
        p.setBrush(QColor(240, 200, 40));
        p.drawEllipse(QPointF(14.5, 9), 1.8, 1.8);
        // The plus is drawn last, with a thicker green pen, so it lies over the photograph's
        // corner. Its arms cross at (19, 18).
        p.setPen(QPen(QColor(20, 120, 20), 2.4));
        p.drawLine(QPointF(19, 14), QPointF(19, 22));
        p.drawLine(QPointF(15, 18), QPointF(23, 18));
        break;
    case Icon::Print:   // a printer with a sheet
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 2.5, 11, 8));
        p.setBrush(QColor(150, 150, 160));
        p.drawRoundedRect(QRectF(2.5, 9.5, 19, 9), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 15.5, 11, 6));
        break;
    case Icon::Open: {   // a window with an arrow leaving it
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 6.5, 14, 14));
        p.setBrush(QColor(70, 110, 190));
        p.drawRect(QRectF(2.5, 6.5, 14, 3));
        p.setPen(QPen(QColor(200, 80, 30), 2.2));
        p.drawLine(QPointF(10, 15), QPointF(21, 4));
        QPainterPath head;
        head.addPolygon(QPolygonF({QPointF(22, 2.5), QPointF(22, 9), QPointF(15.5, 2.5)}));
        p.fillPath(head, QColor(200, 80, 30));
        break;
    }
    }
    return QIcon(pixmap);
}

QToolButton *pictureButton(const char *name, Icon icon, const QString &tip)
{
    auto *b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(drawnIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    return b;
}

QByteArray placeholder()
{
    // If the resource does not open, readAll gives an empty array and the placeholder is empty.
    QFile f(QStringLiteral(":/cards/NoDocument.jpg"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// As many characters as the name's column takes.
int nameLimit(const Table &docs)
{
    const int width = textWidth(docs, QStringLiteral("NameDopDoc"));
    // textWidth giving zero or less means no known column width, so the editor falls back to
    // 32767.
    return width > 0 ? width : 32767;   // QLineEdit's own limit
}

QString megabytes(qint64 bytes)
{
    // Bytes are shown as binary megabytes with one decimal in Russian form: 5 767 168 bytes gives
    // "5,5 МБ".
    return QLocale(QLocale::Russian).toString(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" МБ");
}

} // namespace

TFInsEditDopDoc::TFInsEditDopDoc(QWidget *parent) : QDialog(parent)
{
    initResources();
    setObjectName(QStringLiteral("FInsEditDopDoc"));
    setWindowTitle(QStringLiteral("Дополнительный документ"));
    Edit1 = new QLineEdit(QStringLiteral("Edit1"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Наименование документа"));
    DateEdit1 = new DateEdit;
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setAccessibleName(QStringLiteral("Дата"));
    DateEdit1->setFixedWidth(120);
    // Image2 stays hidden; it only keeps the placeholder bytes for startNew to copy into Image1.
    Image2 = new PictureView(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPicture(placeholder());
    Image2->hide();

    auto *v = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Наименование документа")), 0, 0);
    fields->addWidget(Edit1, 1, 0);
    fields->addWidget(new QLabel(QStringLiteral("Дата")), 0, 1);
    fields->addWidget(DateEdit1, 1, 1);
    fields->setColumnStretch(0, 1);
    v->addLayout(fields);
    v->addWidget(buildPictureFrame(), 1);
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    v->addWidget(StatusBar1);
    resize(560, 460);
}

QWidget *TFInsEditDopDoc::buildPictureFrame()
{
    auto *frame = new QGroupBox(QStringLiteral("Документ"));
    frame->setObjectName(QStringLiteral("GroupBox1"));
    auto *h = new QHBoxLayout(frame);
    auto *buttons = new QVBoxLayout;
    SpeedButton4 = pictureButton("SpeedButton4", Icon::Photo, QStringLiteral("Вставить фотографию"));
    SpeedButton1 = pictureButton("SpeedButton1", Icon::Print, QStringLiteral("Печать изображения"));
    SpeedButton2 = pictureButton("SpeedButton2", Icon::Open, QStringLiteral("Сопряженная программа"));
    for (QToolButton *b : {SpeedButton4, SpeedButton1, SpeedButton2}) buttons->addWidget(b);
    buttons->addStretch();
    connect(SpeedButton4, &QToolButton::clicked, this, guarded([this] { SpeedButton4Click(); }));
    connect(SpeedButton1, &QToolButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QToolButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
    h->addLayout(buttons);
    Image1 = new PictureView;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumSize(300, 240);
    h->addWidget(Image1, 1);
    return frame;
}

Table &TFInsEditDopDoc::documents() const
{
    return DMDomlar->table(OwnerKind == Demand ? QStringLiteral("ADOTDopDocSpros") : QStringLiteral("ADOTDopDocSale"));
}

void TFInsEditDopDoc::startNew(int kind, const QString &title)
{
    // OwnerKind is set first because documents(), used for the name limit here and later by the
    // photo button, picks its table from it.
    OwnerKind = kind;
    setWindowTitle(title);
    Image1->setPicture(Image2->picture());
    Edit1->setMaxLength(nameLimit(documents()));
}

void TFInsEditDopDoc::startChange(int kind, Table &docs)
{
    OwnerKind = kind;
    const QString name = docs.fieldByName(QStringLiteral("NameDopDoc")).asString();
    // A name stored longer than the column allows now is shown whole, never cut.
    Edit1->setMaxLength(std::max<int>(name.size(), nameLimit(docs)));
    Edit1->setText(name);
    DateEdit1->setDate(docs.fieldByName(QStringLiteral("DateDopDoc")).asDate());
    Image1->setPicture(docs.fieldByName(QStringLiteral("DataDopDoc")).asBytes());
    // The stored type is kept so the open button names the temporary file with the row's own
    // extension even when no new picture is chosen.
    TecTypeDopDoc = docs.fieldByName(QStringLiteral("TypeDopDoc")).asString();
    setWindowTitle(QStringLiteral("Документ ") + name);
}

QByteArray TFInsEditDopDoc::readJpeg(const QString &path, QImage &decoded) const
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    const PictureFile::Header header = PictureFile::header(bytes);
    const QString refused = QStringLiteral("Файл «%1» не является изображением JPEG или поврежден. Фотография не вставлена.").arg(name);
    // The file is refused when its header gives no size, when it lacks the JPEG start-of-image
    // marker, or when jpegComplete rejects it. All three cases share one message.
    if (header.size.isEmpty() || !bytes.startsWith("\xFF\xD8") || !PictureFile::jpegComplete(bytes)) throw AppError(refused);
    // This check uses only the header, before any decoding, and multiplies in 64 bits so the
    // product cannot wrap: 20000 × 10000 gives 200 000 000 points, compared with MostPoints.
    if (qint64(header.size.width()) * header.size.height() > MostPoints)
        throw AppError(QStringLiteral("Изображение «%1» слишком велико: %2 × %3 точек. Вставляются изображения не больше "
                                      "100 мегапикселей; уменьшите его и вставьте снова.")
                           .arg(name).arg(header.size.width()).arg(header.size.height()));
    // The image is decoded upright at Image1's current size and handed back, so the view need not
    // decode it again. A null result means decoding failed even though the header passed.
    decoded = PictureFile::readUpright(bytes, Image1->size());
    if (decoded.isNull()) throw AppError(refused);
    return bytes;
}

void TFInsEditDopDoc::SpeedButton4Click()
{
    const QString program = DMDomlar->programFolder();
    const QString pict = QDir(program).filePath(QStringLiteral("Pict"));
    // The file dialog opens in the program's Pict folder when there is one, and otherwise in the
    // program folder.
    const QString path = dialogs().openFile(QStringLiteral("Вставить фотографию"), QFileInfo(pict).isDir() ? pict : program,
                                            QStringLiteral("jpg(*.jpg)|*.jpg"));
    if (path.isEmpty()) return;
    QImage decoded;
    const QByteArray bytes = readJpeg(path, decoded);
    // Files over LargePicture bytes ask first, because the bytes go into the database whole. A
    // refusal leaves the row and the view unchanged.
    if (bytes.size() > LargePicture
        && !dialogs().confirm(QStringLiteral("Файл «%1» занимает %2: база данных вырастет на столько же. Вставить его?")
                                  .arg(QFileInfo(path).fileName(), megabytes(bytes.size()))))
        return;
    const QString type = QFileInfo(path).suffix();
    Table &docs = documents();
    // The fields are written only while the table holds a pending insert or edit. Otherwise only
    // the view and the remembered type change.
    if (docs.state() == Dataset::State::Insert || docs.state() == Dataset::State::Edit) {
        docs.fieldByName(QStringLiteral("TypeDopDoc")).setString(type);
        docs.fieldByName(QStringLiteral("DataDopDoc")).setValue(bytes);
    }
    TecTypeDopDoc = type;
    Image1->setPicture(bytes, decoded);
}

void TFInsEditDopDoc::SpeedButton1Click()
{
    if (Image1->picture().isEmpty()) {
        dialogs().information(QStringLiteral("У документа нет изображения для печати."));
        return;
    }
    FReport->PrintPicture(Image1->picture());
}

void TFInsEditDopDoc::SpeedButton2Click()
{
    if (Image1->picture().isEmpty()) {
        dialogs().information(QStringLiteral("У документа нет изображения, открывать нечего."));
        return;
    }
    // Each open overwrites the same file in the data folder: a type of "jpg" gives tmppict.jpg,
    // which the system opens with the program tied to that extension.
    const QString path = QDir(DMDomlar->dataFolder()).filePath(QStringLiteral("tmppict.") + TecTypeDopDoc);
    QFile file(path);
    // Checking flush as well catches a failure in handing the buffered bytes to the system before
    // another program is asked to open the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Image1->picture()) != Image1->picture().size()
        || !file.flush())
        throw AppError(QStringLiteral("Не удалось записать файл «%1» для сопряженной программы: %2. Проверьте, что в папку "
                                      "данных можно записывать.").arg(QDir::toNativeSeparators(path), file.errorString()));
    file.close();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        dialogs().warning(QStringLiteral("Не удалось открыть файл «%1»: для файлов этого типа не назначена программа.")
                              .arg(QDir::toNativeSeparators(path)));
}

void TFInsEditDopDoc::FormCloseQuery()
{
    const int answer = dialogs().message(Dialogs::Kind::Confirmation, QStringLiteral("Сохранить?"),
                                         Dialogs::Buttons::YesNoCancel);
    // Cancel keeps the dialog open. Yes and No end it with that answer, which runDialog in the tab
    // turns into storing or dropping the row.
    if (answer == Dialogs::Yes || answer == Dialogs::No) done(answer);
}

void TFInsEditDopDoc::closeEvent(QCloseEvent *event)
{
    // The close is ignored here; FormCloseQuery ends the dialog itself through done when the
    // answer allows it.
    event->ignore();
    reportErrors([this] { FormCloseQuery(); });
}

void TFInsEditDopDoc::reject()
{
    // Escape reaches reject as well, so it asks the same question instead of dropping the changes
    // at once.
    reportErrors([this] { FormCloseQuery(); });
}
