/*
 * Reads, writes and keeps label printers' set-ups under the "LabelPrinters" element of a
 * DesignParam node, with printers matched by trimmed name regardless of case. Reading checks each
 * value through Whole and Named. These return the default when the element is missing and record
 * only the first problem. An entry with any problem is refused and reported, and one without a
 * name is dropped silently. A set-up equal to a default-built TLabelPrinterSetup is never stored:
 * StoreLabelPrinter and ReplaceLabelPrinter remove its entry instead.
 */
#include "label_printer_settings.h"

#include "localization.h"
#include "xml_values.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// A whole number of the entry within its limits: the default when the
// element is missing; the reason in words when it is no such number.
int Whole(const pugi::xml_node& node, const char* name, int fallback, int low, int high, QString& problem)
{
    // A missing element is no problem: the entry keeps its default.
    if (!node.child(name))
        return fallback;
    const QString text = XmlText(node, name).trimmed();
    const std::optional<double> value = ReadXmlNumber(text, low, high);
    // Only a whole value that ReadXmlNumber accepts is taken; for example, 300.5 fails the floor
    // test and leads to the problem text.
    if (value && *value == std::floor(*value))
        return static_cast<int>(*value);
    // Only the first problem is kept, so a refusal names a single field.
    if (problem.isEmpty())
        problem = _("%s: «%s» — нужно число от %s до %s",
                    {QString::fromLatin1(name), text, QString::number(low), QString::number(high)});
    return fallback;
}

// A name of the entry: the default when the element is missing.
template <typename T>
T Named(const pugi::xml_node& node, const char* name, T fallback, bool (*read)(const QString&, T&), const QString& names,
        QString& problem)
{
    if (!node.child(name))
        return fallback;
    const QString text = XmlText(node, name).trimmed();
    T value = fallback;
    // The reader returns false for a name it does not know, which is then reported with the list
    // of names it takes.
    if (read(text, value))
        return value;
    if (problem.isEmpty())
        problem = _("%s: «%s» — нужно одно из: %s", {QString::fromLatin1(name), text, names});
    return fallback;
}

} // namespace

void ReadLabelPrinters(const pugi::xml_node& designParam, std::vector<TLabelPrinterSettings>& printers,
                       QStringList* refused)
{
    printers.clear();
    for (pugi::xml_node node : designParam.child("LabelPrinters").children("Printer")) {
        TLabelPrinterSettings printer;
        printer.Name = XmlText(node, "Name").trimmed();
        layout::TLabelPrinterSetup& setup = printer.Setup;
        QString problem;
        // Read before "Darkness", whose upper limit depends on the language.
        setup.Language = Named(node, "Language", setup.Language, &layout::LanguageFromName,
                               QStringLiteral("driver, ZPL, TSPL"), problem);
        setup.Dpi = Whole(node, "Dpi", setup.Dpi, 203, 600, problem);
        // The range check alone would pass 250, so the value must also be one of kDpiChoices. This
        // runs only when no earlier problem has been found.
        if (problem.isEmpty() && std::find(std::begin(layout::kDpiChoices), std::end(layout::kDpiChoices), setup.Dpi) ==
                                     std::end(layout::kDpiChoices))
            problem = _("%s: «%s» — нужно одно из: %s", {QStringLiteral("Dpi"), QString::number(setup.Dpi),
                                                          QStringLiteral("203, 300, 600")});
        setup.Darkness = Whole(node, "Darkness", setup.Darkness, -1, layout::MaxDarkness(setup.Language), problem);
        setup.Speed = Whole(node, "Speed", setup.Speed, 0, layout::kMaxSpeed, problem);
        setup.Media = Named(node, "Media", setup.Media, &layout::MediaFromName, QStringLiteral("gap, mark, continuous"), problem);
        // The gap may be fractional, so it is read directly rather than through Whole.
        if (node.child("GapMm")) {
            const QString text = XmlText(node, "GapMm").trimmed();
            if (const std::optional<double> gap = ReadXmlNumber(text, 0, layout::kMaxGapMm))
                setup.GapMm = *gap;
            else if (problem.isEmpty())
                problem = _("%s: «%s» — нужно число от %s до %s",
                            {QStringLiteral("GapMm"), text, QStringLiteral("0"), QString::number(layout::kMaxGapMm)});
        }
        setup.After = Named(node, "After", setup.After, &layout::AfterLabelFromName, QStringLiteral("tear, peel, cut"), problem);
        setup.CutEvery = Whole(node, "CutEvery", setup.CutEvery, 1, layout::kMaxCutEvery, problem);
        setup.Address = XmlText(node, "Address").trimmed();
        // An unnamed entry is dropped without a report, even when its values had problems.
        if (printer.Name.isEmpty())
            continue;
        // A file edited by hand beyond the limits is not taken.
        if (!problem.isEmpty()) {
            if (refused)
                refused->append(_("Принтер этикеток %s не принят: %s", {printer.Name, problem}));
            continue;
        }
        // A later entry with the same name replaces an earlier one, and a default set-up removes
        // it.
        StoreLabelPrinter(printers, printer);
    }
}

namespace {

void WritePrinter(pugi::xml_node& element, const TLabelPrinterSettings& printer)
{
    const layout::TLabelPrinterSetup& setup = printer.Setup;
    pugi::xml_node node = element.append_child("Printer");
    WriteXmlText(node, "Name", printer.Name);
    WriteXmlText(node, "Language", layout::LanguageName(setup.Language));
    WriteXmlInt(node, "Dpi", setup.Dpi);
    WriteXmlInt(node, "Darkness", setup.Darkness);
    WriteXmlInt(node, "Speed", setup.Speed);
    WriteXmlText(node, "Media", layout::MediaName(setup.Media));
    // Ten significant digits in the shortest form, so a value like 2.5 is written as "2.5".
    WriteXmlText(node, "GapMm", QString::number(setup.GapMm, 'g', 10));
    WriteXmlText(node, "After", layout::AfterLabelName(setup.After));
    WriteXmlInt(node, "CutEvery", setup.CutEvery);
    WriteXmlText(node, "Address", setup.Address);
}

} // namespace

void WriteLabelPrinters(pugi::xml_node& designParam, const std::vector<TLabelPrinterSettings>& printers)
{
    // With no printers no element is written, and the file stays as it was.
    if (printers.empty())
        return;
    pugi::xml_node element = designParam.append_child("LabelPrinters");
    for (const TLabelPrinterSettings& printer : printers)
        WritePrinter(element, printer);
}

void ReplaceLabelPrinter(pugi::xml_node& designParam, const TLabelPrinterSettings& settings)
{
    pugi::xml_node element = designParam.child("LabelPrinters");
    if (!element)
        element = designParam.append_child("LabelPrinters");
    for (pugi::xml_node node = element.child("Printer"); node;) {
        // The next sibling is taken before a possible removal, because the removed node can no
        // longer lead on. Every entry of that name is removed, duplicates included.
        const pugi::xml_node next = node.next_sibling("Printer");
        if (XmlText(node, "Name").trimmed().compare(settings.Name.trimmed(), Qt::CaseInsensitive) == 0)
            element.remove_child(node);
        node = next;
    }
    // A default set-up is not rewritten, so replacing with defaults only deletes the entry.
    if (!(settings.Setup == layout::TLabelPrinterSetup()))
        WritePrinter(element, {settings.Name.trimmed(), settings.Setup});
    // An element left empty is removed as well.
    if (!element.first_child())
        designParam.remove_child(element);
}

const TLabelPrinterSettings* FindLabelPrinter(const std::vector<TLabelPrinterSettings>& printers, const QString& name)
{
    for (const TLabelPrinterSettings& printer : printers) {
        // Stored names are trimmed when read and when replaced, so only the searched name needs
        // trimming.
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
    // A default set-up removes an existing entry and adds nothing.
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
