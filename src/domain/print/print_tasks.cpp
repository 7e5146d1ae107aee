/*
 * Parses a print range into (position, copies) tasks. An optional ":=" suffix gives the cut
 * number; the rest is split on ":" into entries, each read as a position and a number of copies on
 * either side of a comma. Text that does not parse as a number takes the fallback value.
 */
#include "print_tasks.h"

#include "../params/param_text.h"

#include <QStringList>

namespace {

qint32 IntOr(const QString& text, qint32 fallback)
{
    try {
        return StrToInt(text);
    } catch (const TConvertError&) {
        return fallback;
    }
}

} // namespace

void TPrintTasks::ParseData(const QString& data, int maxRecId)
{
    FTasks.clear();
    FSimulationCutID = 0;
    QString text = data;
    const qsizetype cut = text.indexOf(QLatin1String(":="));
    if (cut >= 0) {
        // For example, "1,2:3,1:=12" gives cut 12 and the tasks (1,2) and (3,1), provided maxRecId
        // is at least 3.
        FSimulationCutID = IntOr(text.mid(cut + 2), 0);
        text.truncate(cut);
    }
    for (const QString& entry : text.split(u':')) {
        const qsizetype comma = entry.indexOf(u',');
        const qint32 position = comma < 0 ? 0 : IntOr(entry.left(comma), 0);
        const qint32 copies = IntOr(comma < 0 ? entry : entry.mid(comma + 1), 1);
        // A position below 1 names no record and is dropped like one above
        // the record count.
        if (position >= 1 && position <= maxRecId && copies > 0)
            FTasks.push_back({position, copies});
    }
}
