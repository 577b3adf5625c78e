#pragma once
#include "report/PreparedReport.h"
#include "report/Progress.h"
#include <QString>
#include <vector>

// What the user chooses for an export beyond the file name.
struct ExportSettings {
    int dpi = 150;   // pictures of pages: dots per inch
    static constexpr int MinDpi = 96, MaxDpi = 300;
};

// One file format a prepared report is exported to. Every exporter writes
// under a temporary name and renames at the end, so a stopped or failed
// export leaves nothing under the chosen name; failures throw AppError
// with a Russian text naming the file.
class Exporter {
public:
    virtual ~Exporter() = default;
    // The format as the menu names it: "PDF", "Excel (XLSX)".
    virtual QString name() const = 0;
    // The save dialog's filter: "Файлы PDF|*.pdf".
    virtual QString filter() const = 0;
    // Whether the resolution of ExportSettings matters.
    virtual bool usesResolution() const { return false; }
    // True when written, false when stopped.
    virtual bool write(const PreparedReport &report, const QString &path, const ExportSettings &settings,
                       const Progress &progress = {}) const = 0;
};

// Every format, in the order the preview offers them.
const std::vector<const Exporter *> &exporters();
// The exporter of that name, or null.
const Exporter *exporterNamed(const QString &name);


// Throws AppError "Не удалось сохранить файл «path»: why".
[[noreturn]] void exportFailed(const QString &path, const QString &why);
