#pragma once
#include "report/KeptXml.h"
#include <QColor>
#include <QRectF>
#include <QString>
#include <vector>

// A flowing text (a contract's clauses): paragraphs of runs, laid out line by
// line, growing with its band and continuing on the next page.

// A piece of a paragraph with one look. A [variable] or [field] lies wholly in
// one run, and its value takes that run's look.
struct FlowRun {
    QString text;
    bool bold = false, italic = false, underline = false;
    double size = 0;           // points; 0: the flowing text's size
    QColor fill;               // invalid: none (a highlighted value)
    ExtraAttributes extra;
};

enum class FlowAlign : quint8 { Left, Center, Right, Justify };

// Lengths are millimetres.
struct FlowParagraph {
    std::vector<FlowRun> runs;
    FlowAlign align = FlowAlign::Left;
    double indent = 0;         // where the first line starts
    double hang = 0;           // where the other lines start (a hanging indent for "1. …")
    double before = 0, after = 0;
    bool keepWithNext = false; // never the last paragraph on a page when another follows
    bool keepTogether = false; // never split over two pages (a signature block)
    QString condition;         // "[Ипотека]": printed only when this is not empty
    ExtraAttributes extra;
    std::vector<XmlNode> unknown;   // elements among the runs, written back after them
};

struct FlowText {
    QString name;
    QRectF rect;               // in the band; a height of 0 takes the laid-out height
    QString family;            // empty: the report's font
    double size = 0;           // points; 0: the report's size
    std::vector<FlowParagraph> paragraphs;
    ExtraAttributes extra;
    std::vector<XmlNode> unknown;   // elements among the paragraphs, written back after them
};
