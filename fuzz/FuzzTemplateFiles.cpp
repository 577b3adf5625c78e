// The template lists (dopdoc.sal, dopdoc.spr) and the cards' variable maps (Salecom.cgf,
// Sproscom.cgf): a list read, written and read again keeps its names; a map reads.
#include "FuzzSupport.h"
#include "documents/TemplateFiles.h"

namespace {

QTemporaryDir folder(scratchTemplate());

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString list = writtenFile(folder, QStringLiteral("dopdoc.sal"), fuzzBytes(data, size));
    const QStringList names = TemplateList::read(list);
    if (refusedOrRead([&] { TemplateList::write(list, names); })) require(TemplateList::read(list) == names);

    const VariableMap map = VariableMap::read(writtenFile(folder, QStringLiteral("Salecom.cgf"), fuzzBytes(data, size)));
    require(map.variableFor(QStringLiteral("IDBazaSale")) == map.variableFor(QStringLiteral("IDBazaSale")).trimmed());
    return 0;
}
