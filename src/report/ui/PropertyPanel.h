#pragma once
#include "report/FlowEditing.h"
#include "report/ReportDocument.h"
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;

// The properties of the selected objects: place and size in millimetres, font,
// styles, alignment, frame, fill, display format, word wrap, growing, and the
// paragraph setting of flowing text. It shows the first selected object; a
// change applies to every selected one, each change one command.
class PropertyPanel : public QWidget {
    Q_OBJECT
public:
    PropertyPanel(ReportDocument &document, QWidget *parent = nullptr);

    void setSelection(const std::vector<ObjectRef> &selection);
    // The band whose height and data the band rows show.
    void setBand(int band);
    void setDatasets(const QStringList &names);
    // The paragraphs a paragraph setting changes in a flowing text (those the text
    // editor has selected); unset: all of them.
    void setParagraphRange(std::function<std::pair<int, int>(ObjectRef)> range) { m_paragraphRange = std::move(range); }
    // The words being edited in a flowing text (anchor and caret): the looks and the
    // size show and set theirs instead of the whole text's.
    using WordRange = std::function<std::optional<std::pair<FlowPos, FlowPos>>(ObjectRef)>;
    void setWordRange(WordRange range) { m_wordRange = std::move(range); }
    // Reads the selection's properties again (after any change).
    void refresh();

private:
    QDoubleSpinBox *spin(const char *name, double max, double step = 1);
    QCheckBox *check(const char *name, const QString &text);
    // Changes each selected object (skipping those the change does not fit) in one command.
    void apply(const QString &text, const std::function<void(ReportObject &)> &change);
    void applyParagraphs(const QString &text, const std::function<void(FlowParagraph &)> &change);
    void applyRect(int edge, double value);
    // The edited words of the first selected object, if it is a flowing text being typed into.
    std::optional<std::pair<FlowPos, FlowPos>> words() const;
    void clearFields();
    void connectEdits();

    ReportDocument &m_document;
    std::vector<ObjectRef> m_selection;
    int m_band = -1;
    std::function<std::pair<int, int>(ObjectRef)> m_paragraphRange;
    WordRange m_wordRange;
    bool m_reading = false;

    QDoubleSpinBox *m_x, *m_y, *m_w, *m_h;
    QFontComboBox *m_font;
    QDoubleSpinBox *m_size;
    QCheckBox *m_bold, *m_italic, *m_underline;
    QComboBox *m_halign, *m_valign;
    QCheckBox *m_frame[4];
    QDoubleSpinBox *m_frameWidth;
    QComboBox *m_fill;
    QComboBox *m_format;
    QCheckBox *m_wrap, *m_grow;
    QDoubleSpinBox *m_indent, *m_hang, *m_before, *m_after;
    QLineEdit *m_condition;
    QLabel *m_bandName;
    QDoubleSpinBox *m_bandHeight;
    QComboBox *m_bandSource;
    std::vector<QWidget *> m_textOnly, m_flowOnly, m_fontEdits, m_lineEdits;
};
