#pragma once

#include "workspace/user_interface.h"

#include <QList>
#include <QString>
#include <QStringList>

// Answers the workspace's questions from a script and records every
// message, so tests can check what the person would have seen.
class TScriptedUserInterface : public TUserInterface
{
public:
    struct TMessage
    {
        enum TKind { Error, Information, Question, OpenFile, SaveFile, Preview, SheetChoice, TextFormat } Kind;
        QString Text;
    };

    // Answers to Yes/No questions, in order; once they run out the
    // default answer is given.
    QList<bool> YesNoAnswers;
    bool DefaultYesNo = false;
    // File names to return, in order; empty once they run out (cancel).
    QStringList FileAnswers;
    // The file each save dialog proposed, in order.
    QStringList ProposedFiles;
    // The sheets chosen, in order (-1 cancels); the first once they run
    // out. The question is recorded as "file: sheet (rows), ...".
    QList<int> SheetAnswers;
    // Answers to Yes/No/Cancel questions, in order; "Отмена" once they run
    // out (recorded as questions).
    QList<TYesNoCancel> YesNoCancelAnswers;
    // The format a text file's load takes: the one found is recorded as
    // "file: code page, delimiter" and changed by the next of these (one
    // with Cancel cancels the load); the found one once they run out.
    struct TFormatAnswer
    {
        bool Cancel = false;
        QByteArray CodePage; // empty: as found
        char Delimiter = 0;  // 0: as found
    };
    QList<TFormatAnswer> FormatAnswers;

    QList<TMessage> Messages;

    void ErrBox(const QString& text) override;
    void MsgBox(const QString& text) override;
    bool MsgDlgYesNo(const QString& text) override;
    TYesNoCancel MsgDlgYesNoCancel(const QString& text) override;
    bool ChooseTextFormat(const QString& fileName, const QByteArray& bytes, TCsvFormat& format) override;
    QString OpenFileName(const TFileDialogRequest& request) override;
    QString SaveFileName(const TFileDialogRequest& request) override;
    // Records the preview: its text is "<pages> pages, <labels> labels".
    void ShowPreview(const layout::TPreparedReport& report) override;
    int ChooseSheet(const QString& fileName, const std::vector<TSheetEntry>& sheets) override;

    QStringList Texts(TMessage::TKind kind) const;
};
