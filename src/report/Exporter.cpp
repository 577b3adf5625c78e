/*
 * Creates one static instance of each export format on the first call and lists them in the order
 * PDF, XLSX, RTF, HTML, JPEG. A format is found by its exact menu name, and exportFailed throws
 * the common failure message.
 */
#include "report/Exporter.h"
#include "platform/AppError.h"
#include "report/HtmlExport.h"
#include "report/JpegExport.h"
#include "report/PdfExport.h"
#include "report/RtfExport.h"
#include "report/XlsxExport.h"

const std::vector<const Exporter *> &exporters()
{
    static const PdfExport pdf;
    static const HtmlExport html;
    static const JpegExport jpeg;
    static const XlsxExport xlsx;
    static const RtfExport rtf;
    static const std::vector<const Exporter *> all{&pdf, &xlsx, &rtf, &html, &jpeg};
    return all;
}

const Exporter *exporterNamed(const QString &name)
{
    // The match is exact and case-sensitive, and null is returned when no exporter has that name.
    for (const Exporter *e : exporters())
        if (e->name() == name) return e;
    return nullptr;
}


void exportFailed(const QString &path, const QString &why)
{
    throw AppError(QStringLiteral("Не удалось сохранить файл «%1»: %2").arg(path, why));
}
