#pragma once

#include <QColor>
#include <QString>

#include <optional>

// Values of the attribute-based layout serialization: floats with either
// decimal separator, booleans True/False (or 1/0), colours as signed
// Windows TColor integers.
namespace layout {

using TColor = qint32;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clBlack = 0;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clWindowText = -16777208;

std::optional<double> ParseFloat(const QString& text);
// Up to 15 significant digits, '.' as the decimal point, no exponent for
// ordinary values.
QString FormatFloat(double value);
std::optional<bool> ParseBool(const QString& text);
QString FormatBool(bool value);
std::optional<int> ParseInt(const QString& text);

// The colour a TColor stands for; clNone is transparent, the system
// colours map to their usual values.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

} // namespace layout
