/*
 * Keeps the report being designed and changes it only by pushing commands onto a QUndoStack. Each
 * public edit builds a command that holds the exact before and after state; the stack runs its
 * redo at once and its undo later. Commands reach the report through DocumentCommand, which edits
 * it and then emits structureChanged (when bands or objects come, go or change drawing order)
 * followed by changed. Objects are addressed by band and index, so any command that inserts,
 * removes or reorders changes what refs held elsewhere point at. Lengths are rounded to hundredths
 * before they enter a command, and saving writes either the loaded bytes or a fresh serialization.
 */
#include "report/ReportDocument.h"
#include "report/ReportFile.h"
#include <algorithm>

// Every change of the document is one of these; each keeps exactly what it
// replaced, so undoing gives back the report as it was.
class DocumentCommand : public QUndoCommand {
public:
    // The text is the entry shown in undo menus. Each command holds a reference to the document,
    // so the document has to outlive its stack's commands.
    DocumentCommand(ReportDocument &document, const QString &text) : QUndoCommand(text), m_document(document) {}

protected:
    // The only write access to the report goes through the document's private edit(). The friend
    // declaration names DocumentCommand alone, so derived commands must come through here.
    Report &report() { return m_document.edit(); }
    // structureChanged is emitted before changed, so listeners can drop place-based selections
    // before they read the report again.
    void notify(bool structure)
    {
        if (structure) emit m_document.structureChanged();
        emit m_document.changed();
    }
    ReportDocument &m_document;
};

namespace {

using Placed = std::vector<std::pair<ObjectRef, ReportObject>>;

// Objects put in (or taken out of) their places; ascending by place.
class ObjectsPresence : public DocumentCommand {
public:
    // Objects are sorted by ref so put can insert in ascending order and take can erase in
    // descending order. The refs are the places the objects hold while they are present.
    ObjectsPresence(ReportDocument &d, const QString &text, Placed objects, bool insert)
        : DocumentCommand(d, text), m_objects(std::move(objects)), m_insert(insert)
    {
        std::sort(m_objects.begin(), m_objects.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    }
    // An insert command puts on redo and takes on undo; a removal does the reverse, so one class
    // serves both.
    void redo() override { m_insert ? put() : take(); }
    void undo() override { m_insert ? take() : put(); }

private:
    void put()
    {
        // Ascending order makes each ref final. Inserting X at 1 and Y at 3 into [A, B, C] gives
        // [A, X, B, C], then [A, X, B, Y, C], where both sit at their refs.
        for (const auto &[ref, object] : m_objects) {
            auto &objects = report().bands[ref.band].objects;
            objects.insert(objects.begin() + ref.index, object);
        }
        notify(true);
    }
    void take()
    {
        // Erasing from the highest ref down keeps the lower refs pointing at the objects they
        // name.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            auto &objects = report().bands[it->first.band].objects;
            objects.erase(objects.begin() + it->first.index);
        }
        notify(true);
    }
    Placed m_objects;
    bool m_insert;
};

// Replaces objects in place with whole stored copies. The band's object count and order stay the
// same, so no structure signal is sent.
class ChangeObjects : public DocumentCommand {
public:
    struct Change {
        ObjectRef ref;
        ReportObject before, after;
    };
    ChangeObjects(ReportDocument &d, const QString &text, std::vector<Change> changes, int key)
        : DocumentCommand(d, text), m_changes(std::move(changes)), m_key(key) {}
    void redo() override { apply(&Change::after); }
    void undo() override { apply(&Change::before); }
    // Qt merges a pushed command into the previous one only when both ids are equal and not -1,
    // which is the default merge key.
    int id() const override { return m_key; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *o = static_cast<const ChangeObjects *>(other);
        // Merging needs the same objects in the same order. This command then keeps its own before
        // states and takes the newer after states, so one undo returns to the state before the
        // first nudge.
        if (o->m_changes.size() != m_changes.size()) return false;
        for (size_t i = 0; i < m_changes.size(); ++i)
            if (o->m_changes[i].ref != m_changes[i].ref) return false;
        for (size_t i = 0; i < m_changes.size(); ++i) m_changes[i].after = o->m_changes[i].after;
        return true;
    }

private:
    // side picks before or after through a pointer to member, so redo and undo share one loop.
    void apply(ReportObject Change::*side)
    {
        for (const Change &c : m_changes) report().bands[c.ref.band].objects[c.ref.index] = c.*side;
        notify(false);
    }
    std::vector<Change> m_changes;
    int m_key;
};

// Moves one object to another index in its band, which changes its drawing order. Undo moves it
// back by swapping the two indices.
class ReorderObject : public DocumentCommand {
public:
    ReorderObject(ReportDocument &d, const QString &text, int band, int from, int to)
        : DocumentCommand(d, text), m_band(band), m_from(from), m_to(to) {}
    void redo() override { move(m_from, m_to); }
    void undo() override { move(m_to, m_from); }

private:
    void move(int from, int to)
    {
        auto &objects = report().bands[m_band].objects;
        // The object is taken out first, so to counts positions in the band without it. Moving
        // index 0 to the last index 2 of [A, B, C] erases A to give [B, C], then inserts at 2, the
        // end.
        ReportObject object = std::move(objects[from]);
        objects.erase(objects.begin() + from);
        objects.insert(objects.begin() + to, std::move(object));
        notify(true);
    }
    int m_band, m_from, m_to;
};

// A band put in or taken out, with the places of the unknown elements among the bands.
class BandPresence : public DocumentCommand {
public:
    // Both unknown-element lists are computed once here, from the report as it is before the
    // command runs. Each pair counts the bands that precede the element.
    BandPresence(ReportDocument &d, const QString &text, int index, Band band, bool insert)
        : DocumentCommand(d, text), m_index(index), m_band(std::move(band)), m_insert(insert),
          m_unknownBefore(d.report().unknown)
    {
        m_unknownAfter = m_unknownBefore;
        // Elements after the changed place shift by one. With bands [P, D], inserting at index 1
        // turns an element counted at 2 (after D) into 3, while one counted at 1 stays before the
        // new band. Removing index 1 turns that 2 into 1.
        for (auto &[bandsBefore, node] : m_unknownAfter)
            if (bandsBefore > index) bandsBefore += insert ? 1 : -1;
    }
    void redo() override { m_insert ? put(m_unknownAfter) : take(m_unknownAfter); }
    void undo() override { m_insert ? take(m_unknownBefore) : put(m_unknownBefore); }

private:
    void put(const std::vector<std::pair<int, XmlNode>> &unknown)
    {
        // The stored band is copied in, so the command keeps its own copy for the next redo.
        report().bands.insert(report().bands.begin() + m_index, m_band);
        report().unknown = unknown;
        notify(true);
    }
    void take(const std::vector<std::pair<int, XmlNode>> &unknown)
    {
        report().bands.erase(report().bands.begin() + m_index);
        report().unknown = unknown;
        notify(true);
    }
    int m_index;
    Band m_band;
    bool m_insert;
    std::vector<std::pair<int, XmlNode>> m_unknownBefore, m_unknownAfter;
};

// Sets a band's height and data source together; the band's kind and objects are left as they are.
class ChangeBand : public DocumentCommand {
public:
    struct State {
        double height;
        QString source;
    };
    ChangeBand(ReportDocument &d, const QString &text, int band, State before, State after, int key)
        : DocumentCommand(d, text), m_band(band), m_before(std::move(before)), m_after(std::move(after)), m_key(key) {}
    void redo() override { apply(m_after); }
    void undo() override { apply(m_before); }
    int id() const override { return m_key; }
    // Edits of the same band with the same key gather: the first before state is kept and the
    // latest after state is taken.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *o = static_cast<const ChangeBand *>(other);
        if (o->m_band != m_band) return false;
        m_after = o->m_after;
        return true;
    }

private:
    void apply(const State &s)
    {
        Band &b = report().bands[m_band];
        b.height = s.height;
        b.source = s.source;
        notify(false);
    }
    int m_band;
    State m_before, m_after;
    int m_key;
};

// Swaps the whole page setup. As with ChangeObjects, only changed is emitted.
class ChangePage : public DocumentCommand {
public:
    ChangePage(ReportDocument &d, const QString &text, PageSetup before, PageSetup after)
        : DocumentCommand(d, text), m_before(std::move(before)), m_after(std::move(after)) {}
    void redo() override { apply(m_after); }
    void undo() override { apply(m_before); }

private:
    void apply(const PageSetup &page)
    {
        report().page = page;
        notify(false);
    }
    PageSetup m_before, m_after;
};

// Stores two full reports, so undo and redo restore everything, unknown elements included.
class ReplaceAll : public DocumentCommand {
public:
    ReplaceAll(ReportDocument &d, const QString &text, Report before, Report after)
        : DocumentCommand(d, text), m_before(std::move(before)), m_after(std::move(after)) {}
    void redo() override { report() = m_after; notify(true); }
    void undo() override { report() = m_before; notify(true); }

private:
    Report m_before, m_after;
};

// Objects compare as the file writes them.
bool sameObject(const ReportObject &a, const ReportObject &b)
{
    // Different alternatives of the variant never count as the same, even if they would serialize
    // alike.
    if (a.index() != b.index()) return false;
    Report ra, rb;
    ra.bands.emplace_back().objects.push_back(a);
    rb.bands.emplace_back().objects.push_back(b);
    return ReportFile::serialize(ra) == ReportFile::serialize(rb);
}

// The table follows the order of the variant's alternatives and is indexed by object.index().
QString prefixOf(const ReportObject &object)
{
    static const char *const prefixes[] = {"Text", "Picture", "Line", "", "Flow"};
    return QLatin1String(prefixes[object.index()]);
}

// Only alternatives other than XmlNode carry a name; an XmlNode is left as it is.
void setName(ReportObject &object, const QString &name)
{
    std::visit([&](auto &o) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(o)>, XmlNode>) o.name = name;
    }, object);
}

QRectF roundedRect(const QRectF &r)
{
    return QRectF(ReportDocument::rounded(r.x()), ReportDocument::rounded(r.y()), ReportDocument::rounded(r.width()),
                  ReportDocument::rounded(r.height()));
}

QPointF roundedPoint(QPointF p) { return QPointF(ReportDocument::rounded(p.x()), ReportDocument::rounded(p.y())); }

} // namespace

// cleanChanged is forwarded to changed, so views learn when the document becomes modified or
// unmodified, including after a save or an undo back to the clean point.
ReportDocument::ReportDocument(QObject *parent) : QObject(parent)
{
    connect(&m_stack, &QUndoStack::cleanChanged, this, &ReportDocument::changed);
}

ReportDocument::~ReportDocument() = default;

// The stack is cleared before the report is replaced, so no command is left pointing at places in
// the new report. m_loaded is dropped because the new report did not come from those bytes.
void ReportDocument::reset(Report report, const QString &path)
{
    m_stack.clear();
    m_report = std::move(report);
    m_path = path;
    m_loaded.clear();
    emit structureChanged();
    emit changed();
}

// Reading and parsing both happen before reset. A file that fails to open or parse throws AppError
// and leaves the document untouched. m_loaded is set after reset, because reset clears it.
void ReportDocument::load(const QString &path)
{
    QByteArray bytes = ReportFile::read(path);
    reset(ReportFile::parse(bytes), path);
    m_loaded = std::move(bytes);
}

// An empty path saves to where the report was loaded or last saved.
void ReportDocument::save(const QString &path)
{
    const QString target = path.isEmpty() ? m_path : path;
    // Index 0 means no command is applied, so the report equals what was parsed from m_loaded and
    // those bytes are written as read. Any applied command makes the report be serialized anew.
    if (!m_loaded.isEmpty() && m_stack.index() == 0) ReportFile::write(m_loaded, target);
    else ReportFile::save(m_report, target);
    // Path and clean state change only after the write. A failed write throws and leaves both as
    // they were.
    m_path = target;
    m_stack.setClean();
}

// at() throws std::out_of_range for a ref outside the report instead of reading past the vectors.
const ReportObject &ReportDocument::object(ObjectRef ref) const { return m_report.bands.at(ref.band).objects.at(ref.index); }

// A line's rect is the normalized box of its two ends. An XmlNode has no place and yields an empty
// rect.
QRectF ReportDocument::rectOf(const ReportObject &object)
{
    return std::visit([](const auto &o) -> QRectF {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, LineObject>) return QRectF(o.from, o.to).normalized();
        else if constexpr (std::is_same_v<T, XmlNode>) return {};
        else return o.rect;
    }, object);
}

void ReportDocument::setRect(ReportObject &object, const QRectF &rect)
{
    const QRectF r = roundedRect(rect);
    std::visit([&](auto &o) {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, LineObject>) {
            // The ends keep their places relative to the box, so a rising line stays rising.
            const QRectF old = QRectF(o.from, o.to).normalized();
            // Each end keeps its fraction of the old box. A line from (10, 20) to (30, 10) has the
            // box (10, 10, 20×10), so from sits at fractions (0, 1) and to at (1, 0). In the box
            // (0, 0, 40×20) they become (0, 20) and (40, 0). A zero width or height puts both ends
            // on the left or top edge.
            const auto map = [&](QPointF p) {
                const double fx = old.width() > 0 ? (p.x() - old.x()) / old.width() : 0;
                const double fy = old.height() > 0 ? (p.y() - old.y()) / old.height() : 0;
                return roundedPoint(QPointF(r.x() + fx * r.width(), r.y() + fy * r.height()));
            };
            o.from = map(o.from);
            o.to = map(o.to);
        } else if constexpr (!std::is_same_v<T, XmlNode>) {
            o.rect = r;
        }
    }, object);
}

QString ReportDocument::nameOf(const ReportObject &object)
{
    return std::visit([](const auto &o) -> QString {
        if constexpr (std::is_same_v<std::decay_t<decltype(o)>, XmlNode>) return {};
        else return o.name;
    }, object);
}

// Names compare case-insensitively against the names already given in the same operation (taken)
// and against every object of the report. That includes the object itself if it is already there.
QString ReportDocument::uniqueName(const ReportObject &object, const std::vector<QString> &taken) const
{
    const auto used = [&](const QString &name) {
        for (const QString &t : taken)
            if (t.compare(name, Qt::CaseInsensitive) == 0) return true;
        for (const Band &b : m_report.bands)
            for (const ReportObject &o : b.objects)
                if (nameOf(o).compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    const QString own = nameOf(object);
    // The object's own name is kept when it is set and free. An empty name or a clash falls
    // through to the prefix plus the smallest free number, so with Text1 and text2 taken a text
    // box gets Text3.
    if (!own.isEmpty() && !used(own)) return own;
    for (int n = 1;; ++n)
        if (const QString name = prefixOf(object) + QString::number(n); !used(name)) return name;
}

// The new object is appended, so it is drawn over the band's other objects. The returned ref is
// valid once the push has run redo.
ObjectRef ReportDocument::addObject(int band, ReportObject object)
{
    setName(object, uniqueName(object, {}));
    const ObjectRef ref{band, int(m_report.bands.at(band).objects.size())};
    m_stack.push(new ObjectsPresence(*this, QStringLiteral("Добавление объекта"), {{ref, std::move(object)}}, true));
    return ref;
}

// Unknown XML elements are skipped. The rest get consecutive indices after the band's last object.
std::vector<ObjectRef> ReportDocument::paste(int band, std::vector<ReportObject> objects, QPointF shift)
{
    Placed placed;
    std::vector<QString> taken;
    std::vector<ObjectRef> refs;
    int index = int(m_report.bands.at(band).objects.size());
    for (ReportObject &object : objects) {
        if (std::holds_alternative<XmlNode>(object)) continue;
        // The report does not yet hold the pasted copies, so names already handed out in this
        // paste are passed as taken. This keeps two copies from getting the same name.
        const QString name = uniqueName(object, taken);
        taken.push_back(name);
        setName(object, name);
        // The shift goes through setRect, so positions are rounded and a line keeps its direction.
        setRect(object, rectOf(object).translated(shift));
        refs.push_back({band, index++});
        placed.emplace_back(refs.back(), std::move(object));
    }
    // When nothing is left to paste, no command is pushed and the returned list is empty.
    if (!placed.empty()) m_stack.push(new ObjectsPresence(*this, QStringLiteral("Вставка"), std::move(placed), true));
    return refs;
}

// Duplicates and order do not matter: refs are sorted and made unique. Each object is copied
// before removal so undo can put it back in its place.
void ReportDocument::removeObjects(std::vector<ObjectRef> refs)
{
    std::sort(refs.begin(), refs.end());
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    if (refs.empty()) return;
    Placed placed;
    for (ObjectRef ref : refs) placed.emplace_back(ref, object(ref));
    m_stack.push(new ObjectsPresence(*this, QStringLiteral("Удаление"), std::move(placed), false));
}

// Changes that leave an object serializing the same are dropped. If none remain, no command is
// pushed, so a no-op edit adds no undo step and does not mark the document modified.
void ReportDocument::changeObjects(std::vector<std::pair<ObjectRef, ReportObject>> changes, const QString &text, int mergeKey)
{
    std::vector<ChangeObjects::Change> list;
    for (auto &[ref, after] : changes)
        if (!sameObject(object(ref), after)) list.push_back({ref, object(ref), std::move(after)});
    if (!list.empty()) m_stack.push(new ChangeObjects(*this, text, std::move(list), mergeKey));
}

void ReportDocument::changeObject(ObjectRef ref, ReportObject changed, const QString &text, int mergeKey)
{
    changeObjects({{ref, std::move(changed)}}, text, mergeKey);
}

// Lines move both ends and boxes move their rect, each rounded after adding by. XmlNode entries
// pass through unchanged and are then dropped by changeObjects as equal.
void ReportDocument::moveObjects(const std::vector<ObjectRef> &refs, QPointF by, int mergeKey)
{
    std::vector<std::pair<ObjectRef, ReportObject>> changes;
    for (ObjectRef ref : refs) {
        ReportObject moved = object(ref);
        std::visit([&](auto &o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, LineObject>) {
                o.from = roundedPoint(o.from + by);
                o.to = roundedPoint(o.to + by);
            } else if constexpr (!std::is_same_v<T, XmlNode>) {
                o.rect = roundedRect(o.rect.translated(by));
            }
        }, moved);
        changes.emplace_back(ref, std::move(moved));
    }
    changeObjects(std::move(changes), QStringLiteral("Перемещение"), mergeKey);
}

void ReportDocument::setObjectRect(ObjectRef ref, const QRectF &rect, int mergeKey)
{
    ReportObject changed = object(ref);
    setRect(changed, rect);
    changeObject(ref, std::move(changed), QStringLiteral("Размер"), mergeKey);
}

// To front means the last index, drawn over the others. An object already at the target index
// pushes no command. The returned ref is where the object ends up.
ObjectRef ReportDocument::reorder(ObjectRef ref, bool toFront)
{
    const int last = int(m_report.bands.at(ref.band).objects.size()) - 1;
    const int to = toFront ? last : 0;
    if (to != ref.index)
        m_stack.push(new ReorderObject(*this, toFront ? QStringLiteral("На передний план") : QStringLiteral("На задний план"), ref.band, ref.index, to));
    return {ref.band, to};
}

// Ranks give the top-to-bottom order of band kinds; a value outside the switch counts as data.
static int bandRank(BandKind kind)
{
    switch (kind) {
    case BandKind::PageHeader: return 0;
    case BandKind::Title: return 1;
    case BandKind::ColumnHeader: return 2;
    case BandKind::Data: return 3;
    case BandKind::Summary: return 4;
    case BandKind::PageFooter: return 5;
    }
    return 3;
}

// The new band goes after the last band whose rank is at most its own. With [page header, data,
// page footer], a summary (rank 4) goes at index 2, before the footer; a second data band also
// goes at 2.
int ReportDocument::addBand(BandKind kind, double height)
{
    int index = 0;
    for (int i = 0; i < int(m_report.bands.size()); ++i)
        if (bandRank(m_report.bands[i].kind) <= bandRank(kind)) index = i + 1;
    Band band;
    band.kind = kind;
    band.height = rounded(height);
    m_stack.push(new BandPresence(*this, QStringLiteral("Добавление полосы"), index, std::move(band), true));
    return index;
}

// The removed band is copied into the command whole, objects included, for undo.
void ReportDocument::removeBand(int band)
{
    m_stack.push(new BandPresence(*this, QStringLiteral("Удаление полосы"), band, m_report.bands.at(band), false));
}

// The height is clamped at zero and rounded before it is stored.
void ReportDocument::setBand(int band, double height, const QString &source, int mergeKey)
{
    const Band &b = m_report.bands.at(band);
    m_stack.push(new ChangeBand(*this, QStringLiteral("Полоса"), band, {b.height, b.source}, {rounded(std::max(0.0, height)), source}, mergeKey));
}

// Only the margins are rounded; paper, orientation and font are taken as given.
void ReportDocument::setPage(const PageSetup &page)
{
    PageSetup after = page;
    after.margins = QMarginsF(rounded(page.margins.left()), rounded(page.margins.top()), rounded(page.margins.right()),
                              rounded(page.margins.bottom()));
    m_stack.push(new ChangePage(*this, QStringLiteral("Параметры страницы"), m_report.page, std::move(after)));
}

// The current report is copied as the before state.
void ReportDocument::replaceAll(Report report, const QString &text)
{
    m_stack.push(new ReplaceAll(*this, text, m_report, std::move(report)));
}

// Objects are wrapped, in the order refs gives, in one band of an otherwise default report, so the
// text is a full report file.
QByteArray ReportDocument::objectsXml(const std::vector<ObjectRef> &refs) const
{
    Report copy;
    Band &band = copy.bands.emplace_back();
    for (ObjectRef ref : refs) band.objects.push_back(object(ref));
    return ReportFile::serialize(copy);
}

// Objects from every band are gathered in file order. Unknown elements come back as XmlNode
// objects, and malformed text throws AppError from parse.
std::vector<ReportObject> ReportDocument::objectsFromXml(const QByteArray &xml)
{
    std::vector<ReportObject> out;
    for (Band &band : ReportFile::parse(xml).bands)
        for (ReportObject &object : band.objects) out.push_back(std::move(object));
    return out;
}

// Captions for the band kinds; a value outside the switch gets an empty caption.
QString ReportDocument::bandCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::Title: return QStringLiteral("Заголовок");
    case BandKind::PageHeader: return QStringLiteral("Верхний колонтитул");
    case BandKind::ColumnHeader: return QStringLiteral("Заголовок колонок");
    case BandKind::Data: return QStringLiteral("Данные");
    case BandKind::Summary: return QStringLiteral("Итог");
    case BandKind::PageFooter: return QStringLiteral("Нижний колонтитул");
    }
    return {};
}
