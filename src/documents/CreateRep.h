#pragma once
#include "documents/TemplateFiles.h"
#include <QDialog>

class DesignerWindow;
class QListWidget;
class QStatusBar;

// "Конструктор документов": the templates of one kind, listed from the kind's
// list file, added, opened and deleted; closing it by any means writes the list
// back. Before a template is opened its variables are rebuilt from the card of
// its kind, the agency and the client, so it offers the current set.
class TFCreateRep : public QDialog {
    Q_OBJECT
public:
    explicit TFCreateRep(QWidget *parent = nullptr);
    ~TFCreateRep() override;

    // The cards whose controls give the variables (they live longer than this window).
    void setCards(const QWidget *sale, const QWidget *purchase);
    // Lists the kind's templates and shows the window modally.
    int Execute(TemplateKind kind);

    void N1Click();   // "Добавить"
    void N2Click();   // "Правка"
    void N3Click();   // "Удалить"

    // The report designer the templates open in (made once, with this window).
    DesignerWindow *designer() const { return m_designer; }

    QListWidget *ListBox1;
    QStatusBar *StatusBar1;

    void done(int result) override;

private:
    QString dataFile(const QString &name) const;
    const QWidget &card() const;
    // Asks for a new name until it is a usable one; empty when the user cancelled.
    QString askName();
    void rebuildVariables(const QString &name);
    void openTemplate(const QString &name);
    void writeList();

    TemplateKind m_kind = TemplateKind::Sale;
    const QWidget *m_saleCard = nullptr, *m_purchaseCard = nullptr;
    DesignerWindow *m_designer = nullptr;
};

extern TFCreateRep *FCreateRep;
