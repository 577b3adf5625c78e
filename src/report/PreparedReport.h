#pragma once
#include <QByteArray>
#include <QFont>
#include <QIODevice>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Prepared pages are plain draw lists. Lengths are hundredths of a millimetre
// from the sheet's top-left corner.

// How a prepared text looks; shared by every text drawn alike.
struct TextStyle {
    QString family;
    double size = 10;            // points
    bool bold = false, italic = false, underline = false;
    quint8 halign = 0, valign = 0;   // HAlign, VAlign
    bool wrap = false;
    quint8 frame = 0;            // FrameSide bits
    qint32 frameWidth = 20;
    QRgb fill = 0;               // 0: no fill

    bool operator==(const TextStyle &) const = default;
    // The font at 100 units per millimetre, the scale every page is measured and painted in.
    QFont font() const;
    int alignmentFlags() const;
};

// Text inside a box keeps this distance from its left and right edges.
constexpr qint32 TextPadding = 50;

struct TextItem {            // 28 bytes: one drawn box
    qint32 x, y, w, h;
    quint32 offset;          // into the page's text arena
    quint32 length;
    quint16 style;
    quint16 flags;           // TextItem::PageNumbers when it holds page marks
    enum : quint16 { PageNumbers = 1 };
};

struct LineItem {
    qint32 x1, y1, x2, y2, width;
};

struct PictureItem {
    qint32 x, y, w, h;       // where the picture is drawn
    qint32 cx, cy, cw, ch;   // its box: drawing is clipped to it
    quint32 image;           // index into the report's pictures
};

// A line of a flowing text as laid out, for exporters that write paragraphs
// (its words are drawn by the text items its pieces name).
struct FlowLine {            // 32 bytes
    qint32 x, y, w, h;
    quint32 offset, length;  // the line's text in the arena, trailing blanks included
    quint32 flow;            // which flowing text of the report, in the order printed
    quint32 paragraph;       // its paragraph in that text as designed
};

struct FlowPiece {           // a text item drawing part of a flow line in one run's look
    quint32 line;            // into the page's flow lines
    quint32 text;            // into the page's texts
    quint32 run;             // in the paragraph as designed
};

// The exact value of a text that prints one number, amount or date and nothing
// else, for exporters that write typed cells.
struct TypedValue {          // 16 bytes
    enum Kind : quint8 { Integer, Decimal, Date };
    quint32 text;            // into the page's texts
    quint8 kind;
    qint8 decimals;          // as printed; -1: as many as the value needs
    quint16 reserved = 0;
    qint64 value;            // Integer as is, Decimal in ten-thousandths, Date as a Julian day
};

// One band as placed on the page; its texts run from `texts` up to the next part's.
struct BandPart {            // 20 bytes
    qint32 y, h;
    quint32 texts;           // its first text item
    quint8 kind;             // BandKind
    quint8 continued;        // 1: the rest of a band parted at the page before
    quint16 reserved = 0;
    quint32 reserved2 = 0;
};

// How a paragraph of a flowing text is set, once for each page it prints on,
// for exporters that write paragraphs. Lengths are hundredths of a millimetre.
struct ParagraphLook {       // 32 bytes
    quint32 flow, paragraph; // as in FlowLine
    qint32 left, width;      // the flowing text's edges on the page
    qint32 indent, hang;     // where the first and the other lines start, from its left edge
    qint16 before, after;    // space above and below
    quint8 align;            // FlowAlign
    quint8 continued;        // 1: begun on the page before
    quint16 reserved = 0;
};

struct PreparedPage {
    qint32 width = 0, height = 0;
    std::vector<TextItem> texts;
    std::vector<LineItem> lines;
    std::vector<PictureItem> pictures;
    std::vector<FlowLine> flowLines;
    std::vector<FlowPiece> flowPieces;
    std::vector<ParagraphLook> paragraphs;   // of the flow lines, in the order printed
    std::vector<TypedValue> values;   // by text, ascending
    std::vector<BandPart> bands;      // from the top
    QString arena;

    QString text(const TextItem &t) const { return arena.mid(t.offset, t.length); }
    size_t bytes() const;
};

// A prepared report: its pages, the styles and pictures they share, and the
// notes left by preparation (unknown names).
class PreparedReport {
public:
    std::vector<TextStyle> styles;
    std::vector<QByteArray> pictures;   // picture file bytes, as given
    std::vector<PreparedPage> pages;
    QStringList notes;
    QString title;

    int pageCount() const { return int(pages.size()); }
    int styleIndex(const TextStyle &style);
    // The text as painted: page marks replaced by the page number and the page count.
    QString displayText(int page, const TextItem &t) const;
    // Changes one prepared text (editing in the preview).
    void setText(int page, int item, const QString &text);

    struct Hit { int page; int item; };
    // The next text containing `needle` after `from` (or before it, backwards), wrapping around.
    std::optional<Hit> find(const QString &needle, Hit from, bool forward) const;

    size_t bytes() const;

    // The prepared-report file (".rkp"). Load throws AppError for a broken file.
    void save(QIODevice &device) const;
    static PreparedReport load(QIODevice &device);
    void saveFile(const QString &path) const;
    static PreparedReport loadFile(const QString &path);
};
