/*
 * Each dialog method appends a TMessage of its kind with the text the person would have seen, then
 * takes the front of its own answer queue, or a fixed answer once that queue is empty. Texts
 * filters the recorded log by kind and keeps the order of recording. Answers are consumed front to
 * back, so a test must queue them in the order the workspace asks.
 */
#include "scripted_user_interface.h"

#include "layout/print_layout.h"

void TScriptedUserInterface::ErrBox(const QString& text)
{
    Messages.append({TMessage::Error, text});
}

void TScriptedUserInterface::MsgBox(const QString& text)
{
    Messages.append({TMessage::Information, text});
}

bool TScriptedUserInterface::MsgDlgYesNo(const QString& text)
{
    Messages.append({TMessage::Question, text});
    return YesNoAnswers.isEmpty() ? DefaultYesNo : YesNoAnswers.takeFirst();
}

TUserInterface::TYesNoCancel TScriptedUserInterface::MsgDlgYesNoCancel(const QString& text)
{
    Messages.append({TMessage::Question, text});
    return YesNoCancelAnswers.isEmpty() ? ynCancel : YesNoCancelAnswers.takeFirst();
}

bool TScriptedUserInterface::ChooseTextFormat(const QString& fileName, const QByteArray& bytes, TCsvFormat& format)
{
    // Tab is spelled out so the recorded text stays readable; any other delimiter shows as its own
    // character, e.g. "a.csv: windows-1251, tab" or "a.csv: windows-1251, ;".
    const QString delimiter = format.Delimiter == '\t' ? QStringLiteral("tab") : QString(QLatin1Char(format.Delimiter));
    Messages.append({TMessage::TextFormat, fileName + QStringLiteral(": ") + QString::fromLatin1(format.CodePage) +
                                               QStringLiteral(", ") + delimiter});
    if (FormatAnswers.isEmpty())
        return true;
    const TFormatAnswer answer = FormatAnswers.takeFirst();
    if (answer.Cancel)
        return false;
    // The whole format is rebuilt by CsvFormatOf from the file's bytes, using each field of the
    // answer that is set and the found value otherwise; the found Quoted flag is always kept.
    format = CsvFormatOf(bytes, answer.CodePage.isEmpty() ? format.CodePage : answer.CodePage,
                         answer.Delimiter ? answer.Delimiter : format.Delimiter, format.Quoted);
    return true;
}

QString TScriptedUserInterface::OpenFileName(const TFileDialogRequest& request)
{
    Messages.append({TMessage::OpenFile, request.Filter});
    return FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst();
}

QString TScriptedUserInterface::SaveFileName(const TFileDialogRequest& request)
{
    Messages.append({TMessage::SaveFile, request.Filter});
    // Save dialogs also keep the proposed file, so a test can check the suggested name apart from
    // the answer it scripted.
    ProposedFiles.append(request.ProposedFile);
    return FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst();
}

QStringList TScriptedUserInterface::Texts(TMessage::TKind kind) const
{
    QStringList texts;
    for (const TMessage& message : Messages) {
        if (message.Kind == kind)
            texts.append(message.Text);
    }
    return texts;
}

void TScriptedUserInterface::ShowPreview(const layout::TPreparedReport& report)
{
    Messages.append({TMessage::Preview, QStringLiteral("%1 pages, %2 labels").arg(report.PageCount()).arg(report.LabelCount())});
}

int TScriptedUserInterface::ChooseSheet(const QString& fileName, const std::vector<TSheetEntry>& sheets)
{
    QStringList entries;
    // Each sheet shows as "name (rows)", e.g. sheets Orders with 12 rows and Notes with 0 record
    // "book.xlsx: Orders (12), Notes (0)".
    for (const TSheetEntry& sheet : sheets)
        entries.append(QStringLiteral("%1 (%2)").arg(sheet.Name).arg(sheet.Rows));
    Messages.append({TMessage::SheetChoice, fileName + QStringLiteral(": ") + entries.join(QStringLiteral(", "))});
    // The fallback 0 picks the first sheet; a queued -1 is returned unchanged.
    return SheetAnswers.isEmpty() ? 0 : SheetAnswers.takeFirst();
}
