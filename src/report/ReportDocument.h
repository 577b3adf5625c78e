#pragma once
#include "report/ReportModel.h"
#include <QObject>
#include <QUndoStack>
#include <cmath>
#include <compare>
#include <functional>

// An object of a report: its band and its place in the band (the drawing order).
struct ObjectRef {
    int band = 0;
    int index = 0;
    auto operator<=>(const ObjectRef &) const = default;
};

// The report being designed. It changes only through commands on its undo
// stack, so every change can be undone and redone exactly; views follow its signals.
// Lengths are millimetres, kept to hundredths as the file writes them.
class ReportDocument : public QObject {
    Q_OBJECT
public:
    explicit ReportDocument(QObject *parent = nullptr);
    ~ReportDocument() override;

    const Report &report() const { return m_report; }
    QUndoStack &undoStack() { return m_stack; }
    // Replaces the report and forgets the history; `path` is where saving writes.
    void reset(Report report, const QString &path = {});
    void load(const QString &path);
    // Writes the file it was loaded from (or `path`) and marks the history clean.
    // The report as loaded (nothing changed, or every change undone) is written
    // in the loaded file's own bytes, so a hand-written template keeps its form.
    void save(const QString &path = {});
    const QString &path() const { return m_path; }
    bool isModified() const { return !m_stack.isClean(); }

    const ReportObject &object(ObjectRef ref) const;
    static QRectF rectOf(const ReportObject &object);   // a line's from and to span its rect
    static void setRect(ReportObject &object, const QRectF &rect);
    static QString nameOf(const ReportObject &object);

    // Each of these pushes one command.
    ObjectRef addObject(int band, ReportObject object);
    // Adds copies shifted by `shift`, named anew; returns where they went.
    std::vector<ObjectRef> paste(int band, std::vector<ReportObject> objects, QPointF shift);
    void removeObjects(std::vector<ObjectRef> refs);
    // Replaces objects with changed versions. Successive changes with the same
    // merge key (nudges by the keyboard, typing into one text) undo as one.
    void changeObjects(std::vector<std::pair<ObjectRef, ReportObject>> changes, const QString &text, int mergeKey = -1);
    void changeObject(ObjectRef ref, ReportObject changed, const QString &text, int mergeKey = -1);
    void moveObjects(const std::vector<ObjectRef> &refs, QPointF by, int mergeKey = -1);
    void setObjectRect(ObjectRef ref, const QRectF &rect, int mergeKey = -1);
    // Puts the object last in its band (drawn over the others) or first.
    ObjectRef reorder(ObjectRef ref, bool toFront);
    // A band of the kind, placed after the bands that come before that kind.
    int addBand(BandKind kind, double height);
    void removeBand(int band);
    void setBand(int band, double height, const QString &source, int mergeKey = -1);
    void setPage(const PageSetup &page);
    // The whole report replaced (a recovered copy), as one change.
    void replaceAll(Report report, const QString &text);

    // A copy of objects as a report file's text (the clipboard's), and back.
    QByteArray objectsXml(const std::vector<ObjectRef> &refs) const;
    static std::vector<ReportObject> objectsFromXml(const QByteArray &xml);

    static QString bandCaption(BandKind kind);
    static double rounded(double mm) { return std::round(mm * 100) / 100; }

    // Merge keys for the edits that gather.
    enum MergeKey { MergeNudge = 1, MergeTyping, MergeBandHeight, MergeProperty };

signals:
    // Anything changed (the view repaints, the panels read again).
    void changed();
    // Bands or objects came or went: selections by place are no longer valid.
    void structureChanged();

private:
    friend class DocumentCommand;
    Report &edit() { return m_report; }
    QString uniqueName(const ReportObject &object, const std::vector<QString> &taken) const;

    Report m_report;
    QString m_path;
    QByteArray m_loaded;   // the loaded file's bytes; the report is theirs at undo index 0
    QUndoStack m_stack;
};
