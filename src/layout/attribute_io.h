#pragma once

// Reading and writing the attributes of layout objects: shared by the
// object kinds of the engine.

#include "document_limits.h"
#include "layout_objects.h"

#include <cmath>

namespace layout {

inline void Put(TAttributes& out, const char* name, const QString& value)
{
    out.push_back({QString::fromLatin1(name), value});
}

inline void PutFloat(TAttributes& out, const char* name, double value) { Put(out, name, FormatFloat(value)); }
inline void PutInt(TAttributes& out, const char* name, long long value) { Put(out, name, QString::number(value)); }
inline void PutBool(TAttributes& out, const char* name, bool value) { Put(out, name, FormatBool(value)); }

// Setters that keep the old value when the text is not a number. A number
// that is not finite or lies beyond the document limits refuses the whole
// document (TDocumentValueError): nothing downstream may overflow.
inline void SetFloat(double& field, const QString& name, const QString& value, double limit = kMaxDocumentUnits)
{
    QString plain = value.trimmed();
    plain.remove(u' ');
    plain.replace(u',', u'.');
    bool ok = false;
    const double parsed = plain.toDouble(&ok);
    // An overflowing number ("1e400") is not ok but infinite: refused too.
    if (!ok && !std::isinf(parsed))
        return;
    if (!std::isfinite(parsed) || std::fabs(parsed) > limit)
        throw TDocumentValueError(name, value);
    field = parsed;
}
inline void SetInt(int& field, const QString& value)
{
    if (const auto parsed = ParseInt(value))
        field = *parsed;
}
inline void SetSize(int& field, const QString& name, const QString& value)
{
    const auto parsed = ParseInt(value);
    if (!parsed)
        return;
    if (std::abs(static_cast<double>(*parsed)) > kMaxDocumentUnits)
        throw TDocumentValueError(name, value);
    field = *parsed;
}
inline void SetBool(bool& field, const QString& value)
{
    if (const auto parsed = ParseBool(value))
        field = *parsed;
}

inline bool ReadFill(TColor& fill, const QString& name, const QString& value)
{
    // "Color" in older layouts, "Fill.BackColor" in newer ones.
    if (name == QLatin1String("Color") || name == QLatin1String("Fill.BackColor")) {
        SetInt(fill, value);
        return true;
    }
    return false;
}

inline void WriteFill(TColor fill, TAttributes& out)
{
    PutInt(out, "Fill.BackColor", fill);
}


} // namespace layout
