/*
 * Keeps the program's chosen printer and a cached list of the system's printers and default
 * printer, and converts between Qt page sizes and Windows paper codes. Installed refreshes the
 * cache under its mutex at most once per kSnapshotLifetimeMs, and every printer query goes through
 * it. Forget only marks the cache as old.
 */
#include "printer_service.h"

#include <QElapsedTimer>
#include <QPageSize>
#include <QPrinterInfo>

#include <mutex>
#include <utility>

namespace layout {

namespace {

QString& Current()
{
    // The chosen printer's name, empty until SetPrinter succeeds; it is not guarded by the
    // snapshot's lock.
    static QString current;
    return current;
}

// Asking CUPS for its printers takes tens of milliseconds (it also looks
// for network printers), and one operation asks several times: the answer
// is kept for a few seconds.
constexpr qint64 kSnapshotLifetimeMs = 5000;

struct TSnapshot
{
    std::mutex Lock;
    // Invalid until the first query and again after Forget; either way the next query refreshes
    // the lists.
    QElapsedTimer Age;
    QStringList Names;
    QString Default;
};

TSnapshot& Snapshot()
{
    static TSnapshot snapshot;
    return snapshot;
}

// The printers and the system's default, taken fresh when the kept answer is old.
std::pair<QStringList, QString> Installed()
{
    TSnapshot& snapshot = Snapshot();
    std::lock_guard lock(snapshot.Lock);
    if (!snapshot.Age.isValid() || snapshot.Age.hasExpired(kSnapshotLifetimeMs)) {
        snapshot.Names = QPrinterInfo::availablePrinterNames();
        snapshot.Default = QPrinterInfo::defaultPrinterName();
        snapshot.Age.start();
    }
    // Returned as copies, so callers keep using them after the lock is released.
    return {snapshot.Names, snapshot.Default};
}

} // namespace

QStringList TPrinterService::Printers()
{
    return Installed().first;
}

QString TPrinterService::CurrentPrinter()
{
    const auto [names, systemDefault] = Installed();
    // A chosen printer that has left the list is not cleared, only passed over, so it is used
    // again if it comes back.
    if (!Current().isEmpty() && names.contains(Current()))
        return Current();
    return systemDefault;
}

void TPrinterService::Forget()
{
    TSnapshot& snapshot = Snapshot();
    std::lock_guard lock(snapshot.Lock);
    snapshot.Age.invalidate();
}

bool TPrinterService::SetPrinter(const QString& name)
{
    for (const QString& printer : Printers()) {
        if (printer.compare(name, Qt::CaseInsensitive) == 0) {
            // Stores the installed spelling rather than the given one, so the exact contains()
            // check in CurrentPrinter matches it.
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
    // An unknown printer, or one that lists no sizes, gets a fixed set of common sizes.
    if (pageSizes.isEmpty()) {
        for (QPageSize::PageSizeId id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter,
                                         QPageSize::Legal})
            pageSizes.append(QPageSize(id));
    }
    for (const QPageSize& size : pageSizes) {
        const int code = size.windowsId();
        // Sizes without a Windows code are skipped, and 256 is skipped so the custom entry added
        // first stays the only one.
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
    // FuzzyMatch lets a size a little off a standard one still find that size's code; no match, or
    // a size without a code, gives 256.
    const QPageSize::PageSizeId id = QPageSize::id(portraitMm, QPageSize::Millimeter, QPageSize::FuzzyMatch);
    const int code = QPageSize::windowsId(id);
    return id == QPageSize::Custom || code <= 0 ? 256 : code;
}

} // namespace layout
