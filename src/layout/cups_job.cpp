/*
 * Hands a finished PDF to a CUPS queue as one job, and reads the resolution the queue's driver
 * defaults to. Both functions keep only the part of the printer name before the first slash, so
 * "name/instance" reaches the scheduler as "name". SubmitCupsJob builds its option array from
 * pointers into the caller's byte arrays.
 */
#include "cups_job.h"

#include <cups/cups.h>

namespace layout {

int SubmitCupsJob(const QString& printer, const QString& pdfPath, const QString& title, const TJobOptions& options,
                  QString& error)
{
    std::vector<cups_option_t> list;
    list.reserve(options.size());
    for (const auto& [name, value] : options)
        list.push_back({const_cast<char*>(name.constData()), const_cast<char*>(value.constData())});
    // The scheduler knows the queue by its name; an instance only chose
    // the options.
    const QByteArray queue = printer.section(u'/', 0, 0).toLocal8Bit();
    // The temporaries from toLocal8Bit last until this full expression ends, so their pointers
    // stay valid during the call.
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), pdfPath.toLocal8Bit().constData(),
                                   title.toLocal8Bit().constData(), static_cast<int>(list.size()),
                                   list.empty() ? nullptr : list.data());
    // On failure cupsPrintFile2 returns 0. On success the error string is left as it was.
    if (job <= 0)
        error = QString::fromLocal8Bit(cupsLastErrorString());
    return job;
}

int DriverResolution(const QString& printer)
{
    const QByteArray queue = printer.section(u'/', 0, 0).toLocal8Bit();
    // An empty queue name is passed as null, which asks CUPS for the default destination.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.isEmpty() ? nullptr : queue.constData(), nullptr);
    if (!dest)
        return 0;
    int dpi = 0;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        ipp_attribute_t* attribute = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
        if (attribute && ippGetValueTag(attribute) == IPP_TAG_RESOLUTION) {
            int y = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            const int x = ippGetResolution(attribute, 0, &y, &units);
            // A per-centimetre resolution becomes dots per inch: 80 dots/cm gives qRound(203.2) =
            // 203.
            dpi = units == IPP_RES_PER_CM ? qRound(x * 2.54) : x;
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    // Anything outside 1..9600 is reported as 0, the same as no answer.
    return dpi > 0 && dpi <= 9600 ? dpi : 0;
}

} // namespace layout
