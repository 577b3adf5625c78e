/*
 * Edits report texts in place on the design page. A flowing text is edited through a caret and a
 * selection laid over the lines the layout engine prepared. A text box is edited through a line
 * edit placed over its box. linesOf rebuilds those lines in sheet millimetres from the view's
 * prepared band, and caretRect, placeAt and paint convert between flow positions and sheet points
 * through them. Each change edits a copy of the object's FlowText with the FlowEditing functions
 * and hands the copy to the document through commit. stop ends either kind of editing, and it also
 * runs whenever the document's structure changes.
 */
#include "report/ui/TextEditor.h"
#include "report/FontResolver.h"
#include "report/HtmlParagraphs.h"
#include "report/ui/DesignView.h"
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

using namespace FlowEditing;

namespace {

// A line of the flowing text as the engine laid it out, in sheet millimetres.
struct Piece {
    // Offset of the piece's first character within its line's text: the text item's arena offset
    // minus the line's.
    int from;          // in the line's text
    QString text;
    QFont font;
    // Left edge in sheet millimetres, with TextPadding already added.
    double x;          // where its text starts
};
struct Line {
    int paragraph;
    // Built up in linesOf from the lengths of the earlier lines of the same paragraph.
    int start;         // its first character in the paragraph
    QString text;
    // Sheet millimetres, with the band's top already added to y.
    QRectF rect;
    // Kept in flowPieces order; xIn stops at the first piece that starts past the offset, so it
    // relies on that order.
    std::vector<Piece> pieces;
};

// Reads only the band's first prepared page and returns nothing when the band has no pages.
// Prepared coordinates are hundredths of a millimetre, which is why every coordinate is divided by
// 100.
std::vector<Line> linesOf(const DesignView &view, const ReportDocument &document, ObjectRef ref)
{
    std::vector<Line> out;
    const PreparedReport &prepared = view.preparedBand(ref.band);
    if (prepared.pages.empty()) return out;
    const PreparedPage &page = prepared.pages[0];
    const auto &objects = document.report().bands[ref.band].objects;
    // Flow lines name their text by serial, which is the count of FlowText objects before this one
    // in the band. For example, in a band holding TextBox, FlowText, TextBox, FlowText, the second
    // FlowText gets serial 1.
    const quint32 serial = quint32(std::count_if(objects.begin(), objects.begin() + ref.index,
                                                 [](const ReportObject &o) { return std::holds_alternative<FlowText>(o); }));
    const double top = view.bandTop(ref.band);
    // Maps each flow line's index to its index in out, or to -1 for lines of other flows, so the
    // second pass can route pieces to their lines.
    std::vector<int> lineOf(page.flowLines.size(), -1);
    for (size_t i = 0; i < page.flowLines.size(); ++i) {
        const FlowLine &l = page.flowLines[i];
        if (l.flow != serial) continue;
        Line line;
        line.paragraph = int(l.paragraph);
        // A line whose paragraph matches the last line pushed continues it. For example, lines of
        // 12 and 9 characters in one paragraph start at 0 and 12. This holds only while a flow's
        // lines arrive in reading order.
        line.start = !out.empty() && out.back().paragraph == line.paragraph ? out.back().start + int(out.back().text.size()) : 0;
        line.text = page.arena.mid(l.offset, l.length);
        line.rect = QRectF(l.x / 100.0, top + l.y / 100.0, l.w / 100.0, l.h / 100.0);
        lineOf[i] = int(out.size());
        out.push_back(std::move(line));
    }
    for (const FlowPiece &p : page.flowPieces) {
        // Pieces that belong to other flows' lines are skipped.
        if (lineOf[p.line] < 0) continue;
        const TextItem &t = page.texts[p.text];
        const FlowLine &l = page.flowLines[p.line];
        out[lineOf[p.line]].pieces.push_back({int(t.offset - l.offset), page.text(t), prepared.styles[t.style].font(),
                                              (t.x + TextPadding) / 100.0});
    }
    return out;
}

// Measures the text of the last piece that starts at or before the offset, up to that offset. An
// offset past that piece's end is clamped to the piece's length. With pieces starting at 0 and 5,
// offset 7 measures two characters of the second piece from its x. An offset before the first
// piece, or a line with no pieces, gives the line's left edge.
double xIn(const Line &line, int offset)   // offset in the line's text
{
    double x = line.rect.left();
    for (const Piece &p : line.pieces) {
        if (offset < p.from) break;
        const int k = std::min(offset - p.from, int(p.text.size()));
        // The font advance is divided by 100, the same as the prepared coordinates.
        x = p.x + QFontMetricsF(p.font).horizontalAdvance(p.text.left(k)) / 100.0;
    }
    return x;
}

// The list `[` opens: the expressions, filtered by what is typed after it.
class VariableChooser : public QWidget {
public:
    // As a Qt::Popup it closes when the user clicks outside it, and WA_DeleteOnClose deletes it
    // once closed. The done callback runs at most once, with either a chosen expression or the raw
    // typed text.
    VariableChooser(QWidget *parent, const QStringList &expressions, std::function<void(const QString &, bool)> done)
        : QWidget(parent, Qt::Popup), m_expressions(expressions), m_done(std::move(done))
    {
        setObjectName(QStringLiteral("VariableChooser"));
        setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        m_filter = new QLineEdit(this);
        m_filter->setObjectName(QStringLiteral("VariableFilter"));
        m_filter->setPlaceholderText(QStringLiteral("Имя переменной"));
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("VariableChoices"));
        layout->addWidget(m_filter);
        layout->addWidget(m_list);
        resize(320, 260);
        // textEdited fires only for the user's edits, so the list is refiltered on each keystroke.
        QObject::connect(m_filter, &QLineEdit::textEdited, this, [this] { filter(); });
        QObject::connect(m_filter, &QLineEdit::returnPressed, this, [this] { choose(); });
        QObject::connect(m_list, &QListWidget::itemActivated, this, [this] { choose(); });
        // Up and Down are forwarded to the list, so the user can move through the matches while
        // the focus stays in the filter.
        m_filter->installEventFilter(this);
        // An empty filter is contained in every string, so the list opens with all expressions
        // shown.
        filter();
    }
    void filter()
    {
        m_list->clear();
        for (const QString &e : m_expressions)
            if (e.contains(m_filter->text(), Qt::CaseInsensitive)) m_list->addItem(e);
        // Makes the first match current, so Return picks it. When nothing matches there is no
        // current item, and choose falls back to the typed text.
        m_list->setCurrentRow(0);
    }
    void choose()
    {
        if (QListWidgetItem *item = m_list->currentItem()) finish(item->text(), true);
        else finish(m_filter->text(), false);
    }
    void finish(const QString &text, bool chosen)
    {
        // The callback is cleared before it is called, so the closeEvent that close() triggers
        // finds m_done empty and does not report a second time.
        if (m_done) std::exchange(m_done, nullptr)(text, chosen);
        close();
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) {
                QApplication::sendEvent(m_list, e);
                return true;
            }
        }
        return QWidget::eventFilter(o, e);
    }
    void closeEvent(QCloseEvent *e) override
    {
        // This covers every close that does not go through choose, such as Escape or a click
        // outside. After a choice it does nothing, because m_done is already empty.
        finish(m_filter->text(), false);   // what was typed after `[` stays as text
        QWidget::closeEvent(e);
    }

private:
    QStringList m_expressions;
    std::function<void(const QString &, bool)> m_done;
    QLineEdit *m_filter;
    QListWidget *m_list;
};

} // namespace

TextEditor::TextEditor(ReportDocument &document, DesignView &view) : QObject(&view), m_document(document), m_view(view)
{
    // A structure change can leave m_ref pointing at a different object or at none, so editing
    // stops.
    connect(&m_document, &ReportDocument::structureChanged, this, &TextEditor::stop);
}

void TextEditor::showCursor()
{
    m_view.update();
    emit cursorChanged();
}

// Returns a copy that callers edit and then commit. std::get throws unless m_ref holds a FlowText,
// so this is only called while flow editing is active.
FlowText TextEditor::flow() const { return std::get<FlowText>(m_document.object(m_ref)); }

void TextEditor::start(ObjectRef ref, QPointF sheetMm)
{
    // Ends any earlier editing first, which also saves a text box edit that is still open.
    stop();
    const ReportObject &object = m_document.object(ref);
    if (std::holds_alternative<TextBox>(object)) {
        startBoxEdit(ref);
        return;
    }
    // Objects that are neither boxes nor flowing texts leave the editor inactive.
    if (!std::holds_alternative<FlowText>(object)) return;
    m_ref = ref;
    m_active = true;
    // Caret and anchor start at the same place, so there is no selection.
    m_caret = m_anchor = placeAt(sheetMm);
    m_view.setFocus();
    showCursor();
}

void TextEditor::stop()
{
    // Runs before the m_active check because box editing never sets m_active. finished is emitted
    // only when flow editing ends.
    finishBoxEdit();
    if (!m_active) return;
    m_active = false;
    showCursor();
    emit finished();
}

void TextEditor::setCursor(FlowPos caret, FlowPos anchor)
{
    m_caret = caret;
    m_anchor = anchor;
    showCursor();
}

std::pair<int, int> TextEditor::paragraphRange() const
{
    // The paragraph indices in ascending order, whichever end the caret is at.
    return {std::min(m_caret.paragraph, m_anchor.paragraph), std::max(m_caret.paragraph, m_anchor.paragraph)};
}

void TextEditor::commit(const FlowText &changed, FlowPos caret, const QString &what)
{
    // Collapses the selection to the new caret.
    m_caret = m_anchor = caret;
    // Only typing steps pass MergeTyping, so successive keystrokes can merge into one command;
    // every other change passes -1.
    m_document.changeObject(m_ref, changed, what, what == QStringLiteral("Ввод текста") ? ReportDocument::MergeTyping : -1);
    showCursor();
}

void TextEditor::type(const QString &text)
{
    if (!m_active) return;
    FlowText f = flow();
    // Typing over a selection replaces it.
    const FlowPos at = takeSelection(f);
    commit(f, insertText(f, at, text), QStringLiteral("Ввод текста"));
}

FlowPos TextEditor::takeSelection(FlowText &f) const
{
    if (m_anchor == m_caret) return m_caret;
    // The returned place is the earlier end of the selection, moved out of any variable bracket.
    // It is computed on the text as it stood before the removal.
    const FlowPos at = outsideBracket(f, std::min(m_anchor, m_caret), false);
    remove(f, m_anchor, m_caret);
    return at;
}

void TextEditor::insertVariable(const QString &expression)
{
    if (!m_active) return;
    FlowText f = flow();
    const FlowPos at = takeSelection(f);
    commit(f, FlowEditing::insertVariable(f, at, expression), QStringLiteral("Вставка переменной"));
}

void TextEditor::toggleLook(Look look)
{
    if (!m_active || m_caret == m_anchor) return;
    FlowText f = flow();
    // Switches the look on unless hasLook reports it for the whole selection, in which case it
    // switches it off.
    const bool on = !hasLook(f, m_anchor, m_caret, look);
    setLook(f, m_anchor, m_caret, look, on);
    const FlowPos caret = m_caret, anchor = m_anchor;
    commit(f, caret, QStringLiteral("Начертание"));
    // commit collapsed the anchor onto the caret; restoring it keeps the same words selected for
    // the next toggle.
    m_anchor = anchor;   // the words stay selected
}

void TextEditor::paste(const QMimeData &data)
{
    if (!m_active) return;
    FlowText f = flow();
    // Any selection is removed first, so the pasted paragraphs replace it.
    const FlowPos at = takeSelection(f);
    // A word processor's copy keeps its looks and paragraphs; any other text comes as it is.
    auto pasted = data.hasHtml() ? paragraphsFromHtml(data.html()) : paragraphsFromPlainText(data.text());
    commit(f, insertParagraphs(f, at, std::move(pasted)), QStringLiteral("Вставка"));
}

QString TextEditor::selectedText() const
{
    if (!m_active || m_anchor == m_caret) return {};
    const FlowText f = flow();
    // The start is moved out of a bracket with false and the end with true, the same sides that
    // Left and Right use in moved, so both ends stand outside variable brackets.
    const FlowPos from = outsideBracket(f, std::min(m_anchor, m_caret), false);
    const FlowPos to = outsideBracket(f, std::max(m_anchor, m_caret), true);
    QStringList lines;
    // Takes a slice of each touched paragraph. For example, from {0,3} to {1,2} over the
    // paragraphs "Hello" and "World" gives "lo\nWo".
    for (int i = from.paragraph; i <= to.paragraph && i < int(f.paragraphs.size()); ++i) {
        const QString text = paragraphText(f.paragraphs[i]);
        const int start = i == from.paragraph ? from.offset : 0;
        lines << text.mid(start, (i == to.paragraph ? to.offset : int(text.size())) - start);
    }
    return lines.join(QLatin1Char('\n'));
}

std::vector<FlowParagraph> TextEditor::selectedParagraphs() const
{
    if (!m_active || m_anchor == m_caret) return {};
    FlowText f = flow();
    const FlowPos from = outsideBracket(f, std::min(m_anchor, m_caret), false);
    const FlowPos to = outsideBracket(f, std::max(m_anchor, m_caret), true);
    // The tail is cut first, so removing it cannot shift the from position. {} is the start of the
    // text.
    remove(f, to, endOf(f));
    remove(f, {}, from);
    return f.paragraphs;
}

void TextEditor::removeSelection()
{
    if (!m_active || m_anchor == m_caret) return;
    FlowText f = flow();
    const FlowPos at = takeSelection(f);
    commit(f, at, QStringLiteral("Удаление текста"));
}

QRectF TextEditor::caretRect(FlowPos at) const
{
    // Stops at the first line of the paragraph whose span extends past the offset. An offset at
    // the paragraph's end therefore lands on its last line. An offset exactly at a wrap point
    // lands on the next line: with lines starting at 0 and 12, offset 12 lands on the second line.
    const std::vector<Line> lines = linesOf(m_view, m_document, m_ref);
    const Line *found = nullptr;
    for (const Line &l : lines) {
        if (l.paragraph != at.paragraph) continue;
        found = &l;
        if (at.offset < l.start + int(l.text.size())) break;
    }
    if (!found) {   // a paragraph without lines: below the one before
        const QRectF box = m_view.objectRect(m_ref);
        double y = box.top();
        for (const Line &l : lines)
            if (l.paragraph < at.paragraph) y = l.rect.bottom();
        // A zero-width caret 4 mm tall, placed at the box's left edge.
        return QRectF(box.left(), y, 0, 4);
    }
    return QRectF(xIn(*found, at.offset - found->start), found->rect.top(), 0, found->rect.height());
}

FlowPos TextEditor::placeAt(QPointF sheet) const
{
    const std::vector<Line> lines = linesOf(m_view, m_document, m_ref);
    if (lines.empty()) return {};
    const Line *best = &lines.front();
    for (const Line &l : lines)
        if (sheet.y() >= l.rect.top()) best = &l;
    int offset = 0;
    double distance = 1e9;
    // A wrapped line's trailing space is left out. Otherwise a click past the line's end would
    // give the offset that caretRect shows at the next line's start.
    const int length = int(best->text.size()) - (best->text.endsWith(QLatin1Char(' ')) && &lines.back() != best ? 1 : 0);
    for (int k = 0; k <= length; ++k)
        if (const double d = std::abs(xIn(*best, k) - sheet.x()); d < distance) {
            distance = d;
            offset = k;
        }
    const FlowPos at{best->paragraph, best->start + offset};
    // Which side of a variable the caret takes depends on whether the click fell to the right of
    // the chosen offset.
    return outsideBracket(flow(), at, sheet.x() > xIn(*best, offset));
}

FlowPos TextEditor::moved(FlowPos at, int key) const
{
    const FlowText f = flow();
    if (f.paragraphs.empty()) return {};
    const int length = paragraphLength(f.paragraphs[at.paragraph]);
    switch (key) {
    case Qt::Key_Left:
        if (at.offset > 0) return outsideBracket(f, {at.paragraph, at.offset - 1}, false);
        // Left at a paragraph's start moves to the end of the paragraph before. At the very start
        // of the text the position stays the same.
        return at.paragraph > 0 ? FlowPos{at.paragraph - 1, paragraphLength(f.paragraphs[at.paragraph - 1])} : at;
    case Qt::Key_Right:
        if (at.offset < length) return outsideBracket(f, {at.paragraph, at.offset + 1}, true);
        // Right at a paragraph's end moves to the start of the next paragraph. At the end of the
        // text the position stays the same.
        return at.paragraph + 1 < int(f.paragraphs.size()) ? FlowPos{at.paragraph + 1, 0} : at;
    // Home and End work on the whole paragraph, not on the visual line.
    case Qt::Key_Home: return {at.paragraph, 0};
    case Qt::Key_End: return {at.paragraph, length};
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const QRectF r = caretRect(at);
        // Probes 0.5 mm above or below the caret's box and lets placeAt find the line there,
        // keeping the caret's x.
        return placeAt(QPointF(r.left(), key == Qt::Key_Up ? r.top() - 0.5 : r.bottom() + 0.5));
    }
    }
    return at;
}

bool TextEditor::keyPress(QKeyEvent *e)
{
    // Returning false leaves the key to the view.
    if (!m_active) return false;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Escape: stop(); return true;
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Home: case Qt::Key_End:
        m_caret = moved(m_caret, e->key());
        // With Shift held the anchor stays put, so the move extends the selection.
        if (!shift) m_anchor = m_caret;
        showCursor();
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
        FlowText f = flow();
        FlowPos from = m_anchor, to = m_caret;
        // With no selection, Backspace takes one step left as the start and Delete takes one step
        // right as the end. Because moved steps over a whole variable, a variable is deleted in
        // one key press.
        if (from == to) (e->key() == Qt::Key_Backspace ? from : to) = moved(m_caret, e->key() == Qt::Key_Backspace ? Qt::Key_Left : Qt::Key_Right);
        if (to < from) std::swap(from, to);
        // At the start or end of the text the step does not move, so there is nothing to delete.
        if (from == to) return true;
        const FlowPos start = outsideBracket(f, from, false);
        remove(f, from, to);
        commit(f, start, QStringLiteral("Удаление текста"));
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: type(QStringLiteral("\n")); return true;
    }
    // Selects everything: the anchor goes to the text's start and the caret to its end.
    if (e->matches(QKeySequence::SelectAll)) {
        m_anchor = {};
        m_caret = endOf(flow());
        showCursor();
        return true;
    }
    const QString text = e->text();
    // Control combinations and non-printable keys are left to the view, so window shortcuts still
    // work while typing.
    if (text.isEmpty() || !text.at(0).isPrint() || (e->modifiers() & Qt::ControlModifier)) return false;
    // `[` opens the variable chooser instead of typing the character.
    if (text == QStringLiteral("[")) chooseVariable();
    else type(text);
    return true;
}

bool TextEditor::mousePress(QPointF sheet, bool extend)
{
    if (!m_active) return false;
    // A click outside the object's box, widened by 1 mm on each side, ends editing and returns
    // false so the view can handle the click.
    if (!m_view.objectRect(m_ref).adjusted(-1, -1, 1, 1).contains(sheet)) {
        stop();
        return false;
    }
    m_caret = placeAt(sheet);
    // An extending click, such as a Shift-click, keeps the anchor.
    if (!extend) m_anchor = m_caret;
    showCursor();
    return true;
}

bool TextEditor::mouseMove(QPointF sheet)
{
    if (!m_active) return false;
    // Dragging moves only the caret, so the selection spans from the press to here.
    m_caret = placeAt(sheet);
    showCursor();
    return true;
}

void TextEditor::paint(QPainter &p) const
{
    if (!m_active) return;
    const double px = m_view.pxPerMm();
    const auto toPx = [&](QPointF mm) { return m_view.toPixels(mm); };
    FlowPos from = m_anchor, to = m_caret;
    if (to < from) std::swap(from, to);
    if (from != to)
        for (const Line &l : linesOf(m_view, m_document, m_ref)) {
            const int end = l.start + int(l.text.size());
            if (l.paragraph < from.paragraph || l.paragraph > to.paragraph) continue;
            // The selection's columns are clipped to this line's span, in paragraph offsets.
            const int a = l.paragraph == from.paragraph ? std::max(from.offset, l.start) : l.start;
            const int b = l.paragraph == to.paragraph ? std::min(to.offset, end) : end;
            // Empty spans are skipped, except at the end of a line whose paragraph ends before the
            // selection does.
            if (a >= b && !(l.paragraph < to.paragraph && a == end)) continue;
            // Lines in paragraphs before the selection's last one get 1 mm extra at their end, so
            // an empty paragraph inside the selection still shows a mark.
            const QRectF mm(QPointF(xIn(l, a - l.start), l.rect.top()), QPointF(xIn(l, b - l.start) + (b == end && l.paragraph < to.paragraph ? 1 : 0), l.rect.bottom()));
            p.fillRect(QRectF(toPx(mm.topLeft()), toPx(mm.bottomRight())), QColor(0x1e, 0x6f, 0xe0, 70));
        }
    const QRectF c = caretRect(m_caret);
    // The caret is a quarter millimetre wide, but never thinner than one pixel.
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), std::max(1.0, px * 0.25)));
    p.drawLine(toPx(c.topLeft()), toPx(c.bottomLeft()));
    p.setPen(QPen(QColor(0x1e, 0x6f, 0xe0), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // A dashed frame marks the object being edited.
    const QRectF box = m_view.objectRect(m_ref);
    p.drawRect(QRectF(toPx(box.topLeft()), toPx(box.bottomRight())));
}

void TextEditor::chooseVariable()
{
    const QRectF c = caretRect(m_caret);
    // The chooser may close after editing has ended, so the callback ignores the result in that
    // case. A choice inserts a variable; otherwise `[` and the filter's text are typed, so nothing
    // typed is lost.
    auto *chooser = new VariableChooser(&m_view, m_expressions, [this](const QString &text, bool chosen) {
        if (!m_active) return;
        if (chosen) insertVariable(text);
        else type(QLatin1Char('[') + text);
    });
    // Opens the chooser just below the caret.
    chooser->move(m_view.mapToGlobal(m_view.toPixels(c.bottomLeft()).toPoint()));
    chooser->show();
    chooser->findChild<QLineEdit *>()->setFocus();
}

// Box editing leaves m_active false. The box is found again later through m_boxName.
void TextEditor::startBoxEdit(ObjectRef ref)
{
    const TextBox &box = std::get<TextBox>(m_document.object(ref));
    m_ref = ref;
    m_boxName = box.name;
    m_boxEdit = new QLineEdit(box.text, &m_view);
    m_boxEdit->setObjectName(QStringLiteral("TextBoxEdit"));
    const QRectF r = m_view.objectRect(ref);
    // An empty family or a size of zero or less falls back to the page's font. The size is
    // converted from points to millimetres and then to pixels: 10 pt at 4 px/mm is 10 × 25.4 / 72
    // × 4 ≈ 14 px. It is never smaller than 6 px.
    QFont font(FontResolver::family(box.family.isEmpty() ? m_document.report().page.font : box.family));   // as printed
    font.setPixelSize(std::max(6, int((box.size > 0 ? box.size : m_document.report().page.fontSize) * 25.4 / 72 * m_view.pxPerMm())));
    font.setBold(box.bold);
    font.setItalic(box.italic);
    font.setUnderline(box.underline);
    m_boxEdit->setFont(font);
    m_boxEdit->setFrame(false);
    m_boxEdit->setGeometry(QRectF(m_view.toPixels(r.topLeft()), m_view.toPixels(r.bottomRight())).toRect().adjusted(-2, -2, 2, 2));
    // Keeps a full line of text visible even over a box that is lower than the font.
    m_boxEdit->setMinimumHeight(m_boxEdit->fontMetrics().height() + 4);
    // The text is saved once the edit reports it is finished.
    connect(m_boxEdit, &QLineEdit::editingFinished, this, &TextEditor::finishBoxEdit);
    m_boxEdit->installEventFilter(this);
    m_boxEdit->show();
    m_boxEdit->setFocus();
}

const TextBox *TextEditor::editedBox() const
{
    const auto &bands = m_document.report().bands;
    // While the edit was open the document may have changed, so the reference is checked to be in
    // range and the object to be a TextBox with the same name. Otherwise this returns null and the
    // edit changes nothing.
    if (m_ref.band >= int(bands.size()) || m_ref.index >= int(bands[m_ref.band].objects.size())) return nullptr;
    const auto *box = std::get_if<TextBox>(&m_document.object(m_ref));
    return box && box->name == m_boxName ? box : nullptr;
}

void TextEditor::finishBoxEdit()
{
    if (!m_boxEdit) return;
    // The member is cleared first, so a second call (the editingFinished that the focus change
    // below can fire) returns at once.
    QLineEdit *edit = std::exchange(m_boxEdit, nullptr);
    // The page takes the focus before the edit hides: a hidden edit's focus would pass
    // along the chain, and the scroll area would scroll to whatever took it.
    m_view.setFocus();
    edit->hide();
    // Deleted later, because this may run inside the edit's own signal.
    edit->deleteLater();
    // An unchanged text adds no command.
    if (const TextBox *box = editedBox(); box && box->text != edit->text()) {
        TextBox changed = *box;
        changed.text = edit->text();
        m_document.changeObject(m_ref, changed, QStringLiteral("Ввод текста"));
    }
}

// Ctrl+B/I/U are the window's looks even where an edit has keys of its own for them
// (Ctrl+U deletes the line in an X11 edit).
bool TextEditor::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_boxEdit && e->type() == QEvent::ShortcutOverride) {
        const auto *k = static_cast<QKeyEvent *>(e);
        if (k->matches(QKeySequence::Bold) || k->matches(QKeySequence::Italic) || k->matches(QKeySequence::Underline))
            return true;   // not taken: the shortcut goes to the window
    }
    return QObject::eventFilter(watched, e);
}

void TextEditor::toggleBoxLook(Look look)
{
    if (!m_boxEdit) return;
    // The selection is read before finishBoxEdit, which removes the edit.
    const int start = m_boxEdit->selectionStart(), length = m_boxEdit->selectionLength();
    // part is true only when some, but not all, of the text is selected.
    const bool part = length > 0 && length < m_boxEdit->text().size();
    const ObjectRef ref = m_ref;
    finishBoxEdit();   // what was typed is a step of its own
    const TextBox *box = editedBox();
    if (!box) return;
    // With no flow returned, the box keeps its kind and the look applies to the whole box.
    std::optional<FlowText> flow = part ? flowFromTextBox(*box, m_document.report().page) : std::nullopt;
    if (flow) {
        // placeInLines turns the edit's character offsets into paragraph positions in the new
        // flowing text.
        const FlowPos from = placeInLines(box->text, start), to = placeInLines(box->text, start + length);
        setLook(*flow, from, to, look, !hasLook(*flow, from, to, look));
        // The box is replaced by the flowing text, and flow editing continues directly on the same
        // words, selected, without going through start.
        m_document.changeObject(ref, *flow, QStringLiteral("Начертание"));
        m_active = true;
        m_anchor = from;
        m_caret = to;
        m_view.setFocus();
        showCursor();
        return;
    }
    TextBox changed = *box;
    // flag refers to the member of the copy that matches the look.
    bool &flag = look == Look::Bold ? changed.bold : look == Look::Italic ? changed.italic : changed.underline;
    flag = !flag;
    m_document.changeObject(ref, changed, QStringLiteral("Начертание"));
    if (part)
        emit notice(QStringLiteral("У текста с рамкой, заливкой или форматом начертание меняется только у всего текста."));
    // The edit is reopened on the changed box, with its selection or cursor restored.
    startBoxEdit(ref);
    if (length > 0) m_boxEdit->setSelection(start, length);
    else m_boxEdit->setCursorPosition(start);
}
