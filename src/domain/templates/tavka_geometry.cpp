#include "tavka_geometry.h"

#include "../files/xml_values.h"
#include "layout/document_limits.h"
#include "layout/layout_values.h"

#include <cmath>

#include <pugixml.hpp>

namespace {

double XmlDouble(const pugi::xml_node& parent, const char* name, double defaultValue)
{
    const pugi::xml_node child = parent.child(name);
    if (!child)
        return defaultValue;
    return layout::ParseFloat(QString::fromUtf8(child.text().get())).value_or(defaultValue);
}

} // namespace

bool CheckTavkaParamNumbers(const pugi::xml_node& tavkaParam, QString* error)
{
    const pugi::xml_node page = tavkaParam.child("PageParam");
    const std::pair<pugi::xml_node, const char*> values[] = {
        {tavkaParam, "DX"},         {tavkaParam, "DY"},        {page, "Width"},        {page, "Height"},
        {page, "MarginLeft"},       {page, "MarginTop"},       {page, "MarginRight"},  {page, "MarginBottom"},
    };
    for (const auto& [parent, name] : values) {
        const pugi::xml_node child = parent.child(name);
        if (!child)
            continue;
        QString text = QString::fromUtf8(child.text().get()).trimmed();
        text.replace(u',', u'.');
        bool ok = false;
        const double value = text.toDouble(&ok);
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
    WriteXmlInt(page, "MarginLeft", param.Page.Margin.Left);
    WriteXmlInt(page, "MarginTop", param.Page.Margin.Top);
    WriteXmlInt(page, "MarginRight", param.Page.Margin.Right);
    WriteXmlInt(page, "MarginBottom", param.Page.Margin.Bottom);
    WriteXmlText(page, "Printer", param.PrinterName);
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
    if (param.Page.Size == 281)
        param.Page.Size = 256;
    param.Page.Width = XmlInt(page, "Width", 210);
    param.Page.Height = XmlInt(page, "Height", 297);
    param.Page.Margin.Left = XmlInt(page, "MarginLeft", 1);
    param.Page.Margin.Top = XmlInt(page, "MarginTop", 1);
    param.Page.Margin.Right = XmlInt(page, "MarginRight", 1);
    param.Page.Margin.Bottom = XmlInt(page, "MarginBottom", 1);
    return XmlText(page, "Printer");
}
