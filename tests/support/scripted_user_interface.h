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
        enum TKind { Error, Information, Question, OpenFile, SaveFile, Preview, SheetChoice } Kind;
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

    QList<TMessage> Messages;

    void ErrBox(const QString& text) override;
    void MsgBox(const QString& text) override;
    bool MsgDlgYesNo(const QString& text) override;
    QString OpenFileName(const TFileDialogRequest& request) override;
    QString SaveFileName(const TFileDialogRequest& request) override;
    // Records the preview: its text is "<pages> pages, <labels> labels".
    void ShowPreview(const layout::TPreparedReport& report) override;
    int ChooseSheet(const QString& fileName, const std::vector<TSheetEntry>& sheets) override;

    QStringList Texts(TMessage::TKind kind) const;
};
