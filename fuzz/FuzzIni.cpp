// INI files (Data.ini, BazaGrid.ini): read, save, read again: the same sections, keys and values.
#include "FuzzSupport.h"
#include "platform/IniFile.h"

namespace {

QTemporaryDir folder(scratchTemplate());

QStringList contents(const IniFile &ini)
{
    QStringList all;
    for (const QString &section : ini.sections())
        for (const QString &key : ini.keys(section)) all << section << key << ini.readString(section, key);
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IniFile first(writtenFile(folder, QStringLiteral("a.ini"), fuzzBytes(data, size)));
    first.load();
    if (!refusedOrRead([&] { first.save(); })) return 0;
    IniFile again(first.path());
    again.load();
    require(contents(again) == contents(first));
    return 0;
}
