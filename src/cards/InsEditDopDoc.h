#pragma once
#include <QDialog>

class DateEdit;
class PictureView;
class QLineEdit;
class QStatusBar;
class QToolButton;
class Table;

// "Дополнительный документ": the name, date and picture of one document of an
// offer or a demand, for both cards. The card starts a row of its documents and
// shows the dialog; a picture loaded meanwhile goes into that row at once and is
// stored only when the card stores the row (the dialog returned 6). The dialog
// ends through its closing question: 6 to store, 7 to discard.
class TFInsEditDopDoc : public QDialog {
    Q_OBJECT
public:
    explicit TFInsEditDopDoc(QWidget *parent = nullptr);

    enum Kind { Sale = 1, Demand = 2 };
    // Whose documents are entered: 1 the sale card's (DopDocSale), 2 the demand card's (DopDocSpros).
    int OwnerKind = Sale;
    // The type the picture is written out under for the associated program; kept for the whole run.
    QString TecTypeDopDoc;

    QLineEdit *Edit1;
    DateEdit *DateEdit1;
    PictureView *Image1;
    PictureView *Image2;   // hidden: the placeholder shown for a new document
    QToolButton *SpeedButton4, *SpeedButton1, *SpeedButton2;
    QStatusBar *StatusBar1;

    // A new document: the placeholder picture; the name and date stay as they were.
    void startNew(int kind, const QString &title);
    // A stored document, the current row of `documents`.
    void startChange(int kind, Table &documents);

    void SpeedButton4Click();   // "Вставить фотографию"
    void SpeedButton1Click();   // "Печать изображения"
    void SpeedButton2Click();   // "Сопряженная программа"

    // Pictures larger than this are stored only when the user agrees.
    static constexpr qint64 LargePicture = 20 * 1024 * 1024;
    // Pictures with more points than this are refused: decoding them would take gigabytes.
    static constexpr qint64 MostPoints = 100'000'000;

public slots:
    void reject() override;   // Esc closes through the closing question too

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildPictureFrame();
    void FormCloseQuery();
    Table &documents() const;
    // The bytes of a chosen file when it is a JPEG that can be stored; throws AppError otherwise.
    QByteArray readJpeg(const QString &path, QImage &decoded) const;
};

extern TFInsEditDopDoc *FInsEditDopDoc;
