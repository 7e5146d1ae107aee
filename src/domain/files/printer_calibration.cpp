/*
 * Reads, checks and writes the printers' calibrations kept as "Printer" children of a
 * "PrinterCalibration" element. Number turns one child element into a value and keeps the first
 * reason a value fails. ReadPrinterCalibrations uses Number to refuse any printer with even one
 * bad value. WritePrinterCalibrations writes a whole list. ReplacePrinterCalibration swaps one
 * printer's entry by its name, ignoring letter case.
 */
#include "printer_calibration.h"

#include "localization.h"
#include "xml_values.h"

#include <QVariant>

#include <cmath>
#include <optional>

namespace {

// One value of a calibration: the default when the element is missing;
// the reason in words when it is no number within its limits.
double Number(const pugi::xml_node& node, const char* name, double fallback, double low, double high, QString& problem)
{
    // A missing element is not a problem: it gives the fallback and leaves problem untouched.
    if (!node.child(name))
        return fallback;
    const QString text = XmlText(node, name).trimmed();
    if (const std::optional<double> value = ReadXmlNumber(text, low, high))
        return *value;
    // Only the first failure is kept. The caller reads OffsetX, OffsetY, ScaleX, ScaleY in that
    // order, so with bad OffsetY and ScaleX the message names OffsetY.
    if (problem.isEmpty())
        problem = _("%s: «%s» — нужно число от %s до %s",
                    {QString::fromLatin1(name), text, QString::number(low), QString::number(high)});
    // The fallback only keeps the value defined: a printer with any problem is refused by
    // ReadPrinterCalibrations, so this value is not stored.
    return fallback;
}

} // namespace

QString CalibrationRefusal(double offsetX, double offsetY, double scaleX, double scaleY)
{
    // The isfinite checks are needed because a NaN fails every comparison and would pass the fabs
    // test. The limits are inclusive: an offset of 20 passes and 20.5 is refused.
    if (!std::isfinite(offsetX) || !std::isfinite(offsetY) || std::fabs(offsetX) > kMaxOffsetMm || std::fabs(offsetY) > kMaxOffsetMm)
        return _("Смещение должно быть от -%d до %d мм", {static_cast<int>(kMaxOffsetMm), static_cast<int>(kMaxOffsetMm)});
    // Scales are inclusive too: 90 and 110 pass, 89.9 is refused.
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || scaleX < kMinScale || scaleX > kMaxScale || scaleY < kMinScale ||
        scaleY > kMaxScale)
        return _("Масштаб должен быть от %d до %d процентов", {static_cast<int>(kMinScale), static_cast<int>(kMaxScale)});
    return QString();
}

void ReadPrinterCalibrations(const pugi::xml_node& designParam, std::vector<TPrinterCalibration>& calibrations,
                             QStringList* refused)
{
    // The list is cleared first, so a missing element leaves it empty rather than keeping earlier
    // entries.
    calibrations.clear();
    for (pugi::xml_node printer : designParam.child("PrinterCalibration").children("Printer")) {
        TPrinterCalibration calibration;
        calibration.Name = XmlText(printer, "Name");
        QString problem;
        calibration.OffsetX = Number(printer, "OffsetX", 0, -kMaxOffsetMm, kMaxOffsetMm, problem);
        calibration.OffsetY = Number(printer, "OffsetY", 0, -kMaxOffsetMm, kMaxOffsetMm, problem);
        calibration.ScaleX = Number(printer, "ScaleX", 100, kMinScale, kMaxScale, problem);
        calibration.ScaleY = Number(printer, "ScaleY", 100, kMinScale, kMaxScale, problem);
        // A printer without a name is dropped with no message, even when its values are also bad.
        if (calibration.Name.isEmpty())
            continue;
        // A file edited by hand beyond the limits is not taken.
        if (!problem.isEmpty()) {
            // refused is optional; without it a refused printer is skipped without a message.
            if (refused)
                refused->append(_("Калибровка принтера %s не принята: %s", {calibration.Name, problem}));
            continue;
        }
        calibrations.push_back(calibration);
    }
}

namespace {

void WritePrinter(pugi::xml_node& element, const TPrinterCalibration& calibration)
{
    pugi::xml_node printer = element.append_child("Printer");
    WriteXmlText(printer, "Name", calibration.Name);
    // 'g' with 10 significant digits writes 0.5 as "0.5" and 100 as "100", with no trailing zeros.
    WriteXmlText(printer, "OffsetX", QString::number(calibration.OffsetX, 'g', 10));
    WriteXmlText(printer, "OffsetY", QString::number(calibration.OffsetY, 'g', 10));
    WriteXmlText(printer, "ScaleX", QString::number(calibration.ScaleX, 'g', 10));
    WriteXmlText(printer, "ScaleY", QString::number(calibration.ScaleY, 'g', 10));
}

} // namespace

void WritePrinterCalibrations(pugi::xml_node& designParam, const std::vector<TPrinterCalibration>& calibrations)
{
    // With no calibrations no element is written at all.
    if (calibrations.empty())
        return;
    pugi::xml_node element = designParam.append_child("PrinterCalibration");
    for (const TPrinterCalibration& calibration : calibrations)
        WritePrinter(element, calibration);
}

void ReplacePrinterCalibration(pugi::xml_node& designParam, const TPrinterCalibration& calibration)
{
    // Only the first "PrinterCalibration" element is searched; it is created when missing.
    pugi::xml_node element = designParam.child("PrinterCalibration");
    if (!element)
        element = designParam.append_child("PrinterCalibration");
    for (pugi::xml_node node = element.child("Printer"); node;) {
        // The next sibling is taken before removing, because a removed node can no longer lead to
        // the one after it.
        const pugi::xml_node next = node.next_sibling("Printer");
        // Every entry with the same name in any letter case is removed, so duplicates such as "HP"
        // and "hp" collapse into one.
        if (XmlText(node, "Name").compare(calibration.Name, Qt::CaseInsensitive) == 0)
            element.remove_child(node);
        node = next;
    }
    // The new entry is appended, so a replaced printer moves to the end of the list.
    WritePrinter(element, calibration);
}
