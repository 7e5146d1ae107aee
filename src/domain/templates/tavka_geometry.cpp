/*
 * Reads and writes a template's sheet settings with pugixml: a TavkaParam element holding the DX
 * and DY gaps and a PageParam holding orientation, paper code, page size, margins and printer.
 * Each margin is stored as a whole number and, only when it has a nonzero tenth, also as an exact
 * value. kMarginElements links each margin member to both element names, so the writer and the
 * reader walk the margins the same way. CheckTavkaParamNumbers can be run on a node to catch
 * out-of-range numbers before reading.
 */
#include "tavka_geometry.h"

#include "../files/xml_values.h"
#include "layout/document_limits.h"
#include "layout/layout_values.h"

#include <cmath>

#include <pugixml.hpp>

namespace {

// A missing element, or text that cannot be parsed, gives the default.
double XmlDouble(const pugi::xml_node& parent, const char* name, double defaultValue)
{
    const pugi::xml_node child = parent.child(name);
    if (!child)
        return defaultValue;
    return layout::ParseFloat(QString::fromUtf8(child.text().get())).value_or(defaultValue);
}

// The four margins, the element of each and of its exact value.
struct TMarginElement
{
    // A pointer to a member, so a single loop can read or set Left, Top, Right and Bottom.
    double TPageMargin::*Field;
    const char* Whole;
    const char* Exact;
};
constexpr TMarginElement kMarginElements[] = {
    {&TPageMargin::Left, "MarginLeft", "MarginLeftExact"},
    {&TPageMargin::Top, "MarginTop", "MarginTopExact"},
    {&TPageMargin::Right, "MarginRight", "MarginRightExact"},
    {&TPageMargin::Bottom, "MarginBottom", "MarginBottomExact"},
};

} // namespace

double MarginTenths(double millimetres)
{
    // 2.54 becomes 25.4, rounds to 25 and gives 2.5.
    return std::round(millimetres * 10) / 10;
}

bool CheckTavkaParamNumbers(const pugi::xml_node& tavkaParam, QString* error)
{
    const pugi::xml_node page = tavkaParam.child("PageParam");
    const std::pair<pugi::xml_node, const char*> values[] = {
        {tavkaParam, "DX"},         {tavkaParam, "DY"},        {page, "Width"},        {page, "Height"},
        {page, "MarginLeft"},       {page, "MarginTop"},       {page, "MarginRight"},  {page, "MarginBottom"},
        {page, "MarginLeftExact"},  {page, "MarginTopExact"},  {page, "MarginRightExact"}, {page, "MarginBottomExact"},
    };
    for (const auto& [parent, name] : values) {
        const pugi::xml_node child = parent.child(name);
        if (!child)
            continue;
        QString text = QString::fromUtf8(child.text().get()).trimmed();
        // Both separators are accepted, so "2,5" is read as 2.5.
        text.replace(u',', u'.');
        bool ok = false;
        const double value = text.toDouble(&ok);
        // A value fails only when it parsed and is not finite or exceeds the limit; a text whose
        // value is infinite counts even when ok is false. Text that cannot be parsed passes,
        // because the readers later replace it with their defaults.
        if ((ok || std::isinf(value)) && (!std::isfinite(value) || std::fabs(value) > layout::kMaxDocumentMm)) {
            if (error)
                *error = layout::TDocumentValueError(QString::fromLatin1(name), QString::fromUtf8(child.text().get())).Message();
            return false;
        }
    }
    return true;
}

TParamTavka TParamTavka::DocumentDefaults(const QString& currentPrinter)
{
    TParamTavka param;
    param.dx = 1.0;
    param.dy = 1.0;
    param.Page.Margin = {1, 1, 1, 1};
    param.PrinterName = currentPrinter;
    return param;
}

TParamTavka TParamTavka::NewShablonDefaults(const QString& currentPrinter)
{
    TParamTavka param;
    param.Page.Margin = {5, 5, 5, 5};
    param.PrinterName = currentPrinter;
    return param;
}

void WriteTavkaParam(const TParamTavka& param, pugi::xml_node& root)
{
    pugi::xml_node node = root.append_child("TavkaParam");
    WriteXmlText(node, "DX", layout::FormatFloat(param.dx));
    WriteXmlText(node, "DY", layout::FormatFloat(param.dy));
    pugi::xml_node page = node.append_child("PageParam");
    WriteXmlInt(page, "PrinterOrientation", param.Page.Orient);
    WriteXmlInt(page, "Size", param.Page.Size);
    WriteXmlInt(page, "Width", param.Page.Width);
    WriteXmlInt(page, "Height", param.Page.Height);
    for (const TMarginElement& margin : kMarginElements)
        WriteXmlInt(page, margin.Whole, std::lround(param.Page.Margin.*margin.Field));
    WriteXmlText(page, "Printer", param.PrinterName);
    for (const TMarginElement& margin : kMarginElements) {
        const double value = MarginTenths(param.Page.Margin.*margin.Field);
        // The exact element is written only when a fraction remains, so 2.5 writes "2.5" while 5.0
        // writes nothing extra.
        if (value != std::round(value))
            WriteXmlText(page, margin.Exact, layout::FormatFloat(value));
    }
}

void ReadTavkaGaps(const pugi::xml_node& tavkaParam, TParamTavka& param)
{
    param.dx = XmlDouble(tavkaParam, "DX", 1.0);
    param.dy = XmlDouble(tavkaParam, "DY", 1.0);
}

QString ReadPageParam(const pugi::xml_node& tavkaParam, TParamTavka& param)
{
    const pugi::xml_node page = tavkaParam.child("PageParam");
    param.Page.Orient = XmlInt(page, "PrinterOrientation", 0);
    param.Page.Size = XmlInt(page, "Size", 9);
    // Code 281 is read as 256, the custom size.
    if (param.Page.Size == 281)
        param.Page.Size = 256;
    param.Page.Width = XmlInt(page, "Width", 210);
    param.Page.Height = XmlInt(page, "Height", 297);
    for (const TMarginElement& margin : kMarginElements) {
        const double whole = XmlInt(page, margin.Whole, 1);
        const double exact = MarginTenths(XmlDouble(page, margin.Exact, whole));
        // The exact value is used only when it rounds to the stored whole number. With whole 3 and
        // exact 2.5 the margin is 2.5; if the whole number was later changed to 4, the stale 2.5
        // is ignored and 4 is used.
        param.Page.Margin.*margin.Field = std::lround(exact) == std::lround(whole) ? exact : whole;
    }
    // The printer name is returned rather than stored in param, so the caller decides what to do
    // with it.
    return XmlText(page, "Printer");
}
