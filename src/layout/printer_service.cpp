#include "printer_service.h"

#include <QPageSize>
#include <QPrinterInfo>

namespace layout {

namespace {

QString& Current()
{
    static QString current;
    return current;
}

} // namespace

QStringList TPrinterService::Printers()
{
    return QPrinterInfo::availablePrinterNames();
}

QString TPrinterService::CurrentPrinter()
{
    if (!Current().isEmpty() && Printers().contains(Current()))
        return Current();
    return QPrinterInfo::defaultPrinterName();
}

bool TPrinterService::SetPrinter(const QString& name)
{
    for (const QString& printer : Printers()) {
        if (printer.compare(name, Qt::CaseInsensitive) == 0) {
            Current() = printer;
            return true;
        }
    }
    return false;
}

std::vector<TPaperSize> TPrinterService::PaperSizes(const QString& printer)
{
    std::vector<TPaperSize> sizes;
    sizes.push_back({256, QStringLiteral("Custom"), QSizeF()});
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    QList<QPageSize> pageSizes = info.isNull() ? QList<QPageSize>() : info.supportedPageSizes();
    if (pageSizes.isEmpty()) {
        for (QPageSize::PageSizeId id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter,
                                         QPageSize::Legal})
            pageSizes.append(QPageSize(id));
    }
    for (const QPageSize& size : pageSizes) {
        const int code = size.windowsId();
        if (code <= 0 || code == 256)
            continue;
        sizes.push_back({code, size.name(), size.size(QPageSize::Millimeter)});
    }
    return sizes;
}

QSizeF TPrinterService::SizeOfCode(int code)
{
    const QPageSize::PageSizeId id = QPageSize::id(code);
    if (code == 256 || id == QPageSize::Custom)
        return QSizeF();
    return QPageSize::size(id, QPageSize::Millimeter);
}

int TPrinterService::CodeOfSize(const QSizeF& portraitMm)
{
    const QPageSize::PageSizeId id = QPageSize::id(portraitMm, QPageSize::Millimeter, QPageSize::FuzzyMatch);
    const int code = QPageSize::windowsId(id);
    return id == QPageSize::Custom || code <= 0 ? 256 : code;
}

} // namespace layout
