/*
 * Saves and loads a prepared report as one stream: magic number and version, title, notes, text
 * styles, picture bytes, then every page packed as a qCompress'd block of raw records. Loading
 * bounds each claimed count by fixed limits and by the bytes left before allocating, and refuses a
 * page whose compressed block claims too large an unpacked size. It then checks every page with
 * pageFault, so the painter can index without further checks, and any fault throws AppError
 * through broken. Versions 1 to 3 load; record kinds a file's version lacks stay empty. The file
 * also holds TextStyle and PreparedReport helpers for fonts, alignment, memory estimates, text
 * replacement and search.
 */
#include "report/PreparedReport.h"
#include "platform/AppError.h"
#include "report/Expression.h"
#include "report/FontResolver.h"
#include <QDataStream>
#include <QtEndian>
#include <cmath>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace {
constexpr quint32 Magic = 0x444B5250;   // "DKRP"
// 2: flow lines; 3: typed values, band parts and paragraph looks. Older files still open.
constexpr quint32 Version = 3;
// Records go to the file as raw bytes, so these sizes pin the file layout; changing any of these
// structs changes the format.
static_assert(sizeof(TextItem) == 28 && sizeof(FlowLine) == 32 && sizeof(FlowPiece) == 12 &&
              sizeof(TypedValue) == 16 && sizeof(BandPart) == 20 && sizeof(ParagraphLook) == 32);
// Bands whose kind is this value or more are refused by pageFault.
constexpr quint8 BandKinds = 6;

QDataStream &operator<<(QDataStream &s, const TextStyle &t)
{
    // Fields carry no tags, so this order must match operator>> exactly.
    return s << t.family << t.size << t.bold << t.italic << t.underline << t.halign << t.valign << t.wrap << t.frame
             << t.frameWidth << t.fill;
}
QDataStream &operator>>(QDataStream &s, TextStyle &t)
{
    return s >> t.family >> t.size >> t.bold >> t.italic >> t.underline >> t.halign >> t.valign >> t.wrap >> t.frame >>
           t.frameWidth >> t.fill;
}

// Plain records go as raw bytes: the file is read only by this program.
template <typename T>
void writeRecords(QDataStream &s, const std::vector<T> &v)
{
    // A quint32 count, then the records' bytes exactly as they lie in memory.
    s << quint32(v.size());
    s.writeRawData(reinterpret_cast<const char *>(v.data()), int(v.size() * sizeof(T)));
}
// Bounds a sound file never comes near (a full page holds a few thousand items);
// a file claiming more is refused before anything of that size is allocated.
constexpr quint32 MaxRecords = 100'000;                // of one kind on one page, or notes
constexpr quint32 MaxPageBytes = 64 * 1024 * 1024;     // one page unpacked

// Whether a count of records of `size` bytes each can be what follows in the stream.
bool countFits(QDataStream &s, quint32 n, qint64 size)
{
    // The status test comes first, so a count that failed to read is refused. The bound on n comes
    // before the product, which is then at most 100,000 times the record size and cannot overflow
    // qint64.
    return s.status() == QDataStream::Ok && n <= MaxRecords && n * size <= s.device()->bytesAvailable();
}

template <typename T>
bool readRecords(QDataStream &s, std::vector<T> &v)
{
    quint32 n = 0;
    s >> n;
    if (!countFits(s, n, sizeof(T))) return false;
    // The resize comes only after countFits, so a claimed count never allocates more than the
    // stream still holds.
    v.resize(n);
    return s.readRawData(reinterpret_cast<char *>(v.data()), int(n * sizeof(T))) == int(n * sizeof(T));
}

QByteArray packPage(const PreparedPage &p)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // unpackPage reads in this same order and gates later kinds by version, so new kinds can only
    // be appended after these.
    s << p.width << p.height << p.arena;
    writeRecords(s, p.texts);
    writeRecords(s, p.lines);
    writeRecords(s, p.pictures);
    writeRecords(s, p.flowLines);
    writeRecords(s, p.flowPieces);
    writeRecords(s, p.values);
    writeRecords(s, p.bands);
    writeRecords(s, p.paragraphs);
    // qCompress puts the unpacked length first as four big-endian bytes; unpackPage checks it
    // before uncompressing.
    return qCompress(bytes);
}

// Lengths a sound page never exceeds (ten metres), so sums of them cannot overflow.
constexpr qint32 MaxLength = 1'000'000;

// Lengths are hundredths of a millimetre: ±1,000,000 is ten metres.
bool inRange(qint32 v) { return v >= -MaxLength && v <= MaxLength; }
bool sane(qint32 x, qint32 y, qint32 w, qint32 h)
{
    // Positions may be negative; widths and heights may not.
    return inRange(x) && inRange(y) && w >= 0 && w <= MaxLength && h >= 0 && h <= MaxLength;
}

// A page whose items all point into the report's styles and pictures, into its own arena and
// flow lines, and lie in sane rectangles; the painter indexes by them without looking again.
// Empty when sound, else what is wrong.
QString pageFault(const PreparedPage &p, size_t styles, size_t pictures)
{
    // A page must have a positive width and height as well as sane ones.
    if (!sane(0, 0, p.width, p.height) || p.width == 0 || p.height == 0) return QStringLiteral("размер страницы");
    for (const TextItem &t : p.texts) {
        // The qint64 sum cannot wrap: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in
        // quint32 and pass.
        if (qint64(t.offset) + t.length > p.arena.size()) return QStringLiteral("текст");
        if (t.style >= styles) return QStringLiteral("стиль текста");
        if (!sane(t.x, t.y, t.w, t.h)) return QStringLiteral("рамка текста");
    }
    for (const PictureItem &i : p.pictures) {
        if (i.image >= pictures) return QStringLiteral("ссылка на изображение");
        if (!sane(i.x, i.y, i.w, i.h) || !sane(i.cx, i.cy, i.cw, i.ch)) return QStringLiteral("рамка изображения");
    }
    for (const LineItem &l : p.lines)
        if (!sane(l.x1, l.y1, l.width, 0) || !inRange(l.x2) || !inRange(l.y2)) return QStringLiteral("линия");
    for (const FlowLine &l : p.flowLines)
        if (qint64(l.offset) + l.length > p.arena.size()) return QStringLiteral("строка текста");
    for (const FlowPiece &f : p.flowPieces)
        if (f.line >= p.flowLines.size() || f.text >= p.texts.size()) return QStringLiteral("часть строки текста");
    for (size_t i = 0; i < p.values.size(); ++i) {
        const TypedValue &v = p.values[i];
        // Typed values must be in strictly rising text order, so each text has at most one;
        // decimals range from -1 to 18.
        if (v.text >= p.texts.size() || (i > 0 && v.text <= p.values[i - 1].text) || v.kind > TypedValue::Date ||
            v.decimals < -1 || v.decimals > 18)
            return QStringLiteral("значение текста");
    }
    for (size_t i = 0; i < p.bands.size(); ++i) {
        const BandPart &b = p.bands[i];
        // A band's first text may equal the text count (an empty band at the end), and bands never
        // go back in text order; continued is 0 or 1.
        if (b.texts > p.texts.size() || (i > 0 && b.texts < p.bands[i - 1].texts) || b.kind >= BandKinds ||
            b.continued > 1 || !sane(0, b.y, 0, b.h))
            return QStringLiteral("полоса");
    }
    for (const ParagraphLook &a : p.paragraphs)
        if (a.align > 3 || a.continued > 1 || !sane(a.left, 0, a.width, 0) || !inRange(a.indent) || !inRange(a.hang))
            return QStringLiteral("абзац");
    return {};
}

// Each string takes at least its 4-byte length.
bool readStrings(QDataStream &s, QStringList &list)
{
    quint32 n = 0;
    s >> n;
    // With four bytes per string as the least size, a count can be at most a quarter of the bytes
    // left.
    if (!countFits(s, n, 4)) return false;
    // The loop stops at the first failed read; the caller learns of it from the returned status.
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) s >> list.emplace_back();
    return s.status() == QDataStream::Ok;
}

// A style the painter can turn into a font: a real size, a frame of sane width.
bool soundStyle(const TextStyle &t)
{
    // Sizes are points, over 0 and at most 1000; frame widths range from 0 to 10000.
    return std::isfinite(t.size) && t.size > 0 && t.size <= 1000 && t.frameWidth >= 0 && t.frameWidth <= 10000;
}

bool unpackPage(const QByteArray &packed, quint32 version, PreparedPage &p)
{
    // qUncompress allocates the size the packed bytes claim before it looks further.
    if (packed.size() < 4 || qFromBigEndian<quint32>(packed.constData()) > MaxPageBytes) return false;
    const QByteArray bytes = qUncompress(packed);
    // Like the stream in packPage, this one keeps QDataStream's default version.
    QDataStream s(bytes);
    s >> p.width >> p.height >> p.arena;
    if (!readRecords(s, p.texts) || !readRecords(s, p.lines) || !readRecords(s, p.pictures)) return false;
    // Version 1 files have no flow records and versions below 3 no typed values, bands or
    // paragraph looks.
    if (version >= 2 && (!readRecords(s, p.flowLines) || !readRecords(s, p.flowPieces))) return false;
    if (version >= 3 && (!readRecords(s, p.values) || !readRecords(s, p.bands) || !readRecords(s, p.paragraphs)))
        return false;
    return s.status() == QDataStream::Ok;
}

[[noreturn]] void broken(const QString &why)
{
    throw AppError(QStringLiteral("Файл подготовленного отчёта повреждён или имеет неизвестный формат (%1).").arg(why));
}
} // namespace

QFont TextStyle::font() const
{
    QFont f(FontResolver::family(family));
    // For example 10 pt gives 10 × 2540 / 72 ≈ 352.8, rounded to 353 pixels of 0.01 mm.
    f.setPixelSize(qRound(size * 2540.0 / 72.0));   // points to hundredths of a millimetre
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setHintingPreference(QFont::PreferNoHinting);   // metrics the same at every zoom and on paper
    return f;
}

int TextStyle::alignmentFlags() const
{
    static const int h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const int v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // The remainder keeps any stored value inside the three-entry tables.
    return h[halign % 3] | v[valign % 3] | (wrap ? Qt::TextWordWrap : 0);
}

size_t PreparedPage::bytes() const
{
    // An estimate of memory held: vector capacities, plus two bytes per QChar the arena can hold.
    return sizeof(*this) + texts.capacity() * sizeof(TextItem) + lines.capacity() * sizeof(LineItem) +
           pictures.capacity() * sizeof(PictureItem) + flowLines.capacity() * sizeof(FlowLine) +
           flowPieces.capacity() * sizeof(FlowPiece) + values.capacity() * sizeof(TypedValue) +
           bands.capacity() * sizeof(BandPart) + paragraphs.capacity() * sizeof(ParagraphLook) +
           size_t(arena.capacity()) * 2;
}

int PreparedReport::styleIndex(const TextStyle &style)
{
    for (size_t i = 0; i < styles.size(); ++i)
        if (styles[i] == style) return int(i);
    styles.push_back(style);
    return int(styles.size() - 1);
}

QString PreparedReport::displayText(int page, const TextItem &t) const
{
    QString s = pages[page].text(t);
    if (t.flags & TextItem::PageNumbers) {
        // Marks become the 1-based page number and the total page count.
        s.replace(QChar(PageNumberMark), QString::number(page + 1));
        s.replace(QChar(TotalPagesMark), QString::number(pageCount()));
    }
    return s;
}

void PreparedReport::setText(int page, int item, const QString &text)
{
    PreparedPage &p = pages.at(page);
    TextItem &t = p.texts.at(item);
    // The new text is appended to the arena and the item points at it.
    t.offset = quint32(p.arena.size());
    t.length = quint32(text.size());
    // With the flag cleared, marks in the new text are shown as they are.
    t.flags &= ~TextItem::PageNumbers;
    p.arena += text;
    // The typed value was the old text's.
    const auto typed = std::find_if(p.values.begin(), p.values.end(),
                                    [item](const TypedValue &v) { return v.text == quint32(item); });
    // Only the first match is removed; pageFault allows at most one typed value per text.
    if (typed != p.values.end()) p.values.erase(typed);
}

std::optional<PreparedReport::Hit> PreparedReport::find(const QString &needle, Hit from, bool forward) const
{
    if (needle.isEmpty() || pages.empty()) return std::nullopt;
    const int n = pageCount();
    Hit at = from;
    // There are n + 1 steps so the search comes back to the starting page, whose items before the
    // start (forward) or after it (backward) step 0 skipped. With 3 pages, from page 1: page 1
    // past the start, then pages 2, 0 and all of page 1.
    for (int step = 0; step <= n; ++step) {
        // A negative page wraps round: -1 with 3 pages gives ((-1 % 3) + 3) % 3 = 2.
        const int page = ((at.page % n) + n) % n;
        const auto &texts = pages[page].texts;
        const int count = int(texts.size());
        // Only on the first step does the search start beside from.item; an item of -1 going
        // forward starts at 0.
        const int first = step == 0 ? (forward ? at.item + 1 : at.item - 1) : (forward ? 0 : count - 1);
        for (int i = first; i >= 0 && i < count; i += forward ? 1 : -1)
            if (displayText(page, texts[i]).contains(needle, Qt::CaseInsensitive)) return Hit{page, i};
        at.page = page + (forward ? 1 : -1);
    }
    return std::nullopt;
}

size_t PreparedReport::bytes() const
{
    size_t total = 0;
    for (const PreparedPage &p : pages) total += p.bytes();
    for (const QByteArray &b : pictures) total += size_t(b.size());
    return total;
}

void PreparedReport::save(QIODevice &device) const
{
    QDataStream s(&device);
    s.setVersion(QDataStream::Qt_6_4);
    // load reads these fields in this same order.
    s << Magic << Version << title << notes << quint32(styles.size());
    for (const TextStyle &t : styles) s << t;
    s << quint32(pictures.size());
    for (const QByteArray &b : pictures) s << b;
    s << quint32(pages.size());
    for (const PreparedPage &p : pages) s << packPage(p);
    if (s.status() != QDataStream::Ok) throw AppError(QStringLiteral("Не удалось записать подготовленный отчёт."));
}

PreparedReport PreparedReport::load(QIODevice &device)
{
    QDataStream s(&device);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0, count = 0;
    s >> magic >> version;
    if (magic != Magic) broken(QStringLiteral("не тот тип файла"));
    // Version 0 and versions newer than this program are refused.
    if (version < 1 || version > Version) broken(QStringLiteral("версия %1").arg(version));
    PreparedReport r;
    s >> r.title;
    if (!readStrings(s, r.notes)) broken(QStringLiteral("примечания"));
    s >> count;
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i)
        if (s >> r.styles.emplace_back(); s.status() == QDataStream::Ok && !soundStyle(r.styles.back()))
            broken(QStringLiteral("стиль текста"));
    s >> count;
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) s >> r.pictures.emplace_back();
    s >> count;
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        QByteArray packed;
        s >> packed;
        // Pages come after styles and pictures in the file, so their counts are known when
        // pageFault checks the references.
        if (!unpackPage(packed, version, r.pages.emplace_back())) broken(QStringLiteral("страница %1").arg(i + 1));
        const QString fault = pageFault(r.pages.back(), r.styles.size(), r.pictures.size());
        if (!fault.isEmpty()) broken(QStringLiteral("страница %1: %2").arg(i + 1).arg(fault));
    }
    if (s.status() != QDataStream::Ok) broken(QStringLiteral("файл обрезан"));
    return r;
}

void PreparedReport::saveFile(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces the path only on commit; when save throws,
    // nothing is committed and the old file stays.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, f.errorString()));
    save(f);
    if (!f.commit()) throw AppError(QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, f.errorString()));
}

PreparedReport PreparedReport::loadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не удалось открыть файл «%1»: %2").arg(path, f.errorString()));
    // Besides failing to open, load throws AppError for a damaged or foreign file.
    return load(f);
}
