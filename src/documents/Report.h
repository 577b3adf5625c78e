#pragma once
#include "report/PreparedReport.h"
#include "report/ReportJob.h"
#include <QByteArray>
#include <QObject>
#include <memory>
#include <vector>

class Dataset;
class QWidget;
class PreviewWindow;

// The program's reports: the lists of offers and demands, the two search
// reports, the document of the templates and the picture print. Each is a
// report file built into the program; this class binds their data sources and
// opens the preview.
class TFReport : public QObject {
    Q_OBJECT
public:
    explicit TFReport(QObject *parent = nullptr);

    Report RSale, RSpros, RSearchForSaleDomlar, RSearchForSprosDomlar, RRegDocDop, RImage;

    // What a search window hands over: the request it started from and its results.
    struct SearchData {
        const Dataset *request = nullptr;   // its current row prints in the title
        const Dataset *found = nullptr;     // "ADOQSearch1": one block per visible row, near misses after the matches
    };
    void setSearchForSaleData(const SearchData &data) { m_searchForSale = data; }
    void setSearchForSprosData(const SearchData &data) { m_searchForSpros = data; }
    // The window the previews open over.
    void setOpener(QWidget *opener) { m_opener = opener; }

    // The jobs, for previewing and for tests.
    std::shared_ptr<ReportJob> saleListJob(const Dataset &sale) const;
    std::shared_ptr<ReportJob> sprosListJob(const Dataset &spros) const;
    std::shared_ptr<ReportJob> searchForSaleJob(const SearchData &data) const;
    std::shared_ptr<ReportJob> searchForSprosJob(const SearchData &data) const;
    // RImage set up for one picture: orientation by its shape; scaled down into
    // the box only when larger than the page, otherwise at its own size; centred.
    std::shared_ptr<ReportJob> pictureJob(const QByteArray &picture) const;
    // Every picture on a page of its own, each page turned as pictureJob turns it.
    PreparedReport picturesPrepared(const std::vector<QByteArray> &pictures) const;

    // The register's two "Документ" buttons: the list as the dataset shows it.
    PreviewWindow *ShowSaleList(const Dataset &sale);
    PreviewWindow *ShowSprosList(const Dataset &spros);
    // The search windows' "Документ" buttons call these with 1.
    PreviewWindow *OnRSearchForSale(int variant);
    PreviewWindow *OnRSearchForSpros(int variant);
    // "Печать изображения": the picture file's bytes.
    PreviewWindow *PrintPicture(const QByteArray &picture);
    // "Печать всех изображений": the pictures of a request's documents in one preview.
    PreviewWindow *PrintPictures(const std::vector<QByteArray> &pictures);

    static Report builtIn(const QString &name);

    // The document of the templates: the file replaces it (a missing file leaves it
    // empty); a file that cannot be read throws and leaves it as it was.
    void LoadDocument(const QString &path);
    void SaveDocument(const QString &path) const;
    // A copy of the document with the agency's row as "Справочник организации".
    std::shared_ptr<ReportJob> documentJob(const QString &title) const;
    // The same for a template being designed.
    std::shared_ptr<ReportJob> documentJob(const QString &title, const Report &report) const;

    PreviewWindow *preview(std::shared_ptr<ReportJob> job);

private:
    QWidget *previewParent() const;

    SearchData m_searchForSale, m_searchForSpros;
    QWidget *m_opener = nullptr;
};

extern TFReport *FReport;
