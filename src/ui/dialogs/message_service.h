#pragma once

#include <QString>

#include <initializer_list>

// Every message, question and confirmation of the program: one task-dialog
// style, translated button captions and titles by type, plain results.

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbSave, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,
    mbClose, mbSaveAs,
};

// A set of buttons (a bit per TMsgDlgBtn).
class TMsgDlgButtons
{
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn button : buttons)
            FBits |= 1u << button;
    }
    bool Contains(TMsgDlgBtn button) const { return FBits & (1u << button); }

private:
    unsigned FBits = 0;
};

class TDialogs
{
public:
    // Error box with "ОК".
    static void ErrBox(const QString& message);
    // Information box with "ОК".
    static void MsgBox(const QString& message);
    // "Да"/"Нет"; true exactly when "Да" was pressed.
    static bool MsgDlgYesNo(const QString& message, TMsgDlgType type = mtConfirmation);
    // The same with "Нет" as the default button: for a question whose "Да"
    // loses something.
    static bool MsgDlgYesNoDefaultNo(const QString& message, TMsgDlgType type = mtConfirmation);
    // The buttons of the set; the pressed button's result, 2 when the
    // dialog was closed without a button, 0 when it could not be shown.
    static int MessageDlg(const QString& message, TMsgDlgType type, const TMsgDlgButtons& buttons);
    // With that button as the default one (Enter presses it).
    static int MessageDlg(const QString& message, TMsgDlgType type, const TMsgDlgButtons& buttons,
                          TMsgDlgBtn defaultButton);
    // An information box in another interface language than the one
    // running: its title, text and button from that language's catalog
    // (the text given untranslated).
    static void MsgBoxIn(const QString& languageCode, const QString& message);

    // Sets the button captions in the current interface language (at start
    // and after every change of language).
    static void Translate();

    static QString ButtonCaption(TMsgDlgBtn button);
    static int ButtonResult(TMsgDlgBtn button);
    static QString TypeTitle(TMsgDlgType type);
};
