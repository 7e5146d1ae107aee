#pragma once

#include "units.h"

#include <QString>

#include <stdexcept>

// Wide limits for every number a document brings (templates, older
// templates, parameter lists): far beyond any real label, small enough that
// no size, position or count overflows anywhere it is used.
namespace layout {

inline constexpr double kMaxDocumentMm = 10000; // 10 m: sizes, positions, margins, gaps
inline constexpr double kMaxDocumentUnits = kMaxDocumentMm * kUnitsPerMm;
inline constexpr double kMaxZoom = 100;
inline constexpr int kMaxTextLength = 10000; // characters of a fixed-length value
inline constexpr int kMaxXmlDepth = 256;     // nesting of elements

// A number of a document outside its limits; the reader refuses the
// document with this message.
class TDocumentValueError : public std::runtime_error
{
public:
    TDocumentValueError(const QString& name, const QString& value);
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// The number when it is finite and within [-limit, limit]; throws
// TDocumentValueError naming the value otherwise.
double CheckedDocumentNumber(const QString& name, double value, double limit);

} // namespace layout
