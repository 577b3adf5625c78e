#pragma once
#include <QByteArray>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QStringView>
#include <vector>

// One font face as a PDF embeds it: the TrueType glyphs the document drew (the others
// left empty, so glyph numbers stay as they are), their widths, and the text each
// glyph stands for, so that readers find the words again.
class PdfFont {
public:
    explicit PdfFont(const QRawFont &font);

    // The advance of a glyph in thousandths of the font's size.
    double width(quint32 glyph) const;
    // Notes the glyphs of a run as used and learns the text of those not met yet.
    void use(const QGlyphRun &run, QStringView text);

    // False for a face without TrueType outlines: its glyphs are drawn as shapes then.
    bool embeddable() const { return m_trueType && m_numGlyphs > 0; }
    QByteArray postScriptName() const { return m_name; }
    bool italic() const { return m_italic; }
    // In thousandths of the font's size.
    QByteArray boundingBox() const;
    int ascent() const { return scaled(m_ascent); }
    int descent() const { return scaled(m_descent); }
    int capHeight() const { return scaled(m_capHeight); }
    double italicAngle() const { return m_italicAngle; }

    // The font program: a TrueType font of the used glyphs.
    QByteArray program() const;
    // The /W array of the used glyphs and the ToUnicode CMap.
    QByteArray widths() const;
    QByteArray toUnicode() const;

private:
    int scaled(int units) const { return int(std::lround(units * 1000.0 / m_unitsPerEm)); }
    void learn(const QGlyphRun &run, QStringView text);
    QByteArray subsetGlyphs(QByteArray &loca) const;

    QRawFont m_font;
    bool m_trueType = false, m_italic = false;
    QByteArray m_name;
    int m_unitsPerEm = 1000, m_numGlyphs = 0;
    int m_bbox[4] = {};
    int m_ascent = 0, m_descent = 0, m_capHeight = 0;
    double m_italicAngle = 0;
    std::vector<quint16> m_advances;   // in font units, by glyph
    std::vector<bool> m_used;
    std::vector<QString> m_text;       // what each glyph stands for, empty while not known
};
