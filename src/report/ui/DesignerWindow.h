#pragma once
#include "report/ReportDocument.h"
#include "report/ReportJob.h"
#include "report/ui/DesignerSettings.h"
#include "report/ui/VariablesPanel.h"
#include <QMainWindow>
#include <functional>
#include <memory>

class DesignView;
class PropertyPanel;
class QComboBox;
class QDockWidget;
class QLabel;
class QMimeData;
class QScrollArea;
class QTimer;
class TextEditor;

// The report designer: a template's page as it prints, edited in place, with
// the variables and datasets it may use and the properties of the selection.
// It reads and writes the template's own file, every change undoable; a
// recovery copy beside the file is kept while there are unsaved changes.
class DesignerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit DesignerWindow(QWidget *parent = nullptr);
    ~DesignerWindow() override;

    // Where the zoom and the panels are remembered.
    void setSettingsFile(const QString &path);
    // The datasets a design may use, and how the preview gets the template's data.
    void setDatasets(std::vector<DesignDataset> datasets);
    void setJobMaker(std::function<std::shared_ptr<ReportJob>(const Report &)> maker) { m_jobMaker = std::move(maker); }

    // Loads the template (offering its recovery copy when one is left) for designing.
    void open(const QString &path, const QString &title);

    ReportDocument &document() { return m_document; }
    DesignView *view() const { return m_view; }
    TextEditor *textEditor() const { return m_editor; }
    VariablesPanel *variablesPanel() const { return m_variables; }

    static QString recoveryPath(const QString &path) { return path + QStringLiteral(".recovery"); }

    // The commands, also for tests.
    void save();
    void addObject(ReportObject object);
    void copy();
    void cut();
    void paste();
    void removeSelected();
    // Aligns the selected objects' edges (0 left, 1 centre, 2 right, 3 top, 4 middle, 5 bottom) to the first one's.
    void align(int how);
    void distribute(bool horizontally);
    void setLook(int look);   // FlowEditing::Look on the edited words or the selected objects
    void insertExpression(const QString &expression);
    void pageSetup();
    void preview();
    // Writes the recovery copy when there are unsaved changes (the timer does it every half minute).
    void autosave();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildActions();
    void buildPanels();
    void applyZoom(int index);
    void updateTitle();
    void addNew(int kind);   // 0 text box, 1 flowing text, 2 picture, 3 line
    void reorder(bool toFront);
    void removeRecovery();
    void offerRecovery();
    void readSettings();
    void writeSettings();
    void startEditing(ObjectRef ref, QPointF sheetMm);
    void pasteObjects(const QByteArray &xml);
    void pasteText(const QMimeData &data);
    // The top of the room below what the band holds (band millimetres).
    double freeTop(int band) const;

    ReportDocument m_document;
    QString m_title;
    QString m_settingsFile;
    std::vector<DesignDataset> m_datasets;
    std::function<std::shared_ptr<ReportJob>(const Report &)> m_jobMaker;
    DesignView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    TextEditor *m_editor = nullptr;
    VariablesPanel *m_variables = nullptr;
    PropertyPanel *m_properties = nullptr;
    QDockWidget *m_variablesDock = nullptr, *m_propertiesDock = nullptr;
    QComboBox *m_zoom = nullptr;
    QLabel *m_status = nullptr;
    QTimer *m_autosave = nullptr;
    int m_pasteCount = 0;
    QByteArray m_copied;
};
