#include "output_messages.h"

#include "domain/files/localization.h"
#include "layout/report_output.h"

QString OutputFailureText(const layout::TOutputResult& result)
{
    using layout::TOutputFailure;
    switch (result.Failure) {
    case TOutputFailure::None:
        break;
    case TOutputFailure::NoPage:
        return _("нечего печатать: нет ни одной страницы");
    case TOutputFailure::NoPrinter:
        return _("в системе не установлен ни один принтер");
    case TOutputFailure::PrinterMissing:
        return _("принтер «%s» не установлен", {result.Target});
    case TOutputFailure::FolderMissing:
        return _("не удалось записать %s: папки %s нет", {result.Target, result.Detail});
    case TOutputFailure::IsFolder:
        return _("не удалось записать %s: это папка", {result.Target});
    case TOutputFailure::NoPermission:
        return _("не удалось записать %s: нет прав на запись в папку %s", {result.Target, result.Detail});
    case TOutputFailure::CannotWrite:
        return _("не удалось записать %s: %s", {result.Target, result.Detail});
    case TOutputFailure::PaintFailed:
        return _("не удалось подготовить страницы %s: %s", {result.Target, result.Detail});
    case TOutputFailure::PrinterRefused:
        return _("принтер «%s» не принял задание: %s", {result.Target, result.Detail});
    case TOutputFailure::PrinterUnreachable:
        return _("принтер %s недоступен: %s", {result.Target, result.Detail});
    }
    return result.Error;
}
