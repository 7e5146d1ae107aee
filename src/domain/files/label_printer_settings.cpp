#include "label_printer_settings.h"

#include "xml_values.h"

#include <algorithm>
#include <cmath>

void ReadLabelPrinters(const pugi::xml_node& designParam, std::vector<TLabelPrinterSettings>& printers)
{
    printers.clear();
    for (pugi::xml_node node : designParam.child("LabelPrinters").children("Printer")) {
        TLabelPrinterSettings printer;
        printer.Name = XmlText(node, "Name").trimmed();
        layout::TLabelPrinterSetup& setup = printer.Setup;
        if (printer.Name.isEmpty() || !layout::LanguageFromName(XmlText(node, "Language"), setup.Language))
            continue;
        setup.Dpi = XmlInt(node, "Dpi", setup.Dpi);
        setup.Darkness = XmlInt(node, "Darkness", setup.Darkness);
        setup.Speed = XmlInt(node, "Speed", setup.Speed);
        layout::MediaFromName(XmlText(node, "Media"), setup.Media);
        bool ok = false;
        const double gap = XmlText(node, "GapMm").trimmed().replace(u',', u'.').toDouble(&ok);
        if (ok)
            setup.GapMm = gap;
        layout::AfterLabelFromName(XmlText(node, "After"), setup.After);
        setup.CutEvery = XmlInt(node, "CutEvery", setup.CutEvery);
        setup.Address = XmlText(node, "Address").trimmed();
        printer.Setup = layout::Bounded(setup);
        StoreLabelPrinter(printers, printer);
    }
}

void WriteLabelPrinters(pugi::xml_node& designParam, const std::vector<TLabelPrinterSettings>& printers)
{
    if (printers.empty())
        return;
    pugi::xml_node element = designParam.append_child("LabelPrinters");
    for (const TLabelPrinterSettings& printer : printers) {
        const layout::TLabelPrinterSetup& setup = printer.Setup;
        pugi::xml_node node = element.append_child("Printer");
        WriteXmlText(node, "Name", printer.Name);
        WriteXmlText(node, "Language", layout::LanguageName(setup.Language));
        WriteXmlInt(node, "Dpi", setup.Dpi);
        WriteXmlInt(node, "Darkness", setup.Darkness);
        WriteXmlInt(node, "Speed", setup.Speed);
        WriteXmlText(node, "Media", layout::MediaName(setup.Media));
        WriteXmlText(node, "GapMm", QString::number(setup.GapMm, 'g', 10));
        WriteXmlText(node, "After", layout::AfterLabelName(setup.After));
        WriteXmlInt(node, "CutEvery", setup.CutEvery);
        WriteXmlText(node, "Address", setup.Address);
    }
}

const TLabelPrinterSettings* FindLabelPrinter(const std::vector<TLabelPrinterSettings>& printers, const QString& name)
{
    for (const TLabelPrinterSettings& printer : printers) {
        if (printer.Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &printer;
    }
    return nullptr;
}

void StoreLabelPrinter(std::vector<TLabelPrinterSettings>& printers, const TLabelPrinterSettings& settings)
{
    auto found = std::find_if(printers.begin(), printers.end(), [&](const TLabelPrinterSettings& printer) {
        return printer.Name.compare(settings.Name.trimmed(), Qt::CaseInsensitive) == 0;
    });
    if (settings.Setup == layout::TLabelPrinterSetup()) {
        if (found != printers.end())
            printers.erase(found);
        return;
    }
    if (found != printers.end())
        *found = settings;
    else
        printers.push_back(settings);
}
