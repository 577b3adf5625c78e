/*
 * Opens the shared sale and demand cards to add or edit a request and writes what they hold into
 * the given table. An add proposes the next number, shows the card through showUntilStored, and
 * inserts under that number or a free one, telling the user when the number changed. An edit first
 * finds the row by its key, loads the card from it and stores back into the same row. When storing
 * throws an AppError, the card is shown again with everything typed until it is stored or closed
 * without saving.
 */
#include "cards/RequestEditor.h"
#include "cards/CardFields.h"
#include "cards/KardSale.h"
#include "cards/KardSpros.h"
#include "data/DataModule.h"
#include "data/Keys.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "widgets/DateEdit.h"
#include "widgets/NumberEdits.h"

namespace {

// Key columns searched by positionOn and filled on insert.
const QString SaleKey = QStringLiteral("IDBazaSale");
const QString DemandKey = QStringLiteral("IDBazaSpros");

QString notFoundText(int number)
{
    return QStringLiteral("Заявка № %1 не найдена в списке: она удалена или скрыта отбором. "
                          "Ничего не сохранено.").arg(number);
}

// Shows the card until it is closed without saving or what it holds is stored.
void showUntilStored(QDialog *card, const std::function<void()> &store)
{
    // Loops while the card ends with Yes: a successful store returns at once, while an AppError is
    // shown and the card reopens with the same data. Any other result ends the loop without
    // storing, and exceptions other than AppError pass to the caller.
    while (dialogs().showModal(card) == Dialogs::Yes) {
        try {
            store();
            return;
        } catch (const AppError &e) {
            dialogs().error(e.text() + QStringLiteral("\n\nЗаявка не сохранена. Карточка открыта снова со всеми "
                                                      "введенными данными: исправьте их и сохраните заявку "
                                                      "или закройте карточку без сохранения."));
        }
    }
}

void storeEdit(Table &t, const QString &key, int number, const std::function<void()> &fill)
{
    // The row is found again before editing because the table may have moved off it or lost it
    // while the card was open; a lost row throws, and showUntilStored reopens the card.
    if (!Keys::positionOn(t, key, number)) throw AppError(notFoundText(number));
    t.edit();
    try {
        fill();
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
}

void tellRenumbered(int wanted, int got)
{
    // Nothing is told when the proposed number was kept.
    if (wanted == got) return;
    // On a server connection the number was taken by another workstation; otherwise by another
    // request in the meantime.
    dialogs().information(DMDomlar->ADOConnection.isServer()
        ? QStringLiteral("Номер заявки изменён на %1: номер %2 занят другим рабочим местом").arg(got).arg(wanted)
        : QStringLiteral("Номер %1 тем временем занят другой заявкой. Заявка сохранена под номером %2.").arg(wanted).arg(got));
}

} // namespace

namespace RequestEditor {

void clearSaleCard()
{
    CardFields::clear(*FKardSale);
    // The registration date is set to today after the fields are cleared.
    FKardSale->DateReg->setDate(QDate::currentDate());
}

void clearDemandCard()
{
    CardFields::clear(*FKardSpros);
    FKardSpros->DateSpros->setDate(QDate::currentDate());
}

void addSale(Table &sales)
{
    FKardSale->setDetailsVisible(false);   // a new offer has no exchange variants yet
    FKardSale->setWindowTitle(QStringLiteral("Ввод новой заявки на продажу (обмен) недвижимости"));
    // Only a proposal: insertUnderFreeNumber may store under another number if this one is taken
    // by then.
    const int number = Keys::nextKey(DMDomlar->ADOConnection, QStringLiteral("BazaSale"), SaleKey);
    FKardSale->IDBazaSale->setValue(number);
    const CardMapping mapping = CardFields::sale(*FKardSale);
    showUntilStored(FKardSale, [&] {
        const int stored = Keys::insertUnderFreeNumber(sales, QStringLiteral("BazaSale"), SaleKey, number, [&](int n) {
            // n is the number actually used; it goes into the key column before the mapped fields
            // are stored.
            sales.fieldByName(SaleKey).setInteger(n);
            CardFields::store(mapping, sales);
        });
        tellRenumbered(number, stored);
    });
}

void addDemand(Table &demands, const QString &title, const std::function<void(Table &)> &extra)
{
    FKardSpros->setDetailsVisible(false);   // a new demand has no variants yet
    FKardSpros->setWindowTitle(title);
    const int number = Keys::nextKey(DMDomlar->ADOConnection, QStringLiteral("BazaSpros"), DemandKey);
    FKardSpros->IDBazaSpros->setValue(number);
    const CardMapping mapping = CardFields::demand(*FKardSpros);
    showUntilStored(FKardSpros, [&] {
        const int stored = Keys::insertUnderFreeNumber(demands, QStringLiteral("BazaSpros"), DemandKey, number, [&](int n) {
            // For a demand, n goes into the card's number edit rather than straight into the key
            // column; extra, when set, then fills more fields of the same new row.
            FKardSpros->IDBazaSpros->setValue(n);
            CardFields::store(mapping, demands);
            if (extra) extra(demands);
        });
        tellRenumbered(number, stored);
    });
}

void editSale(Table &sales, int number)
{
    // A number missing from the table is only reported; the card is not shown.
    if (!Keys::positionOn(sales, SaleKey, number)) {
        dialogs().information(notFoundText(number));
        return;
    }
    FKardSale->setWindowTitle(QStringLiteral("Заявка на продажу (обмен) недвижимости"));
    FKardSale->IDBazaSale->setValue(number);
    const CardMapping mapping = CardFields::sale(*FKardSale);
    // Loaded while the table stands on the row just found; storeEdit finds the row again before
    // writing.
    CardFields::load(mapping, sales);
    showUntilStored(FKardSale, [&] { storeEdit(sales, SaleKey, number, [&] { CardFields::store(mapping, sales); }); });
}

void editDemand(Table &demands, int number, const QString &title)
{
    if (!Keys::positionOn(demands, DemandKey, number)) {
        dialogs().information(notFoundText(number));
        return;
    }
    // The detail grids follow the register's demands; they show this demand's rows only when it is current there.
    Table &register_ = DMDomlar->table(QStringLiteral("ADOTBazaSpros"));
    FKardSpros->setDetailsVisible(&demands == &register_ || Keys::positionOn(register_, DemandKey, number));
    FKardSpros->setWindowTitle(title);
    const CardMapping mapping = CardFields::demand(*FKardSpros);
    CardFields::load(mapping, demands);
    // Set after load, so the edit shows the number that was asked for.
    FKardSpros->IDBazaSpros->setValue(number);
    showUntilStored(FKardSpros, [&] { storeEdit(demands, DemandKey, number, [&] { CardFields::store(mapping, demands); }); });
}

} // namespace RequestEditor
