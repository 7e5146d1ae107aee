/*
 * Turns a failed print or export result into one translated sentence for the person.
 * OutputFailureText picks a message by the failure kind and fills in the target and the detail the
 * result carries. For an unreachable printer it asks SocketReason to name the connection problem,
 * and Seconds formats wait times. A result whose kind is None falls through to its own Error text
 * unchanged.
 */
#include "output_messages.h"

#include "domain/common/system_locale.h"
#include "domain/files/localization.h"
#include "layout/report_output.h"

namespace {

// Formats with the system locale and at most six significant digits, so a wait of 2.5 reads "2,5"
// where the locale uses a decimal comma, and 30 stays "30".
QString Seconds(double seconds)
{
    return TSystemLocale::Locale().toString(seconds, 'g', 6);
}

// Why a printer's connection failed, in our own words by the socket's
// error: the same in the window and in a batch run, whatever translations
// of Qt the system has. Qt's words for the rare others.
QString SocketReason(const layout::TOutputResult& result)
{
    using layout::TConnectionProblem;
    switch (result.Connection) {
    case TConnectionProblem::Refused:
        return _("соединение отклонено");
    case TConnectionProblem::HostNotFound:
        return _("адрес не найден");
    case TConnectionProblem::NoAnswer:
        return _("нет ответа за %s с", {Seconds(result.WaitedSeconds)});
    case TConnectionProblem::ClosedByPrinter:
        return _("принтер закрыл соединение");
    case TConnectionProblem::Network:
        return _("сеть недоступна");
    case TConnectionProblem::NoPermission:
        return _("нет прав на соединение");
    case TConnectionProblem::None:
    // None and Other leave the switch and fall back to the Detail text, which is Qt's wording.
    case TConnectionProblem::Other:
        break;
    }
    return result.Detail;
}

} // namespace

QString OutputFailureText(const layout::TOutputResult& result)
{
    using layout::TOutputFailure;
    switch (result.Failure) {
    // No failure kind leaves the switch, so the caller still gets whatever Error text the result
    // holds.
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
        // Unlike the other kinds, this one takes its reason from the connection problem rather
        // than from Detail.
        return _("принтер %s недоступен: %s", {result.Target, SocketReason(result)});
    case TOutputFailure::PrinterStalled:
        return _("принтер %s ничего не принял за %s с", {result.Target, Seconds(result.WaitedSeconds)});
    case TOutputFailure::AddressInvalid:
        return _("адрес принтера %s не вида socket://адрес:порт", {result.Target});
    }
    return result.Error;
}
