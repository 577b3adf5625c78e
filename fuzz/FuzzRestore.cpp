// Backup archives: the restore's checks, into a data folder of its own. Whatever is
// accepted is a checked database; whatever is refused leaves the folder empty.
#include "FuzzSupport.h"
#include "data/Backup.h"
#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir folder(scratchTemplate());
    const QString archive = writtenFile(folder, QStringLiteral("copy.zip"), fuzzBytes(data, size));
    const QString dataFolder = folder.filePath(QStringLiteral("Data"));
    require(QDir().mkpath(dataFolder));
    const bool accepted = refusedOrRead([&] { Backup::Restore restore(archive, dataFolder); });
    if (!accepted) require(QDir(dataFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    return 0;
}
