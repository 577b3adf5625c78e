/*
 * Keeps the designer's zoom and panel visibility in the "Designer" section of an ini file. read
 * starts from the struct's defaults and takes a stored value only when the file's version matches
 * and that value passes its check. write loads the file, sets the four keys, stamps the version
 * and saves.
 */
#include "report/ui/DesignerSettings.h"
#include "platform/IniFile.h"

namespace {
const QString Section = QStringLiteral("Designer");
constexpr int Version = 1;
}

DesignerSettings DesignerSettings::read(const QString &path)
{
    DesignerSettings s;
    IniFile ini(path);
    ini.load();
    // A missing key reads as 0, so a file without a Version, or with any other number, gives all
    // the defaults.
    if (ini.readInteger(Section, QStringLiteral("Version"), 0) != Version) return s;
    const int zoom = ini.readInteger(Section, QStringLiteral("Zoom"), s.zoomPercent);
    // Only 0 (fit the width) or a percent from 25 to 400 is taken; a stored 20 or 500 keeps the
    // default.
    if (zoom == 0 || (zoom >= 25 && zoom <= 400)) s.zoomPercent = zoom;
    // Accepts only 0 or 1; a stored 2 or -1 gives the fallback instead of being read as true.
    const auto flag = [&](const char *key, bool fallback) {
        const int v = ini.readInteger(Section, QLatin1String(key), fallback);
        return v == 0 || v == 1 ? v == 1 : fallback;
    };
    s.variablesPanel = flag("Variables", s.variablesPanel);
    s.propertiesPanel = flag("Properties", s.propertiesPanel);
    return s;
}

void DesignerSettings::write(const QString &path) const
{
    IniFile ini(path);
    ini.load();
    ini.writeInteger(Section, QStringLiteral("Version"), Version);
    ini.writeInteger(Section, QStringLiteral("Zoom"), zoomPercent);
    ini.writeInteger(Section, QStringLiteral("Variables"), variablesPanel);
    ini.writeInteger(Section, QStringLiteral("Properties"), propertiesPanel);
    ini.save();
}
