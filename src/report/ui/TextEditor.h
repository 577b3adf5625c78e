#pragma once
#include "report/FlowEditing.h"
#include "report/ReportDocument.h"
#include <QObject>
#include <QPointF>
#include <QStringList>

class DesignView;
class QKeyEvent;
class QLineEdit;
class QMimeData;
class QPainter;

// Typing into a text where it stands on the design page. A flowing text is
// edited over its printed layout (the engine's own lines): a caret and a
// selection, Ctrl+B/I/U on the selected words, variables as chips that typing
// cannot break, `[` choosing a variable from a filtered list. A text box is
// typed into an edit over its box; a look set on part of its words makes it a
// flowing text, edited on from there. Every edit is a command; nothing typed is
// lost when editing ends.
class TextEditor : public QObject {
    Q_OBJECT
public:
    TextEditor(ReportDocument &document, DesignView &view);

    bool active() const { return m_active; }
    // A text box is being typed into.
    bool boxEditing() const { return m_boxEdit != nullptr; }
    ObjectRef object() const { return m_ref; }
    FlowPos caret() const { return m_caret; }
    FlowPos anchor() const { return m_anchor; }
    void setCursor(FlowPos caret, FlowPos anchor);
    // The expressions `[` offers.
    void setExpressions(QStringList expressions) { m_expressions = std::move(expressions); }

    // Starts typing into the object, the caret nearest the place (sheet millimetres).
    void start(ObjectRef ref, QPointF sheetMm);
    void stop();

    void type(const QString &text);
    void insertVariable(const QString &expression);
    void toggleLook(FlowEditing::Look look);
    // The look on the words selected in the text box being typed into: on part of
    // them it makes the box a flowing text (when it can print as one), else it is the whole box's.
    void toggleBoxLook(FlowEditing::Look look);
    void paste(const QMimeData &data);
    // The selected words as plain text (paragraphs on lines of their own).
    QString selectedText() const;
    // The selected words as paragraphs with their looks.
    std::vector<FlowParagraph> selectedParagraphs() const;
    void removeSelection();
    // The paragraphs the selection touches.
    std::pair<int, int> paragraphRange() const;

    // The view hands these over while editing; true when taken.
    bool keyPress(QKeyEvent *e);
    bool mousePress(QPointF sheetMm, bool extend);
    bool mouseMove(QPointF sheetMm);
    void paint(QPainter &p) const;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

signals:
    void finished();
    // The caret or the selected words changed (or editing began or ended).
    void cursorChanged();
    // Something the user should know about an edit (for the status line).
    void notice(const QString &text);

private:
    FlowText flow() const;
    void showCursor();
    // Removes the selected text; returns where it began.
    FlowPos takeSelection(FlowText &f) const;
    void commit(const FlowText &changed, FlowPos caret, const QString &what);
    // The caret's box on the sheet, from the prepared lines.
    QRectF caretRect(FlowPos at) const;
    FlowPos placeAt(QPointF sheetMm) const;
    FlowPos moved(FlowPos at, int key) const;
    void chooseVariable();
    void startBoxEdit(ObjectRef ref);
    void finishBoxEdit();
    // The box typed into, while it is still the one the edit was opened on.
    const TextBox *editedBox() const;

    ReportDocument &m_document;
    DesignView &m_view;
    bool m_active = false;
    ObjectRef m_ref;
    FlowPos m_caret, m_anchor;
    QStringList m_expressions;
    QLineEdit *m_boxEdit = nullptr;
    QString m_boxName;   // the box typed into, found again by its name
};
