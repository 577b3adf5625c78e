#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

// The files of the document templates in the data folder: the two lists of
// template names ("dopdoc.sal", "dopdoc.spr"), the templates (name + ".rkd")
// and the variable maps of the two cards ("Salecom.cgf", "Sproscom.cgf").

enum class TemplateKind { Sale, Purchase };

struct TemplateKindFiles {
    QString list;       // "dopdoc.sal"
    QString map;        // "Salecom.cgf"
    QString category;   // the request category of the variables, with its leading blank
    QString title;      // the constructor's title
};
const TemplateKindFiles &filesOf(TemplateKind kind);

namespace TemplateList {

// The names, one a line; a missing file is an empty list. Reads cp1251 or UTF-8.
QStringList read(const QString &path);
// Writes the names in cp1251 (UTF-8 when one holds a character cp1251 lacks),
// each line ending in CR LF; replaces the file. Throws AppError.
void write(const QString &path, const QStringList &names);

} // namespace TemplateList

namespace TemplateName {

// Why a name cannot name a template file; empty when it can.
QString problem(const QString &name);
// The template's file in the data folder.
QString path(const QString &dataFolder, const QString &name);

} // namespace TemplateName

// A card's variable map: "control=variable" lines. A control without a line
// has the empty variable name.
class VariableMap {
public:
    static VariableMap read(const QString &path);   // a missing file maps nothing
    QString variableFor(const QString &control) const { return m_names.value(control); }

private:
    QHash<QString, QString> m_names;
};
