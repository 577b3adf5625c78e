// The template lists (dopdoc.sal, dopdoc.spr) and the cards' variable maps (Salecom.cgf,
// Sproscom.cgf): a list read, written and read again keeps its names; a map reads.
#include "FuzzSupport.h"
#include "documents/TemplateFiles.h"
#include <QFile>

namespace {

QTemporaryDir folder(scratchTemplate());

QString written(const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile f(path);
    require(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString list = written(QStringLiteral("dopdoc.sal"), fuzzBytes(data, size));
    const QStringList names = TemplateList::read(list);
    if (refusedOrRead([&] { TemplateList::write(list, names); })) require(TemplateList::read(list) == names);

    const VariableMap map = VariableMap::read(written(QStringLiteral("Salecom.cgf"), fuzzBytes(data, size)));
    require(map.variableFor(QStringLiteral("IDBazaSale")) == map.variableFor(QStringLiteral("IDBazaSale")).trimmed());
    return 0;
}
