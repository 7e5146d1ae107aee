#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// A text that should have been a number was not: "'%s' is not a valid
// integer value". The operation that asked for the value is abandoned and
// the message shown to the person.
class TConvertError : public std::runtime_error
{
public:
    explicit TConvertError(const QString& message);
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// A decimal integer: optional blanks in front, a sign, digits, nothing
// else; throws TConvertError otherwise.
int StrToInt(const QString& text);

// A floating-point number with '.' as the decimal point, blanks around it
// and an exponent allowed; nothing for any other text.
std::optional<double> ReadFloat(const QString& text);

// The text without spaces and control characters at both ends.
QString TrimControl(const QString& text);
