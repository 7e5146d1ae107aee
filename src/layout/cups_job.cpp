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
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), pdfPath.toLocal8Bit().constData(),
                                   title.toLocal8Bit().constData(), static_cast<int>(list.size()),
                                   list.empty() ? nullptr : list.data());
    if (job <= 0)
        error = QString::fromLocal8Bit(cupsLastErrorString());
    return job;
}

} // namespace layout
