#pragma once
#include "report/Expression.h"
#include "report/FlowLayout.h"
#include "report/PreparedReport.h"
#include "report/ReportModel.h"
#include <QDate>
#include <QFontMetricsF>
#include <QRect>
#include <vector>

// Where the print put an object of a band, growth fitted: how far it moved down
// and its height (millimetres; -1: as designed).
struct PlacedObject {
    double down = 0;
    double height = -1;
};

// Lays a report's bands out into prepared pages. The report is compiled once
// (every [expression] resolved to a field index or a constant); then pages are
// made a slice at a time, so a window can show the first page while the rest
// are being prepared.
class Preparer {
public:
    Preparer(const Report &report, std::vector<ReportSource *> sources, PreparedReport &out,
             QDate today = QDate::currentDate());
    ~Preparer();

    // Prepares for about budgetMs milliseconds (at least one band); true when finished.
    bool prepareSome(int budgetMs);
    void prepareAll();
    bool finished() const { return m_stage == Stage::Done; }
    int rowsDone() const { return m_row; }
    int rowsTotal() const;
    // Notes where the first band placed put each of its objects, by the object's
    // place in the band (the designer's hit-testing); `places` is sized by the caller.
    void notePlaces(std::vector<PlacedObject> *places) { m_places = places; }

private:
    struct CompiledObject;
    struct CompiledBand;
    struct Placement;
    enum class Stage { Start, Rows, Summary, Done };

    void compile(const Report &report);
    CompiledBand compileBand(const Report &report, const Band &band, int number);
    void compileText(const Report &report, const TextBox &t, const ExpressionScope &scope, CompiledBand &into);
    void compilePicture(const PictureBox &p, CompiledBand &into);
    void compileLine(const LineObject &l, CompiledBand &into);
    void compileFlow(const Report &report, const FlowText &f, const ExpressionScope &scope, CompiledBand &into);
    void placeAll(BandKind kind);
    qint32 heightOf(BandKind kind) const;
    int rowCount(const CompiledBand &band) const;

    void step();
    void startPage(bool withColumnHeader);
    void finishPage();
    // Places a band at the current position, on a new page when it does not fit.
    void place(const CompiledBand &band, bool dataRow);
    // A band with flowing text continues on the next pages, parted between lines.
    void placeSplitting(const CompiledBand &band, const Placement &at, bool dataRow);
    Placement measure(const CompiledBand &band);
    // Puts the objects (and flow lines) whose top lies in [from, to) of the band at the current position.
    void put(const CompiledBand &band, const Placement &at, qint32 from, qint32 to);
    void putFlow(const LaidFlow &flow, QPoint origin, quint32 serial, qint32 from, qint32 to);
    void notePlaced(const CompiledBand &band, const Placement &at);

    PreparedReport &m_out;
    std::vector<ReportSource *> m_sources;
    std::vector<int> m_rows;
    EvaluationState m_state;
    std::vector<CompiledBand> m_bands;
    std::vector<QFontMetricsF> m_metrics;   // per style, for growing boxes
    std::vector<CompiledFlow> m_flows;
    quint32 m_flowSerial = 0;               // flowing texts printed so far

    qint32 m_pageWidth = 0, m_pageHeight = 0;
    QRect m_area;                           // printable area
    qint32 m_y = 0;
    qint32 m_bottom = 0;                    // above the page footer
    bool m_pageHasContent = false;
    PreparedPage *m_page = nullptr;

    Stage m_stage = Stage::Start;
    size_t m_dataBand = 0;
    int m_row = 0;
    std::vector<const CompiledBand *> m_data;
    std::vector<PlacedObject> *m_places = nullptr;
};
