/*
 * Builds a form that shows the properties of the first selected report object and writes each edit
 * back to every selected object. The constructor creates the rows, groups the widgets by the kind
 * of object they fit, wires them in connectEdits, and reruns refresh on every document change.
 * refresh fills the widgets with m_reading set, so the signals its own setters raise are ignored
 * by the handlers. Each edit goes through apply, which copies every selected object, changes the
 * copies and passes them all to one changeObjects call with a caption. For flowing text, paragraph
 * settings are limited by the paragraph range callback, and looks and size follow the word range
 * callback when one is set.
 */
#include "report/ui/PropertyPanel.h"
#include "report/ui/DecimalSpinBox.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Each fill is a caption and an RGBA value kept as the item's data. The value 0 is turned into an
// invalid QColor (no fill) by the fill handler, and refresh maps an invalid fill back to 0 to find
// this entry.
const std::pair<const char *, QRgb> Fills[] = {{"Нет", 0},
                                               {"Жёлтая", 0xfffff2a8},
                                               {"Серая", 0xffe0e0e0},
                                               {"Голубая", 0xffd6e6fb},
                                               {"Зелёная", 0xffd9f2d9},
                                               {"Розовая", 0xfff9dce4}};

// Pointer to the alternative T inside the object, or null when it holds another kind, so each
// change lambda touches only the objects it fits.
template <typename T>
T *as(ReportObject &o) { return std::get_if<T>(&o); }

} // namespace

PropertyPanel::PropertyPanel(ReportDocument &document, QWidget *parent) : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("PropertyPanel"));
    auto *form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_bandName = new QLabel(this);
    m_bandHeight = spin("BandHeight", 3000);
    m_bandSource = new QComboBox(this);
    m_bandSource->setObjectName(QStringLiteral("BandSource"));
    m_bandSource->setEditable(true);
    form->addRow(QStringLiteral("Полоса"), m_bandName);
    form->addRow(QStringLiteral("Высота полосы, мм"), m_bandHeight);
    form->addRow(QStringLiteral("Данные полосы"), m_bandSource);
    // Each band edit writes one part and passes the stored value of the other unchanged. m_reading
    // stops refresh's own setValue from writing back, and m_band < 0 means no band is shown.
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double h) {
        if (!m_reading && m_band >= 0) m_document.setBand(m_band, h, m_document.report().bands[m_band].source);
    });
    // When the text already equals the stored source, setBand is not called. A source that is
    // written is stored trimmed.
    connect(m_bandSource, &QComboBox::currentTextChanged, this, [this](const QString &source) {
        if (!m_reading && m_band >= 0 && source != m_document.report().bands[m_band].source)
            m_document.setBand(m_band, m_document.report().bands[m_band].height, source.trimmed());
    });
    m_x = spin("X", 2000);
    m_y = spin("Y", 3000);
    m_w = spin("Width", 2000);
    m_h = spin("Height", 3000);
    form->addRow(QStringLiteral("Слева, мм"), m_x);
    form->addRow(QStringLiteral("Сверху, мм"), m_y);
    form->addRow(QStringLiteral("Ширина, мм"), m_w);
    form->addRow(QStringLiteral("Высота, мм"), m_h);
    m_font = new QFontComboBox(this);
    m_font->setObjectName(QStringLiteral("Font"));
    m_size = spin("FontSize", 200, 0.5);
    // Qt shows this text instead of the number when the value equals the minimum, 0.
    m_size->setSpecialValueText(QStringLiteral("как в отчёте"));
    form->addRow(QStringLiteral("Шрифт"), m_font);
    form->addRow(QStringLiteral("Размер, пт"), m_size);
    auto *styles = new QHBoxLayout;
    m_bold = check("Bold", QStringLiteral("Жирный"));
    m_italic = check("Italic", QStringLiteral("Курсив"));
    m_underline = check("Underline", QStringLiteral("Подчёркнутый"));
    for (QCheckBox *c : {m_bold, m_italic, m_underline}) styles->addWidget(c);
    form->addRow(QStringLiteral("Начертание"), styles);
    m_halign = new QComboBox(this);
    m_halign->setObjectName(QStringLiteral("HAlign"));
    // The order is the enum order. The fourth entry reaches only flowing paragraphs, because the
    // handler caps a text box's alignment at index 2.
    m_halign->addItems({QStringLiteral("Влево"), QStringLiteral("По центру"), QStringLiteral("Вправо"), QStringLiteral("По ширине")});
    m_valign = new QComboBox(this);
    m_valign->setObjectName(QStringLiteral("VAlign"));
    m_valign->addItems({QStringLiteral("Сверху"), QStringLiteral("По центру"), QStringLiteral("Снизу")});
    form->addRow(QStringLiteral("Выравнивание"), m_halign);
    form->addRow(QStringLiteral("По вертикали"), m_valign);
    auto *frames = new QHBoxLayout;
    // Entry i drives bit i of a text box's frame mask: left 1, top 2, right 4, bottom 8. refresh
    // and the frame handler both use 1 << i.
    const char *sides[4][2] = {{"FrameLeft", "Слева"}, {"FrameTop", "Сверху"}, {"FrameRight", "Справа"}, {"FrameBottom", "Снизу"}};
    for (int i = 0; i < 4; ++i) frames->addWidget(m_frame[i] = check(sides[i][0], QString::fromUtf8(sides[i][1])));
    form->addRow(QStringLiteral("Рамка"), frames);
    m_frameWidth = spin("FrameWidth", 10, 0.1);
    form->addRow(QStringLiteral("Толщина линии, мм"), m_frameWidth);
    m_fill = new QComboBox(this);
    m_fill->setObjectName(QStringLiteral("Fill"));
    // The RGBA value is stored as item data so refresh can find the object's fill with findData.
    for (const auto &[name, rgb] : Fills) m_fill->addItem(QString::fromUtf8(name), QVariant::fromValue(rgb));
    form->addRow(QStringLiteral("Заливка"), m_fill);
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("Format"));
    m_format->setEditable(true);
    // The empty first entry stands for no format. The box is editable, so any other pattern can be
    // typed.
    m_format->addItems({QString(), QStringLiteral("%2.2f"), QStringLiteral("dd.MM.yyyy")});
    form->addRow(QStringLiteral("Формат"), m_format);
    m_wrap = check("Wrap", QStringLiteral("Переносить слова"));
    m_grow = check("Grow", QStringLiteral("Растягивать по тексту"));
    form->addRow(QString(), m_wrap);
    form->addRow(QString(), m_grow);
    m_indent = spin("Indent", 200, 0.5);
    m_hang = spin("Hang", 200, 0.5);
    m_before = spin("Before", 100, 0.5);
    m_after = spin("After", 100, 0.5);
    // Only the first-line indent and the hang may go negative, down to −200 mm. The other spin
    // boxes keep the minimum of 0 set in spin.
    m_indent->setMinimum(-200);
    m_hang->setMinimum(-200);
    form->addRow(QStringLiteral("Первая строка, мм"), m_indent);
    form->addRow(QStringLiteral("Отступ строк, мм"), m_hang);
    form->addRow(QStringLiteral("Интервал перед, мм"), m_before);
    form->addRow(QStringLiteral("Интервал после, мм"), m_after);
    m_condition = new QLineEdit(this);
    m_condition->setObjectName(QStringLiteral("Condition"));
    m_condition->setPlaceholderText(QStringLiteral("[Переменная]: печатать, когда не пусто"));
    form->addRow(QStringLiteral("Условие абзаца"), m_condition);

    // refresh enables these groups by the kind of the first selected object: text box only,
    // flowing text only, either text kind, and text box or line. halign sits with the font edits
    // because both text kinds use it.
    m_textOnly = {m_valign, m_frame[0], m_frame[1], m_frame[2], m_frame[3], m_fill, m_format, m_wrap, m_grow};
    m_flowOnly = {m_indent, m_hang, m_before, m_after, m_condition};
    m_fontEdits = {m_font, m_size, m_bold, m_italic, m_underline, m_halign};
    m_lineEdits = {m_frameWidth};
    connectEdits();
    // Every document change rereads the panel. This also drops selection entries that point past
    // removed objects.
    connect(&m_document, &ReportDocument::changed, this, &PropertyPanel::refresh);
    // With nothing selected, refresh disables and blanks every field. apply also returns early on
    // an empty selection.
    setSelection({});
}

// valueChanged fires only when typing is finished (Enter or focus loss) rather than per keystroke,
// because keyboard tracking is off. The range runs from 0 to max with two decimals.
QDoubleSpinBox *PropertyPanel::spin(const char *name, double max, double step)
{
    auto *s = new DecimalSpinBox(this);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, max);
    s->setDecimals(2);
    s->setSingleStep(step);
    s->setKeyboardTracking(false);
    return s;
}

QCheckBox *PropertyPanel::check(const char *name, const QString &text)
{
    auto *c = new QCheckBox(text, this);
    c->setObjectName(QLatin1String(name));
    return c;
}

void PropertyPanel::setSelection(const std::vector<ObjectRef> &selection)
{
    // The first element is the object whose values are shown. Edits still go to all elements.
    m_selection = selection;
    refresh();
}

void PropertyPanel::setBand(int band)
{
    m_band = band;
    refresh();
}

void PropertyPanel::setDatasets(const QStringList &names)
{
    // clear and addItem raise currentTextChanged, and m_reading keeps those from reaching setBand.
    // The empty first item lets a band show no source, and refresh then restores the band's real
    // source text.
    m_reading = true;
    m_bandSource->clear();
    m_bandSource->addItem(QString());
    m_bandSource->addItems(names);
    m_reading = false;
    refresh();
}

void PropertyPanel::refresh()
{
    const auto &bands = m_document.report().bands;
    // References left dangling by a removal are dropped. For example, {band 1, index 4} goes once
    // band 1 holds only four objects (indices 0–3). A band number past the end resets m_band to -1
    // the same way.
    std::erase_if(m_selection, [&](ObjectRef r) { return r.band >= int(bands.size()) || r.index >= int(bands[r.band].objects.size()); });
    if (m_band >= int(bands.size())) m_band = -1;
    // Stays set until the end, so every signal raised by the setters below is ignored by the
    // handlers.
    m_reading = true;
    const ReportObject *object = m_selection.empty() ? nullptr : &m_document.object(m_selection.front());
    const auto *text = object ? std::get_if<TextBox>(object) : nullptr;
    const auto *flow = object ? std::get_if<FlowText>(object) : nullptr;
    const auto *line = object ? std::get_if<LineObject>(object) : nullptr;
    // The order matters, because later loops override earlier ones. First everything depends on
    // whether there is an object; then the band rows depend on m_band alone; then the kind groups
    // narrow the rest.
    for (QWidget *w : findChildren<QWidget *>()) w->setEnabled(object != nullptr);
    for (QWidget *w : std::initializer_list<QWidget *>{m_bandName, m_bandHeight, m_bandSource}) w->setEnabled(m_band >= 0);
    if (m_band >= 0) {
        const Band &band = bands[m_band];
        m_bandName->setText(ReportDocument::bandCaption(band.kind));
        m_bandHeight->setValue(band.height);
        m_bandSource->setCurrentText(band.source);
        // The source stays editable only for a data band, or for any band that already has a
        // source.
        m_bandSource->setEnabled(band.kind == BandKind::Data || !band.source.isEmpty());
    } else {
        m_bandName->clear();
        m_bandHeight->clear();
        m_bandSource->setCurrentText(QString());
    }
    for (QWidget *w : m_textOnly) w->setEnabled(text);
    for (QWidget *w : m_flowOnly) w->setEnabled(flow);
    for (QWidget *w : m_fontEdits) w->setEnabled(text || flow);
    for (QWidget *w : m_lineEdits) w->setEnabled(text || line);
    clearFields();   // what does not apply to the selection shows nothing, never an earlier object's values
    if (object) {
        const QRectF r = ReportDocument::rectOf(*object);
        m_x->setValue(r.x());
        m_y->setValue(r.y());
        m_w->setValue(r.width());
        m_h->setValue(r.height());
    }
    if (text || flow) {
        // The object's own family is used when it has one; otherwise the report's page font. An
        // empty family therefore means "the page font", matching the font handler, which stores
        // empty when the page font is chosen.
        const QString family = text && !text->family.isEmpty() ? text->family
                             : flow && !flow->family.isEmpty() ? flow->family
                                                               : m_document.report().page.font;
        m_font->setCurrentFont(QFont(family));
        m_font->setEditText(family);   // the name the template holds, not the font that stands in for it here
        // Inside this branch flow is non-null whenever text is null, so the dereference always
        // hits one of them.
        m_size->setValue(text ? text->size : flow->size);
    }
    if (text) {
        m_bold->setChecked(text->bold);
        m_italic->setChecked(text->italic);
        m_underline->setChecked(text->underline);
        m_halign->setCurrentIndex(int(text->halign));
        m_valign->setCurrentIndex(int(text->valign));
        for (int i = 0; i < 4; ++i) m_frame[i]->setChecked(text->frame & (1 << i));
        m_frameWidth->setValue(text->frameWidth);
        // An invalid fill looks up 0, the no-fill entry. A colour not in the list gives -1, which
        // max turns into 0, so the first entry shows.
        const int fill = m_fill->findData(QVariant::fromValue(text->fill.isValid() ? text->fill.rgba() : QRgb(0)));
        m_fill->setCurrentIndex(std::max(0, fill));
        m_format->setCurrentText(text->format);
        m_wrap->setChecked(text->wrap);
        m_grow->setChecked(text->grow);
    } else if (flow && !flow->paragraphs.empty()) {
        // The editor's first paragraph is clamped into range. For example, a range starting at 7
        // on a three-paragraph text shows paragraph 2. Without a callback, paragraph 0 is shown.
        const int first = m_paragraphRange ? std::clamp(m_paragraphRange(m_selection.front()).first, 0, int(flow->paragraphs.size()) - 1) : 0;
        const FlowParagraph &p = flow->paragraphs[first];
        m_halign->setCurrentIndex(int(p.align));
        m_indent->setValue(p.indent);
        m_hang->setValue(p.hang);
        m_before->setValue(p.before);
        m_after->setValue(p.after);
        m_condition->setText(p.condition);
        // The looks of the words being edited, else of the whole text.
        const auto [from, to] = words().value_or(std::pair<FlowPos, FlowPos>{{}, FlowEditing::endOf(*flow)});
        m_bold->setChecked(FlowEditing::hasLook(*flow, from, to, FlowEditing::Look::Bold));
        m_italic->setChecked(FlowEditing::hasLook(*flow, from, to, FlowEditing::Look::Italic));
        m_underline->setChecked(FlowEditing::hasLook(*flow, from, to, FlowEditing::Look::Underline));
        if (words()) {   // the size of the first selected character (of the one before the caret)
            const FlowPos first = std::min(from, to);
            // For a selection from offset 3 to 6, the size is read at offset 4; for a bare caret
            // at 3, at offset 3. A size of 0 or less leaves the field blank.
            const double size = FlowEditing::lookOf(*flow, from == to ? first : FlowPos{first.paragraph, first.offset + 1}).size;
            if (size > 0) m_size->setValue(size);
        }
    } else if (line) {
        m_frameWidth->setValue(line->width);
    }
    m_reading = false;
}

std::optional<std::pair<FlowPos, FlowPos>> PropertyPanel::words() const
{
    // Words count only with exactly one object selected, a word range callback set, and that
    // object a flowing text. The callback itself may still return nullopt.
    if (m_selection.size() != 1 || !m_wordRange || !std::holds_alternative<FlowText>(m_document.object(m_selection.front())))
        return std::nullopt;
    return m_wordRange(m_selection.front());
}

void PropertyPanel::clearFields()
{
    // Every spin box is blanked and every check box unticked, so fields that do not fit the new
    // selection show nothing.
    for (QDoubleSpinBox *s : {m_x, m_y, m_w, m_h, m_size, m_frameWidth, m_indent, m_hang, m_before, m_after}) s->clear();
    for (QCheckBox *c : findChildren<QCheckBox *>()) c->setChecked(false);
    for (QComboBox *c : {static_cast<QComboBox *>(m_font), m_halign, m_valign, m_fill, m_format}) c->setCurrentIndex(-1);
    m_format->setCurrentText(QString());
    // The editable texts are blanked separately from setting the indexes to -1.
    m_font->setEditText(QString());
    m_condition->clear();
}

void PropertyPanel::apply(const QString &text, const std::function<void(ReportObject &)> &change)
{
    // A change made while refresh is reading, or with nothing selected, is dropped.
    if (m_reading || m_selection.empty()) return;
    std::vector<std::pair<ObjectRef, ReportObject>> changes;
    for (ObjectRef ref : m_selection) {
        // Objects the change does not fit go in as unchanged copies. changeObjects then raises
        // changed, which reruns refresh.
        ReportObject changed = m_document.object(ref);
        change(changed);
        changes.emplace_back(ref, std::move(changed));
    }
    m_document.changeObjects(std::move(changes), text);
}

// Every selected flowing text takes the paragraph range of the first selected object, clamped to
// its own paragraphs. For example, range (1, 9) on a four-paragraph text changes paragraphs 1–3,
// and (5, 2) changes only paragraph 3.
void PropertyPanel::applyParagraphs(const QString &text, const std::function<void(FlowParagraph &)> &change)
{
    apply(text, [&](ReportObject &o) {
        auto *flow = as<FlowText>(o);
        if (!flow || flow->paragraphs.empty()) return;
        int first = 0, last = int(flow->paragraphs.size()) - 1;
        if (m_paragraphRange) {
            const auto range = m_paragraphRange(m_selection.front());
            first = std::clamp(range.first, 0, last);
            last = std::clamp(range.second, first, last);
        }
        for (int i = first; i <= last; ++i) change(flow->paragraphs[i]);
    });
}

// Edge 0 moves the left side keeping the width, 1 moves the top keeping the height, 2 sets the
// width and anything else the height. Each selected object gets the same value, so several objects
// line up at one x.
void PropertyPanel::applyRect(int edge, double value)
{
    apply(QStringLiteral("Размер"), [&](ReportObject &o) {
        QRectF r = ReportDocument::rectOf(o);
        switch (edge) {
        case 0: r.moveLeft(value); break;
        case 1: r.moveTop(value); break;
        case 2: r.setWidth(value); break;
        default: r.setHeight(value); break;
        }
        ReportDocument::setRect(o, r);
    });
}

void PropertyPanel::connectEdits()
{
    // The index in this array is the edge number applyRect expects.
    const QDoubleSpinBox *rect[4] = {m_x, m_y, m_w, m_h};
    for (int edge = 0; edge < 4; ++edge)
        connect(rect[edge], &QDoubleSpinBox::valueChanged, this, [this, edge](double v) { applyRect(edge, v); });
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        apply(QStringLiteral("Шрифт"), [&](ReportObject &o) {
            // Choosing the page font stores an empty family, so the object keeps following the
            // page font.
            const QString family = f.family() == m_document.report().page.font ? QString() : f.family();
            if (auto *t = as<TextBox>(o)) t->family = family;
            if (auto *fl = as<FlowText>(o)) fl->family = family;
        });
    });
    // While words of a flowing text are being edited, the size and the looks are theirs.
    connect(m_size, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // This guard is needed here: without it, refresh's own setValue would come back through
        // words() and could call refresh again.
        if (m_reading) return;
        const auto edited = words();
        // A bare caret (anchor equals caret) selects no characters to resize. refresh puts the
        // shown value back instead of changing the whole text.
        if (edited && edited->first == edited->second) return refresh();
        apply(QStringLiteral("Размер шрифта"), [&](ReportObject &o) {
            if (auto *t = as<TextBox>(o)) t->size = v;
            if (auto *f = as<FlowText>(o)) {
                // With words being edited, only that range changes; otherwise the text's base size
                // does.
                if (edited) FlowEditing::setSize(*f, edited->first, edited->second, v);
                else f->size = v;
            }
        });
    });
    const std::pair<QCheckBox *, FlowEditing::Look> looks[] = {
        {m_bold, FlowEditing::Look::Bold}, {m_italic, FlowEditing::Look::Italic}, {m_underline, FlowEditing::Look::Underline}};
    for (const auto &[box, look] : looks)
        connect(box, &QCheckBox::toggled, this, [this, look](bool on) {
            if (m_reading) return;
            const auto edited = words();
            // Same rule as for the size: with a bare caret the box is reset rather than applied.
            if (edited && edited->first == edited->second) return refresh();
            apply(QStringLiteral("Начертание"), [&](ReportObject &o) {
                if (auto *t = as<TextBox>(o))
                    (look == FlowEditing::Look::Bold ? t->bold : look == FlowEditing::Look::Italic ? t->italic : t->underline) = on;
                if (auto *f = as<FlowText>(o)) {
                    // Without edited words, the look spans from the default position to the end of
                    // the text.
                    const auto [from, to] = edited.value_or(std::pair<FlowPos, FlowPos>{{}, FlowEditing::endOf(*f)});
                    FlowEditing::setLook(*f, from, to, look, on);
                }
            });
        });
    connect(m_halign, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The first selected object decides the path. If it is a flowing text, the paragraph range
        // takes any of the four alignments; otherwise text boxes take it, capped at index 2. With
        // nothing selected, apply returns early on either path.
        if (std::holds_alternative<FlowText>(m_selection.empty() ? ReportObject{} : m_document.object(m_selection.front())))
            applyParagraphs(QStringLiteral("Выравнивание"), [&](FlowParagraph &p) { p.align = FlowAlign(i); });
        else
            apply(QStringLiteral("Выравнивание"), [&](ReportObject &o) {
                if (auto *t = as<TextBox>(o)) t->halign = HAlign(std::min(i, 2));
            });
    });
    connect(m_valign, &QComboBox::currentIndexChanged, this, [this](int i) {
        apply(QStringLiteral("Выравнивание"), [&](ReportObject &o) {
            if (auto *t = as<TextBox>(o)) t->valign = VAlign(i);
        });
    });
    for (int side = 0; side < 4; ++side)
        connect(m_frame[side], &QCheckBox::toggled, this, [this, side](bool on) {
            apply(QStringLiteral("Рамка"), [&](ReportObject &o) {
                // Sets or clears bit `side`. For example, ticking side 2 on frame 0b0011 gives
                // 0b0111.
                if (auto *t = as<TextBox>(o)) t->frame = on ? t->frame | (1 << side) : t->frame & ~(1 << side);
            });
        });
    // One field serves both a text box's frame width and a line's width.
    connect(m_frameWidth, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        apply(QStringLiteral("Толщина линии"), [&](ReportObject &o) {
            if (auto *t = as<TextBox>(o)) t->frameWidth = v;
            if (auto *l = as<LineObject>(o)) l->width = v;
        });
    });
    connect(m_fill, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The item's stored RGBA; 0 becomes an invalid QColor, which is no fill.
        const QRgb rgb = m_fill->itemData(i).value<QRgb>();
        apply(QStringLiteral("Заливка"), [&](ReportObject &o) {
            if (auto *t = as<TextBox>(o)) t->fill = rgb ? QColor::fromRgba(rgb) : QColor();
        });
    });
    connect(m_format, &QComboBox::currentTextChanged, this, [this](const QString &f) {
        apply(QStringLiteral("Формат"), [&](ReportObject &o) {
            if (auto *t = as<TextBox>(o)) t->format = f;
        });
    });
    connect(m_wrap, &QCheckBox::toggled, this, [this](bool on) {
        apply(QStringLiteral("Перенос слов"), [&](ReportObject &o) {
            if (auto *t = as<TextBox>(o)) t->wrap = on;
        });
    });
    connect(m_grow, &QCheckBox::toggled, this, [this](bool on) {
        apply(QStringLiteral("Растягивание"), [&](ReportObject &o) {
            if (auto *t = as<TextBox>(o)) t->grow = on;
        });
    });
    // Each spin box is paired with the paragraph field it writes. The value goes through
    // ReportDocument::rounded before it is stored.
    const std::pair<QDoubleSpinBox *, double FlowParagraph::*> spacing[] = {
        {m_indent, &FlowParagraph::indent}, {m_hang, &FlowParagraph::hang}, {m_before, &FlowParagraph::before}, {m_after, &FlowParagraph::after}};
    for (const auto &[box, field] : spacing)
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, field](double v) {
            applyParagraphs(QStringLiteral("Абзац"), [&](FlowParagraph &p) { p.*field = ReportDocument::rounded(v); });
        });
    // The condition is applied when editing finishes (Enter or focus loss) rather than on each
    // change, and it is stored trimmed.
    connect(m_condition, &QLineEdit::editingFinished, this, [this] {
        const QString condition = m_condition->text().trimmed();
        applyParagraphs(QStringLiteral("Условие абзаца"), [&](FlowParagraph &p) { p.condition = condition; });
    });
}
