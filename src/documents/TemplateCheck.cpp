/*
 * Finds the brackets of a report's texts that would print nothing, or only a variable's own name,
 * and marks them in place. mark walks each band with a scope built from that band's source. Marker
 * hands text boxes to markText, and each paragraph of a flowing text that can print to markRuns.
 * Both use eachBracket, which asks examine about each top-level bracket and collects the names
 * into one Found for the whole report.
 */
#include "documents/TemplateCheck.h"
#include "report/Expression.h"
#include <QRegularExpression>

namespace {

const QColor Highlight(255, 230, 90);

enum class Finding { None, OwnName, Empty, Unknown };

struct Found {
    QStringList unfilled, unknown;
};

// The variable a bracket prints, also as a function's argument ([СуммаПрописью([Цена])]).
const Variables::Entry *variableOf(const QString &inner, const Variables &variables)
{
    // Matches a whole call such as "СуммаПрописью([Цена])". The greedy capture keeps nested
    // parentheses inside the argument.
    static const QRegularExpression call(QStringLiteral("^\\w+\\s*\\((.*)\\)$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    const QString name = inner.trimmed();
    if (const Variables::Entry *v = variables.find(name)) return v;
    const QRegularExpressionMatch m = call.match(name);
    if (!m.hasMatch()) return nullptr;
    QString argument = m.captured(1).trimmed();
    // A bracketed argument is unwrapped, so "[Цена]" is looked up as "Цена". A bare argument is
    // looked up as written.
    if (argument.startsWith(QLatin1Char('[')) && argument.endsWith(QLatin1Char(']')))
        argument = argument.mid(1, argument.size() - 2).trimmed();
    return variables.find(argument);
}

// What a bracket prints without notice, and how it shows when marked: a variable still
// holding its own name prints it; otherwise "[name]" shows where nothing would print.
struct Examined {
    Finding finding = Finding::None;
    QString shown;
};

Examined examine(const QString &inner, const ExpressionScope &scope, Found &found)
{
    // Builds a bracket holding a quoted text literal, so the name "Цена" gives a bracket that
    // prints "[Цена]".
    const auto marked = [](const QString &name) {
        return QLatin1Char('[') + Variables::quoted(QLatin1Char('[') + name + QLatin1Char(']')) + QLatin1Char(']');
    };
    if (const Variables::Entry *v = variableOf(inner, scope.variables)) {
        const QString value = v->value.trimmed();
        // Two quotes are the quoted empty text and count as empty, like a blank value.
        const bool empty = value.isEmpty() || value == QLatin1String("''");
        // A filled variable is left unmarked. Only an empty variable, or one still holding its
        // quoted own name (as rebuilt leaves the agency and client columns), goes on.
        if (!empty && value != Variables::quoted(v->name)) return {};
        found.unfilled.append(v->name);
        // A bracket naming the variable directly already prints that name, so its text stays and
        // it is only highlighted. An empty value, or a call around the variable, gets the marker
        // instead.
        const bool direct = inner.trimmed().compare(v->name, Qt::CaseInsensitive) == 0;
        return {empty ? Finding::Empty : Finding::OwnName,
                direct && !empty ? QLatin1Char('[') + inner + QLatin1Char(']') : marked(v->name)};
    }
    QStringList notes;
    // Anything else is compiled only for its notes; a bracket that compiles without notes resolves
    // and is not marked.
    CompiledText::compile(QLatin1Char('[') + inner + QLatin1Char(']'), scope, DisplayFormat(), &notes);
    if (notes.isEmpty()) return {};
    found.unknown.append(inner.trimmed());
    return {Finding::Unknown, marked(inner.trimmed())};
}

// Calls visit(from, length, shown) for each bracket to mark, from the last one back.
template <typename Visit>
void eachBracket(const QString &text, const ExpressionScope &scope, Found &found, Visit visit)
{
    std::vector<std::pair<int, int>> brackets;
    // Searching resumes after each closing bracket, so a nested bracket is part of the outer one,
    // and an unclosed bracket ends the search.
    for (int open = int(text.indexOf(QLatin1Char('['))); open >= 0;) {
        const int close = closingBracket(text, open);
        if (close < 0) break;
        brackets.emplace_back(open, close);
        open = int(text.indexOf(QLatin1Char('['), close + 1));
    }
    // Visiting from the last bracket back means a replacement never shifts the offsets of the
    // brackets before it.
    for (auto it = brackets.rbegin(); it != brackets.rend(); ++it) {
        const auto [open, close] = *it;
        const Examined e = examine(text.mid(open + 1, close - open - 1), scope, found);
        if (e.finding != Finding::None) visit(open, close - open + 1, e.shown);
    }
}

void markText(TextBox &t, const ExpressionScope &scope, Found &found)
{
    QString text = t.text;
    bool marked = false;
    eachBracket(t.text, scope, found, [&](int from, int length, const QString &shown) {
        text.replace(from, length, shown);
        marked = true;
    });
    t.text = text;
    if (marked) t.fill = Highlight;
}

// Each marked bracket becomes a run of its own, highlighted, in the run's look.
void markRuns(FlowParagraph &p, const ExpressionScope &scope, Found &found)
{
    std::vector<FlowRun> runs;
    for (const FlowRun &run : p.runs) {
        std::vector<FlowRun> pieces;
        int end = int(run.text.size());
        // Pieces are made from the end of the run back, so each goes to the front. Empty pieces
        // are dropped, which also drops a run with empty text.
        auto piece = [&](const QString &text, bool highlighted) {
            FlowRun r = run;
            r.text = text;
            if (highlighted) r.fill = Highlight;
            if (!text.isEmpty()) pieces.insert(pieces.begin(), r);
        };
        eachBracket(run.text, scope, found, [&](int from, int length, const QString &shown) {
            // Example: in "a [X] b" with [X] marked (from 2, length 3), this adds " b", then the
            // marker, and end becomes 2. The last piece is therefore "a ".
            piece(run.text.mid(from + length, end - from - length), false);
            piece(shown, true);
            end = from;
        });
        piece(run.text.left(end), false);
        runs.insert(runs.end(), pieces.begin(), pieces.end());
    }
    p.runs = std::move(runs);
}

// A paragraph whose condition is empty whatever the rows hold never prints: an empty
// variable there is the template's way of leaving the paragraph out, not a gap.
bool hidden(const FlowParagraph &p, const ExpressionScope &scope)
{
    if (p.condition.trimmed().isEmpty()) return false;
    const CompiledText condition = CompiledText::compile(p.condition, scope, DisplayFormat(), nullptr);
    std::vector<std::vector<int>> fields(scope.sources.size());
    condition.collectFields(fields);
    // Any field used means the result depends on the rows, so the paragraph may print and is
    // checked.
    if (std::any_of(fields.begin(), fields.end(), [](const auto &f) { return !f.empty(); })) return false;
    const std::vector<int> rows(scope.sources.size(), -1);
    // With no fields, the condition is evaluated with no current row, date or time. If it comes
    // out blank, the paragraph's brackets are neither marked nor counted.
    return condition.evaluate(EvaluationState{scope.sources, rows, 0, QDate(), QTime(), 0}).trimmed().isEmpty();
}

struct Marker {
    const ExpressionScope &scope;
    Found &found;
    void operator()(TextBox &t) const { markText(t, scope, found); }
    void operator()(FlowText &f) const
    {
        for (FlowParagraph &p : f.paragraphs)
            if (!hidden(p, scope)) markRuns(p, scope, found);
    }
    void operator()(PictureBox &) const {}
    void operator()(LineObject &) const {}
    void operator()(XmlNode &) const {}
};

} // namespace

namespace TemplateCheck {

QStringList mark(Report &report, const std::vector<ReportSource *> &sources)
{
    Found found;
    for (Band &band : report.bands) {
        // Bare field names resolve against the band's own source; the variables are the report's,
        // shared by all bands.
        const ExpressionScope scope{sources, sourceIndex(sources, band.source), report.variables};
        for (ReportObject &object : band.objects) std::visit(Marker{scope, found}, object);
    }
    // Duplicates are removed keeping the first occurrence; within one text, names were met from
    // the last bracket back.
    found.unfilled.removeDuplicates();
    found.unknown.removeDuplicates();
    QStringList notes;
    // All unfilled variables share one note, and each unknown name gets a note of its own.
    if (!found.unfilled.isEmpty()) notes << QStringLiteral("Не заполнено: ") + found.unfilled.join(QStringLiteral(", "));
    for (const QString &name : found.unknown) notes << QStringLiteral("Неизвестное имя «%1»").arg(name);
    return notes;
}

} // namespace TemplateCheck
