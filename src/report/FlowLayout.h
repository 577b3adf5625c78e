#pragma once
#include "report/Expression.h"
#include "report/FlowText.h"
#include "report/PreparedReport.h"
#include <QFont>
#include <QRect>
#include <QTextLayout>
#include <optional>
#include <vector>

struct PageSetup;

// One laid-out line of a flowing text. Lengths are hundredths of a millimetre
// from the flowing text's top-left corner.
struct LaidLine {
    // A stretch of the line in one run's look, drawn as one prepared text. A
    // justified line is cut into its words, each where the justification put it.
    struct Piece {
        qint32 x, y, w, h;
        int from, length;      // in the line's text
        int run;               // in the paragraph as designed
        quint16 style;
        bool pageNumbers;
    };
    qint32 x, y, w, h;
    int paragraph;             // as designed
    QString text;              // trailing blanks included: a paragraph's lines join to its text
    // Where a page may end above this line: the top of the line itself, or,
    // when the line must stay with the one before (two lines on each side of a
    // break, keep together, keep with next), that line's top.
    qint32 glueTop;
    std::vector<Piece> pieces;
};

// How a printed paragraph is set, in hundredths of a millimetre.
struct LaidParagraph {
    int index;                 // as designed
    FlowAlign align;
    qint32 indent, hang, before, after;
};

struct LaidFlow {
    std::vector<LaidLine> lines;
    std::vector<LaidParagraph> paragraphs;   // those printed, in order
    qint32 width = 0;
    qint32 height = 0;
};

// A flowing text compiled once (every [expression] resolved, every run's style
// and font known) and laid out with QTextLayout for each band it prints in.
class CompiledFlow {
public:
    static CompiledFlow compile(const FlowText &flow, const PageSetup &page, const ExpressionScope &scope,
                                PreparedReport &out);

    // The printed paragraphs (their conditions met, [#] counting them) in lines.
    LaidFlow layout(EvaluationState state) const;
    const QRect &rect() const { return m_rect; }
    void collectFields(std::vector<std::vector<int>> &perSource) const;

private:
    struct Run {
        CompiledText text;
        quint16 style = 0;
        QFont font;
        qreal ascent = 0, height = 0;
    };
    struct Paragraph {
        std::vector<Run> runs;
        int index = 0;
        FlowAlign align = FlowAlign::Left;
        qreal indent = 0, hang = 0, before = 0, after = 0;
        bool keepWithNext = false, keepTogether = false;
        bool numbered = false;   // holds [#]
        std::optional<CompiledText> condition;
    };

    void layoutParagraph(const Paragraph &p, const EvaluationState &state, bool gluedToPrevious, qreal &y,
                         LaidFlow &out) const;
    static void addPieces(const Paragraph &p, const std::vector<int> &runStarts, const QTextLine &line,
                          qint32 top, bool justified, LaidLine &out);

    QRect m_rect;
    QFont m_font;
    std::vector<Paragraph> m_paragraphs;
};
