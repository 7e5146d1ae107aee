#include "printer_calibration.h"

#include "localization.h"
#include "xml_values.h"

#include <QVariant>

#include <cmath>

namespace {


double Number(const pugi::xml_node& node, const char* name, double fallback)
{
    bool ok = false;
    const double value = XmlText(node, name).trimmed().replace(u',', u'.').toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

} // namespace

QString CalibrationRefusal(double offsetX, double offsetY, double scaleX, double scaleY)
{
    if (!std::isfinite(offsetX) || !std::isfinite(offsetY) || std::fabs(offsetX) > kMaxOffsetMm || std::fabs(offsetY) > kMaxOffsetMm)
        return _("Смещение должно быть от -%d до %d мм", {static_cast<int>(kMaxOffsetMm), static_cast<int>(kMaxOffsetMm)});
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || scaleX < kMinScale || scaleX > kMaxScale || scaleY < kMinScale ||
        scaleY > kMaxScale)
        return _("Масштаб должен быть от %d до %d процентов", {static_cast<int>(kMinScale), static_cast<int>(kMaxScale)});
    return QString();
}

void ReadPrinterCalibrations(const pugi::xml_node& designParam, std::vector<TPrinterCalibration>& calibrations)
{
    calibrations.clear();
    for (pugi::xml_node printer : designParam.child("PrinterCalibration").children("Printer")) {
        TPrinterCalibration calibration;
        calibration.Name = XmlText(printer, "Name");
        calibration.OffsetX = Number(printer, "OffsetX", 0);
        calibration.OffsetY = Number(printer, "OffsetY", 0);
        calibration.ScaleX = Number(printer, "ScaleX", 100);
        calibration.ScaleY = Number(printer, "ScaleY", 100);
        // A file edited by hand beyond the limits is not taken.
        if (!calibration.Name.isEmpty() &&
            CalibrationRefusal(calibration.OffsetX, calibration.OffsetY, calibration.ScaleX, calibration.ScaleY).isEmpty())
            calibrations.push_back(calibration);
    }
}

void WritePrinterCalibrations(pugi::xml_node& designParam, const std::vector<TPrinterCalibration>& calibrations)
{
    if (calibrations.empty())
        return;
    pugi::xml_node element = designParam.append_child("PrinterCalibration");
    for (const TPrinterCalibration& calibration : calibrations) {
        pugi::xml_node printer = element.append_child("Printer");
        WriteXmlText(printer, "Name", calibration.Name);
        WriteXmlText(printer, "OffsetX", QString::number(calibration.OffsetX, 'g', 10));
        WriteXmlText(printer, "OffsetY", QString::number(calibration.OffsetY, 'g', 10));
        WriteXmlText(printer, "ScaleX", QString::number(calibration.ScaleX, 'g', 10));
        WriteXmlText(printer, "ScaleY", QString::number(calibration.ScaleY, 'g', 10));
    }
}
