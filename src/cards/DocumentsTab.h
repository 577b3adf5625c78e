#pragma once
#include <QWidget>

class DBGrid;
class QToolButton;
class RequestCard;
class Table;

// The tab "Доп. документы" of both cards: the documents of the request on the
// card (DopDocSale or DopDocSpros), added, changed and deleted at once through
// the dialog "Дополнительный документ", and all their pictures printed together.
// The list follows the register's current request; a new request hides it.
class DocumentsTab : public QWidget {
    Q_OBJECT
public:
    // kind: 1 for the sale card, 2 for the demand card (as the dialog counts them).
    DocumentsTab(RequestCard *card, int kind);

    // The data module's document list (made after the cards).
    void bindSource();
    void setListVisible(bool visible);

    void BitBtn24Click();   // "Добавить"
    void BitBtn25Click();   // "Изменить", and a double click on the list
    void BitBtn26Click();   // "Удалить"
    void BitBtn27Click();   // "Печать всех изображений"

    QToolButton *BitBtn24, *BitBtn25, *BitBtn26, *BitBtn27;
    DBGrid *DBGridEh2;

private:
    QWidget *buildToolbar();
    Table &documents() const;
    // The list when it holds documents of the request on the card; nullptr otherwise.
    Table *ownDocuments() const;
    void updateButtons();
    // Shows the dialog over a row being added or changed: on 6 the row gets the
    // dialog's name and date and is stored; otherwise it is dropped.
    void runDialog(Table &docs);

    RequestCard *m_card;
    int m_kind;
};
