#pragma once
#include <QDoubleSpinBox>

// A spin box for millimetres and points that takes a decimal point as well as
// the decimal comma ("12.5" and "12,5" are both twelve and a half, never 125),
// and says so when what is typed is no number.
class DecimalSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    QValidator::State validate(QString &input, int &pos) const override;
    double valueFromText(const QString &text) const override;

    static QString notANumber() { return QStringLiteral("Введите число, например 12,5 или 12.5"); }

private:
    // The text with either separator turned into this locale's decimal one.
    QString withDecimalPoint(QString text) const;
};
