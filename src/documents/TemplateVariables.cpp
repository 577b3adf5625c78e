/*
 * Builds the variables a template is filled with, from a request card's controls and the Firm and
 * SprKlient tables. rebuilt and fill both pass the kind's controls through setCardVariables, which
 * takes the variable name from the VariableMap and the value from valueOf. They differ in how a
 * blank date is treated and in the rest. rebuilt adds the agency and client columns, named by
 * their catalog descriptions and holding their own names. fill sets Firm's first row and the
 * card's stored client from the data module's tables.
 */
#include "documents/TemplateVariables.h"
#include "data/Catalog.h"
#include "data/DataModule.h"
#include "widgets/DateEdit.h"
#include "widgets/Lookups.h"
#include "widgets/NumberEdits.h"
#include <QComboBox>
#include <optional>

namespace {

enum class Use { Rebuild, Fill };

// A control's value as an expression; nothing when an empty date leaves the template's value.
std::optional<QString> valueOf(const QWidget *control, Use use)
{
    if (const auto *date = qobject_cast<const DateEdit *>(control)) {
        // When filling, a blank date keeps the template's value; when rebuilding, it becomes the
        // quoted empty text.
        if (use == Use::Fill && date->text().trimmed().isEmpty()) return std::nullopt;
        return Variables::quoted(date->text());
    }
    if (const auto *number = qobject_cast<const IntegerEdit *>(control)) return QString::number(number->value());
    // Numbers and amounts are left unquoted, so they stay numbers in expressions.
    if (const auto *amount = qobject_cast<const DecimalEdit *>(control)) return amount->value().toFixed(2);
    if (const auto *text = qobject_cast<const QLineEdit *>(control)) return Variables::quoted(text->text());
    if (const auto *list = qobject_cast<const QComboBox *>(control)) return Variables::quoted(list->currentText());
    return std::nullopt;
}

void setCardVariables(Variables &variables, TemplateKind kind, const QWidget &card, const VariableMap &map, Use use)
{
    for (const QString &name : TemplateVariables::controlsOf(kind)) {
        // The control is looked up among the card's descendants by object name; one the card lacks
        // is skipped.
        const auto *control = card.findChild<const QWidget *>(name);
        if (!control) continue;
        if (const std::optional<QString> value = valueOf(control, use)) variables.set(map.variableFor(name), *value);
    }
}

struct Column {
    int field;            // in the data module's dataset
    QString description;
};

// The table's columns that the data module's dataset has, in the schema's order, with their descriptions.
std::vector<Column> describedColumns(const QString &table, const Dataset &dataset)
{
    std::vector<Column> columns;
    // Columns follow the catalog's order; a described column that the loaded dataset lacks has no
    // field index and is dropped.
    for (const Catalog::ColumnDescription &c : Catalog::columnDescriptions(DMDomlar->ADOConnection, table)) {
        const int field = dataset.fieldIndex(c.column);
        if (field >= 0) columns.push_back({field, c.description});
    }
    return columns;
}

void addNamedByThemselves(Variables &variables, const QString &category, const QString &table)
{
    // The category is a variable with an empty value, heading its group.
    variables.set(category, QString());
    for (const Column &c : describedColumns(table, DMDomlar->table(QStringLiteral("ADOT") + table)))
        variables.set(c.description, Variables::quoted(c.description));
}

QString textOf(const QVariant &value)
{
    // A null field becomes empty text, which then quotes as the empty literal.
    return value.isNull() ? QString() : value.toString();
}

void setAgency(Variables &variables)
{
    const Table &firm = DMDomlar->table(QStringLiteral("ADOTFirm"));
    // Only row 0 of Firm is used; with no rows, the template's agency values stay.
    if (firm.isEmpty()) return;
    for (const Column &c : describedColumns(QStringLiteral("Firm"), firm))
        variables.set(c.description, Variables::quoted(textOf(firm.value(0, c.field))));
}

void setClient(Variables &variables, const QWidget &card)
{
    const auto *client = card.findChild<const IdLookup *>(QStringLiteral("Klient"));
    // A card without the Klient lookup, or with key 0, leaves the client variables as the template
    // has them.
    if (!client || client->key() == 0) return;
    const Table &clients = DMDomlar->table(QStringLiteral("ADOTSprKlient"));
    const QString key = QStringLiteral("IDKlient");
    // The key column is looked up first to check the client row exists; with no such row, the
    // template's values stay.
    if (clients.lookupValue(key, client->key(), key).isNull()) return;
    for (const Column &c : describedColumns(QStringLiteral("SprKlient"), clients)) {
        // Each column is fetched by its own lookup on IDKlient, using the field's name in the
        // table.
        const QVariant value = clients.lookupValue(key, client->key(), clients.fieldInfo(c.field).name);
        variables.set(c.description, Variables::quoted(textOf(value)));
    }
}

} // namespace

namespace TemplateVariables {

const QStringList &controlsOf(TemplateKind kind)
{
    static const QStringList sale = {
        "DateReg", "IDBazaSale", "Home", "Level", "S_Obsh", "Korpus", "KV", "KolRoom", "S_jil", "S_Kuh",
        "H_Potolok", "LevelOf", "YearBuild", "NameType", "NameValueKV", "NameBalkon", "NameDoor", "NameMatHome",
        "NameMatPol", "NameOtoplen", "NamePlanHome", "NamePlanRoom", "NameTel", "NameWindow", "NameWater",
        "NameBathRoom", "NameTown", "NameRaion", "NameStreet", "Klient", "DogNo1", "DogBegin1", "DogEnd1", "Sotrud",
        "Price", "PriceUSD", "PriceEUR", "PriceRealt", "PriceUSDRealt", "PriceEURRealt"};
    static const QStringList purchase = {
        "DateSpros", "IDBazaSpros", "LevelMin", "S_ObshMin", "KolRoomMin", "S_JilMin", "S_KuhMin", "H_PotolokMin",
        "YearBuild", "NameType", "NameValueKV", "NameDoor", "NameMatHome", "NameOtoplen", "NamePlanHome",
        "NamePlanRoom", "NameWindow", "NameWater", "KolRoomMax", "LevelMax", "S_ObshMax", "Klient", "Price",
        "PriceUSD", "PriceEUR", "DogNo1", "DogBegin1", "DogEnd1", "Sotrud"};
    return kind == TemplateKind::Sale ? sale : purchase;
}

Variables rebuilt(TemplateKind kind, const QWidget &card, const VariableMap &map)
{
    Variables variables;
    // The request category is set first, with an empty value, ahead of the card's variables.
    variables.set(filesOf(kind).category, QString());
    setCardVariables(variables, kind, card, map, Use::Rebuild);
    addNamedByThemselves(variables, QStringLiteral(" ПеременныеДанныеАгенства"), QStringLiteral("Firm"));
    addNamedByThemselves(variables, QStringLiteral(" ПеременныеДанныеКлиента"), QStringLiteral("SprKlient"));
    return variables;
}

void fill(Variables &variables, TemplateKind kind, const QWidget &card, const VariableMap &map)
{
    // The card's values are set first, then the agency row, then the client.
    setCardVariables(variables, kind, card, map, Use::Fill);
    setAgency(variables);
    setClient(variables, card);
}

} // namespace TemplateVariables
