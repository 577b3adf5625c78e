/*
 * Turns both a typed point and a typed comma into the locale's decimal separator before the
 * inherited spin-box validation and parsing. When a keystroke is refused, a tooltip appears just
 * under the box.
 */
#include "report/ui/DecimalSpinBox.h"
#include <QToolTip>

QString DecimalSpinBox::withDecimalPoint(QString text) const
{
    const QString point = locale().decimalPoint();
    // The second replace does nothing if the locale already uses a comma; for example, "12.5"
    // becomes "12,5" there.
    return text.replace(QLatin1Char('.'), point).replace(QLatin1Char(','), point);
}

QValidator::State DecimalSpinBox::validate(QString &input, int &pos) const
{
    input = withDecimalPoint(input);
    const QValidator::State state = QDoubleSpinBox::validate(input, pos);
    if (state == QValidator::Invalid)   // the key is refused: tell why, where the user looks
        QToolTip::showText(mapToGlobal(QPoint(0, height())), notANumber(), const_cast<DecimalSpinBox *>(this));
    return state;
}

double DecimalSpinBox::valueFromText(const QString &text) const
{
    return QDoubleSpinBox::valueFromText(withDecimalPoint(text));
}
