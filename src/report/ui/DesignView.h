#pragma once
#include "report/PagePainter.h"
#include "report/Preparer.h"
#include "report/ReportDocument.h"
#include <QWidget>
#include <memory>
#include <optional>

// The design page: the sheet with its margins, the bands as labelled strips
// and their objects, drawn by the engine's own painter from the bands as
// prepared, so the page looks as it prints. Objects are selected with a click,
// Shift+click or a rubber band, moved and resized with the mouse (snapped to a
// 1 mm grid and to guides along the neighbours' edges and centres and the
// margins; Alt turns snapping off) and with the keyboard (arrows 1 mm,
// Ctrl+arrows 0.1 mm, Shift+arrows resize). A band's lower edge drags its height.
class TextEditor;

class DesignView : public QWidget {
    Q_OBJECT
public:
    explicit DesignView(ReportDocument &document, QWidget *parent = nullptr);
    ~DesignView() override;

    double zoom() const { return m_zoom; }   // 1: 100 %
    void setZoom(double zoom);
    // The zoom at which the sheet fills `width` pixels.
    double zoomForWidth(int width) const;
    void setShowValues(bool show);

    const std::vector<ObjectRef> &selection() const { return m_selection; }
    void setSelection(std::vector<ObjectRef> selection);
    // The band objects go to: the one under the last click, else the first.
    int currentBand() const;
    // Where the mouse is over the page, in millimetres from the band's printable left and top.
    std::optional<std::pair<int, QPointF>> mouseInBand() const;

    // Geometry, in millimetres from the sheet's top-left corner.
    double bandTop(int band) const;
    double bandShownHeight(int band) const;
    // Where the object is drawn: below a growing text the print moves it down, and
    // a growing text takes the height of its words.
    QRectF objectRect(ObjectRef ref) const;
    QPointF toPixels(QPointF sheetMm) const;
    QPointF toSheet(QPointF pixels) const;
    double pxPerMm() const;

    // The prepared band, for the in-place editor.
    const PreparedReport &preparedBand(int band) const { return m_prepared.at(band); }

    QSize sizeHint() const override;
    // The in-place editor: while it is active it takes the keys and the clicks in its text.
    void setEditor(TextEditor *editor) { m_editor = editor; }

signals:
    void selectionChanged();
    void currentBandChanged(int band);
    void zoomChanged(double zoom);
    void editRequested(ObjectRef ref, QPointF sheetMm);
    // A variable dropped on the page (band millimetres).
    void variableDropped(const QString &name, int band, QPointF bandMm);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Rubber, Text };
    struct Guide {
        bool vertical;
        double at;   // sheet millimetres
    };

    void rebuild();
    void relayout();
    void paintRulers(QPainter &p);
    void paintGrid(QPainter &p);
    void paintBands(QPainter &p);
    void paintSelection(QPainter &p);
    QRectF shownRect(ObjectRef ref) const;   // moved or resized while dragging
    std::optional<ObjectRef> objectAt(QPointF sheetMm) const;
    int handleAt(QPointF pixels) const;
    std::optional<int> bandEdgeAt(QPointF pixels) const;
    int bandAt(double sheetY) const;
    // Snaps the rectangle's edges and centres (those `edges` names) to guides or
    // the grid; returns the shift and fills m_guides.
    QPointF snap(const QRectF &rect, bool snapX, bool snapY, bool free);
    QRectF resized(const QRectF &rect, QPointF delta, bool free);
    void finishDrag();
    void nudge(QPointF by, bool resize);

    ReportDocument &m_document;
    TextEditor *m_editor = nullptr;
    std::vector<PreparedReport> m_prepared;
    std::vector<std::vector<PlacedObject>> m_places;   // per band: where growth put each object
    std::vector<std::unique_ptr<PagePainter>> m_painters;
    std::vector<double> m_tops, m_heights;   // bands as shown
    bool m_showValues = false;
    double m_zoom = 1;

    std::vector<ObjectRef> m_selection;
    int m_band = -1;
    QPointF m_mouse;   // pixels
    bool m_mouseOver = false;

    Drag m_drag = Drag::None;
    QPointF m_pressSheet;
    QPointF m_dragShift;       // the selection's shift while moving, snapped
    QRectF m_resizeFrom, m_resizeTo;
    int m_handle = -1;
    int m_dragBand = -1;
    double m_bandHeight = 0;
    QRectF m_rubber;
    std::vector<Guide> m_guides;
};
