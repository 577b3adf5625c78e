/*
 * Compiles a text with [bracket] expressions into segments. Plain text between brackets is merged
 * into literal segments, resolved names become field, system or literal segments, and unknown
 * names are dropped with a note. Resolver tries names in a fixed order: function, system name,
 * constant, variable, qualified field, then a field of the band's source. appendTo evaluates the
 * segments against an EvaluationState's current rows and puts mark characters where page numbers
 * go. singleValue and typedValue expose a text made of one numeric or date field as a typed value.
 */
#include "report/Expression.h"
#include "report/NumberWords.h"
#include <QRegularExpression>

namespace {

// A value in words; empty for what is no amount or date (or a negative amount).
QString wordsOf(InWords words, ReportFieldType type, const QVariant &value)
{
    // Null and invalid values give empty text.
    if (!value.isValid() || value.isNull()) return QString();
    std::optional<quint64> kopecks;
    QDate date;
    switch (type) {
    case ReportFieldType::Decimal:
        // Decimals are stored in ten-thousandths, and adding 50 before dividing rounds half up to
        // kopecks: 12345 (1.2345) gives 123 kopecks.
        if (value.toLongLong() >= 0) kopecks = (quint64(value.toLongLong()) + 50) / 100;   // ten-thousandths
        break;
    case ReportFieldType::Integer:
        // Integers are whole units, so 7 gives 700 kopecks.
        if (value.toLongLong() >= 0) kopecks = quint64(value.toLongLong()) * 100;
        break;
    case ReportFieldType::Date: date = value.toDate(); break;
    default: {
        // A text value is parsed both as an amount and as a date (dd.MM.yyyy first, then ISO), and
        // the words kind decides which one is used.
        const QString text = value.toString().trimmed();
        kopecks = NumberWords::parseKopecks(text);
        date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        if (!date.isValid()) date = QDate::fromString(text, Qt::ISODate);
    }
    }
    switch (words) {
    case InWords::Money: return kopecks ? NumberWords::money(*kopecks) : QString();
    // Division by 100 drops the kopecks: 12345 kopecks read as 123.
    case InWords::Number: return kopecks ? NumberWords::number(*kopecks / 100) : QString();   // the whole part
    // The date 1899-12-30 prints nothing.
    case InWords::Date: return date != QDate(1899, 12, 30) ? NumberWords::date(date) : QString();
    case InWords::None: break;
    }
    return QString();
}

} // namespace

// Holds the scope and the format by reference. compile passes its own m_format, so constants are
// formatted the way the box shows values.
struct CompiledText::Resolver {
    const ExpressionScope &scope;
    const DisplayFormat &format;

    // Resolves the inside of one bracket; false when the name means nothing.
    bool resolve(const QString &inner, Segment &s, int depth) const
    {
        // The order decides conflicts: a call shape is tried first, and a variable hides a field
        // of the same name.
        const QString name = inner.trimmed();
        if (function(name, s, depth)) return true;
        if (system(name, s) || constant(name, s)) return true;
        if (const Variables::Entry *v = scope.variables.find(name)) return variable(*v, s, depth);
        return qualifiedField(name, s) || field(scope.bandSource, name, s);
    }

    static bool system(const QString &name, Segment &s)
    {
        // These names are matched without regard to case.
        static const std::pair<const char *, Kind> names[] = {
            {"Date", Kind::Date}, {"Time", Kind::Time}, {"Line#", Kind::Line},
            {"Page#", Kind::Page}, {"TotalPages#", Kind::TotalPages}, {"#", Kind::Paragraph}};
        for (const auto &[n, kind] : names)
            if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
                s.kind = kind;
                return true;
            }
        return false;
    }
    // 'text' with '' for a quote, or a number.
    bool constant(const QString &name, Segment &s) const
    {
        // An optional minus sign and digits, with at most four decimals after a dot or a comma.
        static const QRegularExpression number(QStringLiteral("^-?\\d+(?:[.,]\\d{1,4})?$"));
        if (name.size() >= 2 && name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\''))) {
            const QString body = name.mid(1, name.size() - 2);
            // Every quote in the body must belong to a doubled pair: 'it''s' gives it's, while
            // 'a'b' is rejected.
            if (body.count(QLatin1Char('\'')) != 2 * body.count(QStringLiteral("''"))) return false;
            s.literal = QString(body).replace(QStringLiteral("''"), QStringLiteral("'"));
            return true;
        }
        if (!number.match(name).hasMatch()) return false;
        QString digits = name;
        digits.replace(QLatin1Char(','), QLatin1Char('.'));
        const int point = int(digits.indexOf(QLatin1Char('.')));
        const int places = point < 0 ? 0 : int(digits.size()) - point - 1;
        digits.remove(QLatin1Char('.'));
        if (!places) {   // a whole number (a term in months) is no amount
            s.literal = format.text(ReportFieldType::Integer, QVariant::fromValue<qlonglong>(digits.toLongLong()));
            return true;
        }
        qint64 units = digits.toLongLong();
        // The number is scaled to ten-thousandths: "12,5" becomes the digits 125 with 1 place,
        // times 1000, which is 125000.
        for (int i = places; i < 4; ++i) units *= 10;
        s.literal = format.text(ReportFieldType::Decimal, QVariant::fromValue<qlonglong>(units));
        return true;
    }
    // Name(argument), the argument being anything a bracket may hold, with or without its brackets.
    bool function(const QString &name, Segment &s, int depth) const
    {
        // Unicode property matching lets \w accept the Cyrillic function names.
        static const QRegularExpression call(QStringLiteral("^(\\w+)\\s*\\((.*)\\)$"),
                                             QRegularExpression::UseUnicodePropertiesOption);
        static const std::pair<const char *, InWords> names[] = {
            {"СуммаПрописью", InWords::Money}, {"ЧислоПрописью", InWords::Number}, {"ДатаПрописью", InWords::Date}};
        const QRegularExpressionMatch m = call.match(name);
        if (!m.hasMatch()) return false;
        const auto it = std::find_if(std::begin(names), std::end(names), [&](const auto &n) {
            return m.captured(1).compare(QString::fromUtf8(n.first), Qt::CaseInsensitive) == 0;
        });
        // The depth cap of 8 stops function and variable chains that refer back to themselves.
        if (it == std::end(names) || depth >= 8) return false;
        QString argument = m.captured(2).trimmed();
        if (argument.startsWith(QLatin1Char('[')) && argument.endsWith(QLatin1Char(']')))
            argument = argument.mid(1, argument.size() - 2);
        // A plain format keeps a constant argument's own text, so wordsOf parses that text rather
        // than the box's formatted output.
        const DisplayFormat plain;   // the argument's own value, not the box's format
        if (!Resolver{scope, plain}.resolve(argument, s, depth + 1)) return false;
        s.words = it->second;
        // A constant argument is put into words now; a field or the date is put into words later,
        // in appendTo.
        if (s.kind == Kind::Literal) s.literal = wordsOf(s.words, ReportFieldType::Text, s.literal);
        // Other results, such as a page number or a time, cannot be put into words, so the call is
        // rejected.
        return s.kind == Kind::Literal || s.kind == Kind::Field || s.kind == Kind::Date;
    }
    bool variable(const Variables::Entry &v, Segment &s, int depth) const
    {
        // The segment is left untouched, and the name still counts as resolved.
        if (v.value.trimmed().isEmpty()) return true;   // an empty value prints nothing
        return depth < 8 && resolve(v.value, s, depth + 1);
    }
    // Source."Field" or Source.Field
    bool qualifiedField(const QString &name, Segment &s) const
    {
        const int dot = int(name.indexOf(QLatin1Char('.')));
        // Without a dot, or with the dot first, the name is not a qualified one.
        if (dot <= 0) return false;
        const QString sourceName = name.left(dot).trimmed();
        QString fieldName = name.mid(dot + 1).trimmed();
        if (fieldName.size() >= 2 && fieldName.startsWith(QLatin1Char('"')) && fieldName.endsWith(QLatin1Char('"')))
            fieldName = fieldName.mid(1, fieldName.size() - 2);
        // field rejects a negative source index.
        return field(sourceIndex(scope.sources, sourceName), fieldName, s);
    }
    bool field(int source, const QString &name, Segment &s) const
    {
        if (source < 0) return false;
        const ReportSource *src = scope.sources[source];
        const int f = src->fieldIndex(name);
        if (f < 0) return false;
        s.kind = Kind::Field;
        s.source = source;
        s.field = f;
        s.type = src->fieldType(f);
        return true;
    }
};

// Apostrophes toggle quoting, and brackets inside quotes are ignored. Nested brackets are counted:
// in "[a[b]c]" with open at 0, the ']' at 4 closes the inner pair and 6 is returned. Returns -1
// when the bracket is never closed.
int closingBracket(const QString &text, int open)
{
    bool quoted = false;
    int depth = 0;
    for (int i = open + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) quoted = !quoted;
        else if (quoted) continue;
        else if (c == QLatin1Char('[')) ++depth;
        else if (c == QLatin1Char(']') && depth-- == 0) return i;
    }
    return -1;
}

CompiledText CompiledText::compile(const QString &text, const ExpressionScope &scope, const DisplayFormat &format,
                                   QStringList *notes)
{
    CompiledText c;
    c.m_format = format;
    const Resolver resolver{scope, c.m_format};
    // Empty text is skipped, and text next to a literal segment joins it, so literals never sit
    // side by side.
    auto addLiteral = [&c](const QString &t) {
        if (t.isEmpty()) return;
        if (!c.m_segments.empty() && c.m_segments.back().kind == Kind::Literal) c.m_segments.back().literal += t;
        else c.m_segments.push_back({Kind::Literal, t});
    };
    int pos = 0;
    while (pos < text.size()) {
        const int open = int(text.indexOf(QLatin1Char('['), pos));
        const int close = open < 0 ? -1 : closingBracket(text, open);
        // With no '[' left, or an unclosed one, the rest of the text is kept as it is, bracket
        // included.
        if (close < 0) {
            addLiteral(text.mid(pos));
            break;
        }
        addLiteral(text.mid(pos, open - pos));
        const QString inner = text.mid(open + 1, close - open - 1);
        Segment s;
        if (!resolver.resolve(inner, s, 0)) {
            // An unknown name prints nothing; notes, when given, records it.
            if (notes) notes->append(QStringLiteral("Неизвестное имя «%1»").arg(inner.trimmed()));
        } else if (s.kind == Kind::Literal) {
            addLiteral(s.literal);
        } else {
            // These flags record whether the text uses page numbers or the paragraph number.
            c.m_pageNumbers |= s.kind == Kind::Page || s.kind == Kind::TotalPages;
            c.m_paragraphNumber |= s.kind == Kind::Paragraph;
            c.m_segments.push_back(s);
        }
        pos = close + 1;
    }
    return c;
}

void CompiledText::appendTo(const EvaluationState &st, QString &out) const
{
    for (const Segment &s : m_segments) {
        switch (s.kind) {
        case Kind::Literal: out += s.literal; break;
        case Kind::Field: {
            const ReportSource *src = st.sources[s.source];
            const int row = st.rows[s.source];
            // A row outside the source prints nothing for this field.
            if (row < 0 || row >= src->rowCount()) break;
            const QVariant value = src->value(row, s.field);
            out += s.words == InWords::None ? m_format.text(s.type, value) : wordsOf(s.words, s.type, value);
            break;
        }
        case Kind::Date:
            out += s.words == InWords::None ? m_format.text(ReportFieldType::Date, st.date)
                                          : wordsOf(s.words, ReportFieldType::Date, st.date);
            break;
        case Kind::Paragraph: out += QString::number(st.paragraph); break;
        case Kind::Time: out += st.time.toString(QStringLiteral("HH:mm:ss")); break;
        case Kind::Line: out += QString::number(st.line); break;
        // Only a mark character is written here; the number itself is not known at this point.
        case Kind::Page: out += QChar(PageNumberMark); break;
        case Kind::TotalPages: out += QChar(TotalPagesMark); break;
        }
    }
}

bool CompiledText::singleValue() const
{
    if (m_segments.size() != 1) return false;
    const Segment &s = m_segments.front();
    // True only for a single field with no words whose type is Integer, Decimal or Date.
    return s.kind == Kind::Field && s.words == InWords::None &&
           (s.type == ReportFieldType::Integer || s.type == ReportFieldType::Decimal || s.type == ReportFieldType::Date);
}

// Call this only when singleValue() is true, because it reads the first segment as a field.
bool CompiledText::typedValue(const EvaluationState &st, TypedValue &out) const
{
    const Segment &s = m_segments.front();
    const ReportSource *src = st.sources[s.source];
    const int row = st.rows[s.source];
    if (row < 0 || row >= src->rowCount()) return false;
    const QVariant value = src->value(row, s.field);
    if (!value.isValid() || value.isNull()) return false;
    // The decimals come from the format for that type. A date instead has 0 decimals and its
    // Julian day as the value.
    out.decimals = qint8(m_format.decimals(s.type));
    switch (s.type) {
    case ReportFieldType::Integer: out.kind = TypedValue::Integer; out.value = value.toLongLong(); return true;
    case ReportFieldType::Decimal: out.kind = TypedValue::Decimal; out.value = value.toLongLong(); return true;
    case ReportFieldType::Date: {
        const QDate d = value.toDate();
        // A date that noDate matches gives no value.
        if (noDate(d)) return false;
        out.kind = TypedValue::Date;
        out.decimals = 0;
        out.value = d.toJulianDay();
        return true;
    }
    default: return false;
    }
}

QString CompiledText::evaluate(const EvaluationState &state) const
{
    QString out;
    appendTo(state, out);
    return out;
}

// perSource needs an entry for each source index. The field indexes are appended in the order they
// occur, repeats included.
void CompiledText::collectFields(std::vector<std::vector<int>> &perSource) const
{
    for (const Segment &s : m_segments)
        if (s.kind == Kind::Field) perSource[s.source].push_back(s.field);
}
