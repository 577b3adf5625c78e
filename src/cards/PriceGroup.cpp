/*
 * Keeps three price edits consistent: typing in one fills the other two through dollar and euro
 * rates that are read from the given callables on each change. A missing rate is kept and reported
 * when editing finishes, not on each keystroke.
 */
#include "cards/PriceGroup.h"
#include "platform/ErrorReport.h"
#include "platform/AppError.h"
#include "widgets/NumberEdits.h"
#include <utility>

namespace {

// The typed value, as the edit holds it before it rounds to two decimals.
long double typed(const DecimalEdit *e)
{
    // Text that does not parse counts as 0, so clearing an edit sets the other two to 0.
    return Money::parse(e->text()).value_or(Money()).toDouble();
}

Money toMoney(long double v)
{
    return Money::fromDouble(double(v));
}

long double divide(long double value, Money rate, const char *currency)
{
    if (rate.isZero())
        throw AppError(QStringLiteral("Курс %1 не задан: цена не пересчитана. Введите курс в справочнике валют.")
                           .arg(QString::fromUtf8(currency)));
    return value / rate.toDouble();
}

} // namespace

PriceGroup::PriceGroup(DecimalEdit *rub, DecimalEdit *usd, DecimalEdit *eur, Rate usdRate, Rate eurRate, QObject *parent)
    : QObject(parent), m_rub(rub), m_usd(usd), m_eur(eur), m_usdRate(std::move(usdRate)), m_eurRate(std::move(eurRate))
{
    for (DecimalEdit *e : {rub, usd, eur}) {
        connect(e, &QLineEdit::textChanged, this, [this, e] {
            // Only the focused edit converts; the setValue calls on the other edits also emit
            // textChanged, but those edits lack focus, so no loop follows.
            if (e->hasFocus()) convertTyped(e);
        });
        connect(e, &QLineEdit::editingFinished, this, &PriceGroup::tellMissingRate);
    }
}

void PriceGroup::convertTyped(DecimalEdit *edit)
{
    try {
        convertFrom(edit);
    } catch (const AppError &e) {
        // The last message wins, and partly converted values stay in the edits.
        m_missingRate = e.text();
    }
}

void PriceGroup::tellMissingRate()
{
    // std::exchange empties the held message, so each missing rate is reported once per edit.
    const QString text = std::exchange(m_missingRate, QString());
    if (!text.isEmpty()) reportErrors([&] { throw AppError(text); });
}

void PriceGroup::convertFrom(DecimalEdit *edit)
{
    const long double v = typed(edit);
    if (edit == m_rub) {
        m_usd->setValue(toMoney(divide(v, m_usdRate(), "доллара")));
        m_eur->setValue(toMoney(divide(v, m_eurRate(), "евро")));
    } else if (edit == m_usd) {
        m_rub->setValue(toMoney(v * m_usdRate().toDouble()));
        // The euro value is derived from the already rounded rouble value: 10 USD at a rate of 90
        // gives 900 roubles, which is then divided by the euro rate.
        m_eur->setValue(toMoney(divide(m_rub->value().toDouble(), m_eurRate(), "евро")));
    } else if (edit == m_eur) {
        m_rub->setValue(toMoney(v * m_eurRate().toDouble()));
        m_usd->setValue(toMoney(divide(m_rub->value().toDouble(), m_usdRate(), "доллара")));
    }
}
