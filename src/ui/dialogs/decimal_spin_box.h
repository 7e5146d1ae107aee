#pragma once

#include <QDoubleSpinBox>

// A number box in the program's regional format (the interface language's
// decimal separator) that takes either separator as typed: "1,5" and "1.5"
// are both one and a half, whatever the language.
class TDecimalSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit TDecimalSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;

private:
    QString WithOwnSeparator(QString text) const;
};
