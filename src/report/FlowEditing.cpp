/*
 * Edits flowing texts (paragraphs of styled runs) at places given as a paragraph and a character
 * offset into the joined run texts, so a place stays valid however the runs are cut or joined.
 * Each edit first clamps its places with paragraphAt, moves them out of any [bracket], cuts runs
 * at the edges with splitAt, changes the runs, then calls normalize. normalize drops empty runs,
 * gives each bracket a run of its own and joins neighbours of one look. Paragraph breaks go
 * through splitParagraph, which copies the layout to the new paragraph and moves the unknown items
 * along with the runs after the break. Text boxes and plain text are also turned into paragraphs
 * here.
 */
#include "report/FlowEditing.h"
#include "report/Expression.h"
#include "report/PreparedReport.h"
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace FlowEditing {

namespace {

// Compares everything about a run except its text; when this holds, normalize appends the second
// run's text to the first, keeping the first's look.
bool sameLook(const FlowRun &a, const FlowRun &b)
{
    return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.size == b.size
        && a.fill == b.fill && a.extra == b.extra;
}

// Splits the run holding `offset` so that a run starts there; returns that run's index.
int splitAt(FlowParagraph &p, int offset)
{
    // An offset on a boundary returns the run already starting there, with no split; an offset
    // past the end returns runs.size(), the place to append. Example: runs "ab","cde" with offset
    // 3 cut "cde" into "c","de" and return 2; offset 2 returns 1.
    int start = 0;
    for (int k = 0; k < int(p.runs.size()); ++k) {
        const int length = int(p.runs[k].text.size());
        if (offset == start) return k;
        if (offset < start + length) {
            FlowRun tail = p.runs[k];
            tail.text = p.runs[k].text.mid(offset - start);
            p.runs[k].text.truncate(offset - start);
            p.runs.insert(p.runs.begin() + k + 1, std::move(tail));
            return k + 1;
        }
        start += length;
    }
    return int(p.runs.size());
}

// Cuts each [bracket] lying inside a longer run out into a run of its own.
void separateBrackets(FlowParagraph &p)
{
    // Each cut puts the remainder at k+1, which the next pass examines, so a run is peeled left to
    // right: "ab[x]cd" becomes "ab", then "[x]" and "cd". A run that is already one variable is
    // left alone; a '[' with no closing bracket leaves the run whole.
    for (size_t k = 0; k < p.runs.size(); ++k) {
        const QString &text = p.runs[k].text;
        if (isVariableRun(p.runs[k])) continue;
        const int open = int(text.indexOf(QLatin1Char('[')));
        const int close = open < 0 ? -1 : closingBracket(text, open);
        if (close < 0) continue;
        const int cut = open > 0 ? open : close + 1;   // the words before it, else the bracket itself
        FlowRun tail = p.runs[k];
        tail.text = text.mid(cut);
        p.runs[k].text.truncate(cut);
        p.runs.insert(p.runs.begin() + long(k) + 1, std::move(tail));
    }
}

// The look of the character before `offset` (of the first one at the start), with no text.
FlowRun lookAt(const FlowParagraph &p, int offset)
{
    // Offset 0 takes the first run; an offset on a run boundary stops at the earlier run, the
    // character before; an offset past the end falls through to the last run; a paragraph with no
    // runs gives a default run. Example: runs "ab" (bold), "cd" at offset 2 give bold.
    FlowRun look;
    int start = 0;
    for (const FlowRun &r : p.runs) {
        look = r;
        start += int(r.text.size());
        if (offset <= start && offset > 0) break;
        if (offset == 0) break;
    }
    look.text.clear();
    return look;
}

FlowParagraph &paragraphAt(FlowText &flow, FlowPos &at)
{
    // Makes sure a paragraph exists and clamps `at` in place through the reference, so callers use
    // this for the clamping alone; their later indexing into flow.paragraphs relies on it.
    if (flow.paragraphs.empty()) flow.paragraphs.emplace_back();
    at.paragraph = std::clamp(at.paragraph, 0, int(flow.paragraphs.size()) - 1);
    at.offset = std::clamp(at.offset, 0, paragraphLength(flow.paragraphs[at.paragraph]));
    return flow.paragraphs[at.paragraph];
}

// Breaks the paragraph at `at`: the rest becomes a new paragraph set like it.
FlowPos splitParagraph(FlowText &flow, FlowPos at)
{
    // The runs from `at` on move to the new paragraph, which gets this one's settings field by
    // field; the returned place is its start.
    FlowParagraph &p = paragraphAt(flow, at);
    const int k = splitAt(p, at.offset);
    FlowParagraph next;
    next.align = p.align;
    next.indent = p.indent;
    next.hang = p.hang;
    next.before = p.before;
    next.after = p.after;
    next.keepWithNext = p.keepWithNext;
    next.keepTogether = p.keepTogether;
    next.extra = p.extra;
    next.runs.assign(p.runs.begin() + k, p.runs.end());
    p.runs.erase(p.runs.begin() + k, p.runs.end());
    next.unknown = std::move(p.unknown);   // they follow the runs, so they go with the rest
    p.unknown.clear();
    normalize(p);
    normalize(next);
    flow.paragraphs.insert(flow.paragraphs.begin() + at.paragraph + 1, std::move(next));
    return {at.paragraph + 1, 0};
}

FlowPos insertRun(FlowText &flow, FlowPos at, FlowRun run)
{
    FlowParagraph &p = paragraphAt(flow, at);
    // The returned offset stays right even after normalize joins or cuts runs, since offsets count
    // characters, not runs.
    const int length = int(run.text.size());
    const int k = splitAt(p, at.offset);
    p.runs.insert(p.runs.begin() + k, std::move(run));
    normalize(p);
    return {at.paragraph, at.offset + length};
}

std::pair<FlowPos, FlowPos> ordered(const FlowText &flow, FlowPos a, FlowPos b)
{
    // Sorts the ends, then widens them outward: the start goes to a bracket's start and the end to
    // its end, so a range that cuts into a [variable] takes all of it.
    if (b < a) std::swap(a, b);
    return {outsideBracket(flow, a, false), outsideBracket(flow, b, true)};
}

} // namespace

void normalize(FlowParagraph &p)
{
    // Order matters: empties go first, then brackets are cut out, then neighbours join; the join
    // skips variable runs so each chip stays a run of its own.
    std::erase_if(p.runs, [](const FlowRun &r) { return r.text.isEmpty(); });
    separateBrackets(p);
    for (size_t k = 1; k < p.runs.size();) {
        FlowRun &a = p.runs[k - 1], &b = p.runs[k];
        if (sameLook(a, b) && !isVariableRun(a) && !isVariableRun(b)) {
            a.text += b.text;
            p.runs.erase(p.runs.begin() + long(k));
        } else {
            ++k;
        }
    }
}

QString paragraphText(const FlowParagraph &p)
{
    QString out;
    for (const FlowRun &r : p.runs) out += r.text;
    return out;
}

int paragraphLength(const FlowParagraph &p)
{
    int n = 0;
    for (const FlowRun &r : p.runs) n += int(r.text.size());
    return n;
}

bool isVariableRun(const FlowRun &run)
{
    // More than two characters, so "[]" is no chip; the bracket matching the opening one must be
    // the last character, so "[a] and [b]" is not a single variable.
    return run.text.size() > 2 && run.text.startsWith(QLatin1Char('['))
        && closingBracket(run.text, 0) == run.text.size() - 1;
}

std::vector<std::pair<int, int>> bracketSpans(const FlowParagraph &p)
{
    std::vector<std::pair<int, int>> spans;
    const QString text = paragraphText(p);
    // After a span the search resumes at its end; after an unmatched '[' it resumes one character
    // on. closingBracket skips inner brackets, so a span covers the outer one whole.
    for (int i = int(text.indexOf(QLatin1Char('['))); i >= 0; i = int(text.indexOf(QLatin1Char('['), i))) {
        const int close = closingBracket(text, i);
        if (close < 0) {
            ++i;
            continue;
        }
        spans.emplace_back(i, close + 1);
        i = close + 1;
    }
    return spans;
}

FlowPos outsideBracket(const FlowText &flow, FlowPos at, bool toEnd)
{
    // A paragraph out of range comes back unchanged; only a place strictly inside a span moves, so
    // its edges stay. Example: span [3, 8) with offset 5 goes to 8 with toEnd, else to 3.
    if (at.paragraph < 0 || at.paragraph >= int(flow.paragraphs.size())) return at;
    for (const auto &[start, end] : bracketSpans(flow.paragraphs[at.paragraph]))
        if (start < at.offset && at.offset < end) at.offset = toEnd ? end : start;
    return at;
}

FlowPos endOf(const FlowText &flow)
{
    // An empty text gives {0, 0}.
    if (flow.paragraphs.empty()) return {};
    return {int(flow.paragraphs.size()) - 1, paragraphLength(flow.paragraphs.back())};
}

FlowPos insertText(FlowText &flow, FlowPos at, const QString &text)
{
    paragraphAt(flow, at);
    at = outsideBracket(flow, at, true);
    // The look is taken once, before anything is typed, so every line gets the look of the
    // character before the starting place. Carriage returns are dropped and each line after the
    // first opens a new paragraph. Example: "ab\ncd" at {0, 3} gives {0, 5}, then {1, 0}, then {1,
    // 2}. An empty line inserts an empty run that normalize removes.
    const FlowRun look = lookAt(flow.paragraphs[at.paragraph], at.offset);
    const QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) at = splitParagraph(flow, at);
        FlowRun run = look;
        run.text = lines[i];
        at = insertRun(flow, at, std::move(run));
    }
    return at;
}

FlowPos insertVariable(FlowText &flow, FlowPos at, const QString &name)
{
    paragraphAt(flow, at);
    // Moved to the end of any bracket it falls in, so the new variable never lands inside an
    // existing one.
    at = outsideBracket(flow, at, true);
    FlowRun run = lookAt(flow.paragraphs[at.paragraph], at.offset);
    run.text = QLatin1Char('[') + name + QLatin1Char(']');
    return insertRun(flow, at, std::move(run));
}

FlowPos insertParagraphs(FlowText &flow, FlowPos at, std::vector<FlowParagraph> paragraphs)
{
    if (paragraphs.empty()) return at;
    // Kept to hundredths of a millimetre, as the file writes them, so a saved copy reads back equal.
    for (FlowParagraph &p : paragraphs) {
        for (double *length : {&p.indent, &p.hang, &p.before, &p.after}) *length = std::round(*length * 100) / 100;
        normalize(p);
    }
    paragraphAt(flow, at);
    at = outsideBracket(flow, at, true);
    // Splitting first leaves the head at at.paragraph and the broken paragraph's rest at
    // tail.paragraph; the pasted paragraphs after the first go between them.
    const FlowPos tail = splitParagraph(flow, at);
    FlowParagraph &head = flow.paragraphs[at.paragraph];
    FlowParagraph first = std::move(paragraphs.front());
    if (head.runs.empty()) {   // an empty paragraph takes the pasted one's setting
        first.unknown.insert(first.unknown.end(), head.unknown.begin(), head.unknown.end());
        head = std::move(first);
    } else {
        // Otherwise only the first pasted paragraph's runs join; the head keeps its own settings.
        head.runs.insert(head.runs.end(), first.runs.begin(), first.runs.end());
    }
    normalize(head);
    flow.paragraphs.insert(flow.paragraphs.begin() + tail.paragraph, std::make_move_iterator(paragraphs.begin() + 1),
                           std::make_move_iterator(paragraphs.end()));
    // The rest of the broken paragraph joins the last one pasted.
    const int lastIndex = tail.paragraph - 1 + int(paragraphs.size()) - 1;
    // Example: at paragraph 2, pasting 3 paragraphs: tail is 3, two paragraphs go in at 3 and 4,
    // lastIndex is 4 and the rest sits at 5. With one pasted paragraph, lastIndex is the head
    // itself.
    const int restIndex = lastIndex + 1;
    FlowParagraph &last = flow.paragraphs[lastIndex];
    // Taken before the rest is joined, so the returned place is the end of the pasted text.
    const FlowPos after{lastIndex, paragraphLength(last)};
    FlowParagraph &rest = flow.paragraphs[restIndex];
    last.runs.insert(last.runs.end(), rest.runs.begin(), rest.runs.end());
    last.unknown.insert(last.unknown.end(), rest.unknown.begin(), rest.unknown.end());
    normalize(last);
    flow.paragraphs.erase(flow.paragraphs.begin() + restIndex);
    return after;
}

void remove(FlowText &flow, FlowPos from, FlowPos to)
{
    if (flow.paragraphs.empty()) return;
    paragraphAt(flow, from);
    paragraphAt(flow, to);
    std::tie(from, to) = ordered(flow, from, to);
    if (from == to) return;
    FlowParagraph &first = flow.paragraphs[from.paragraph];
    if (from.paragraph == to.paragraph) {
        // b is found after the first split, which works because offsets count characters, not
        // runs.
        const int a = splitAt(first, from.offset);
        const int b = splitAt(first, to.offset);
        first.runs.erase(first.runs.begin() + a, first.runs.begin() + b);
    } else if (from.offset == 0) {
        // Whole paragraphs taken: the one the range ends in keeps its alignment and indents.
        FlowParagraph &last = flow.paragraphs[to.paragraph];
        // The runs before to.offset leave the paragraph the range ends in, and the first
        // paragraph's unknown items go to its front; erasing [from, to) then leaves it at index
        // from.paragraph, where normalize below finds it.
        last.runs.erase(last.runs.begin(), last.runs.begin() + splitAt(last, to.offset));
        last.unknown.insert(last.unknown.begin(), first.unknown.begin(), first.unknown.end());
        flow.paragraphs.erase(flow.paragraphs.begin() + from.paragraph, flow.paragraphs.begin() + to.paragraph);
    } else {
        // The first paragraph keeps its text before `from` and its settings, takes the last
        // paragraph's text after `to`, and paragraphs from+1 through to go. Example: {0, 3} to {2,
        // 1} leaves paragraph 0's first three characters followed by paragraph 2 from its second
        // character.
        const int cut = splitAt(first, from.offset);
        first.runs.erase(first.runs.begin() + cut, first.runs.end());
        FlowParagraph &last = flow.paragraphs[to.paragraph];
        const int k = splitAt(last, to.offset);
        first.runs.insert(first.runs.end(), last.runs.begin() + k, last.runs.end());
        first.unknown.insert(first.unknown.end(), last.unknown.begin(), last.unknown.end());
        flow.paragraphs.erase(flow.paragraphs.begin() + from.paragraph + 1, flow.paragraphs.begin() + to.paragraph + 1);
    }
    normalize(flow.paragraphs[from.paragraph]);
}

static bool &flag(FlowRun &r, Look look)
{
    // Any look other than Bold and Italic maps to underline; a reference is returned so callers
    // can both set and read the flag.
    return look == Look::Bold ? r.bold : look == Look::Italic ? r.italic : r.underline;
}

// Applies `change` to the runs of [from, to), cut to its edges.
template <typename Change>
static void changeRuns(FlowText &flow, FlowPos from, FlowPos to, Change change)
{
    if (flow.paragraphs.empty()) return;
    paragraphAt(flow, from);
    paragraphAt(flow, to);
    std::tie(from, to) = ordered(flow, from, to);
    // The range was widened over brackets; a paragraph with nothing in range is skipped, splitting
    // at both edges makes `change` touch exactly the range, and normalize then rejoins runs the
    // change made alike.
    for (int i = from.paragraph; i <= to.paragraph; ++i) {
        FlowParagraph &p = flow.paragraphs[i];
        const int start = i == from.paragraph ? from.offset : 0;
        const int end = i == to.paragraph ? to.offset : paragraphLength(p);
        if (start >= end) continue;
        const int a = splitAt(p, start);
        const int b = splitAt(p, end);
        for (int k = a; k < b; ++k) change(p.runs[k]);
        normalize(p);
    }
}

void setLook(FlowText &flow, FlowPos from, FlowPos to, Look look, bool on)
{
    changeRuns(flow, from, to, [&](FlowRun &r) { flag(r, look) = on; });
}

void setSize(FlowText &flow, FlowPos from, FlowPos to, double size)
{
    changeRuns(flow, from, to, [&](FlowRun &r) { r.size = size; });
}

FlowRun lookOf(const FlowText &flow, FlowPos at)
{
    if (flow.paragraphs.empty()) return {};
    return lookAt(flow.paragraphs[std::clamp(at.paragraph, 0, int(flow.paragraphs.size()) - 1)], at.offset);
}

bool hasLook(const FlowText &flow, FlowPos from, FlowPos to, Look look)
{
    if (flow.paragraphs.empty()) return false;
    // Unlike the editing calls, the range is not widened over brackets, and only paragraph indexes
    // are clamped.
    if (to < from) std::swap(from, to);
    from.paragraph = std::clamp(from.paragraph, 0, int(flow.paragraphs.size()) - 1);
    to.paragraph = std::clamp(to.paragraph, 0, int(flow.paragraphs.size()) - 1);
    if (from == to) {
        FlowRun r = lookAt(flow.paragraphs[from.paragraph], from.offset);
        return flag(r, look);
    }
    for (int i = from.paragraph; i <= to.paragraph; ++i) {
        const FlowParagraph &p = flow.paragraphs[i];
        const int start = i == from.paragraph ? from.offset : 0;
        const int end = i == to.paragraph ? to.offset : paragraphLength(p);
        // A run counts when it overlaps [start, end), and one without the flag makes the answer
        // false. Example: "ab" bold then "cd" plain, range {0, 1} to {0, 2}: "cd" starts at 2, not
        // before the end, so the answer is true. A range holding no characters, as one across just
        // a paragraph break, is true.
        int at = 0;
        for (FlowRun r : p.runs) {
            const int next = at + int(r.text.size());
            if (next > start && at < end && !flag(r, look)) return false;
            at = next;
        }
    }
    return true;
}

std::optional<FlowText> flowFromTextBox(const TextBox &box, const PageSetup &page)
{
    if (box.frame || box.fill.isValid() || !box.format.isEmpty()) return std::nullopt;
    FlowText f;
    f.name = box.name;
    f.family = box.family;
    f.size = box.size;
    f.extra = box.extra;
    // Indexed by the box's horizontal alignment taken as an int, in this order.
    static const FlowAlign aligns[] = {FlowAlign::Left, FlowAlign::Center, FlowAlign::Right};
    for (const QString &line : QString(box.text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'))) {
        FlowParagraph &p = f.paragraphs.emplace_back();
        p.align = aligns[int(box.halign)];
        FlowRun &r = p.runs.emplace_back();
        r.text = line;
        r.bold = box.bold;
        r.italic = box.italic;
        r.underline = box.underline;
        // normalize cuts each [variable] in the line into a chip of its own.
        normalize(p);
    }
    // A box's words keep off its sides; centred or lowered words stay where they were.
    TextStyle look;
    look.family = box.family.isEmpty() ? page.font : box.family;
    look.size = box.size > 0 ? box.size : page.fontSize;
    const double lines = QFontMetricsF(look.font()).height() / 100 * double(f.paragraphs.size());
    const double room = std::max(0.0, box.rect.height() - lines);
    const double down = box.valign == VAlign::Center ? room / 2 : box.valign == VAlign::Bottom ? room : 0;
    const double pad = TextPadding / 100.0;
    // Rounded to hundredths, like the pasted paragraph lengths in insertParagraphs.
    const auto hundredths = [](double mm) { return std::round(mm * 100) / 100; };
    f.rect = QRectF(hundredths(box.rect.x() + pad), hundredths(box.rect.y() + down), hundredths(box.rect.width() - 2 * pad),
                    hundredths(box.rect.height() - down));
    return f;
}

FlowPos placeInLines(const QString &text, int offset)
{
    // The paragraph is the count of line feeds before `offset`; the offset within it counts the
    // characters after the last one, and with none, lastIndexOf's -1 gives the whole prefix
    // length. Example: "ab\ncd" with offset 4 gives {1, 1}.
    const QString before = text.left(offset);
    const int paragraph = int(before.count(QLatin1Char('\n')));
    return {paragraph, int(before.size() - before.lastIndexOf(QLatin1Char('\n')) - 1)};
}

std::vector<FlowParagraph> paragraphsFromPlainText(const QString &text)
{
    std::vector<FlowParagraph> out;
    // An empty line gives a paragraph with no runs; an empty text gives one such paragraph, since
    // split returns one empty string.
    for (const QString &line : QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'))) {
        FlowParagraph &p = out.emplace_back();
        if (!line.isEmpty()) p.runs.emplace_back().text = line;
    }
    return out;
}

} // namespace FlowEditing
