#pragma once
#include <QString>

// What the designer remembers between uses: the zoom and which panels show.
// Each value is checked when read; a missing, broken or strange file gives the
// defaults, never a designer that cannot be used.
struct DesignerSettings {
    int zoomPercent = 0;       // 25..400; 0: the page's width fills the window
    bool variablesPanel = true;
    bool propertiesPanel = true;

    static DesignerSettings read(const QString &path);
    void write(const QString &path) const;
};
