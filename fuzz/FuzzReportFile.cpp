// Report files (".rkd"): read; what reads writes back and reads again to the same bytes.
#include "FuzzSupport.h"
#include "report/ReportFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Report report;
    if (!refusedOrRead([&] { report = ReportFile::parse(fuzzBytes(data, size)); })) return 0;
    const QByteArray written = ReportFile::serialize(report);
    require(ReportFile::serialize(ReportFile::parse(written)) == written);
    return 0;
}
