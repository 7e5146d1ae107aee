#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

// The program's task dialog: a message window with a title, an icon, a
// text and push buttons, laid out after the rules of the system task
// dialog (buttons right to left in a panel along the bottom, the default
// one focused, Esc for cancelling when that is allowed). Every message of
// the program is shown with it.

enum TTaskDialogIcon { tdiNone, tdiWarning, tdiError, tdiInformation, tdiShield };

// Notifications sent to the description's callback.
enum TTaskDialogNotification {
    tdnCreated = 0,
    tdnButtonClicked = 2,
    tdnDestroyed = 5,
    tdnDialogConstructed = 7,
    tdnHelp = 9,
};

// Common buttons (flags) and the identifiers they answer with.
enum TTaskDialogCommonButton {
    tdcbOk = 0x01,
    tdcbYes = 0x02,
    tdcbNo = 0x04,
    tdcbCancel = 0x08,
    tdcbRetry = 0x10,
    tdcbClose = 0x20,
};
inline constexpr int kIdOk = 1, kIdCancel = 2, kIdRetry = 4, kIdYes = 6, kIdNo = 7, kIdClose = 8;

// The size field of a valid description (that of the system structure).
inline constexpr int kTaskDialogConfigSize = 96;
// Result codes of TaskDialogIndirect.
inline constexpr qint32 kTaskDialogOk = 0;
inline constexpr qint32 kTaskDialogInvalidArg = static_cast<qint32>(0x80070057);
inline constexpr qint32 kTaskDialogUnexpected = static_cast<qint32>(0x8000FFFF);

struct TTaskDialogButton
{
    int Id = 0;
    QString Caption;
};

struct TTaskDialogConfig
{
    int Size = kTaskDialogConfigSize;
    QWidget* Parent = nullptr;
    QString WindowTitle;  // empty: the program's file name
    QString Content;
    TTaskDialogIcon MainIcon = tdiNone;
    int CommonButtons = 0; // TTaskDialogCommonButton flags
    std::vector<TTaskDialogButton> Buttons;
    int DefaultButton = 0;
    bool AllowCancellation = false;
    bool RightToLeft = false;
    bool PositionRelativeToWindow = false;
    int Width = 0; // client width in pixels; 0: 454
    // Notifications; for tdnButtonClicked a true answer keeps the dialog
    // open.
    std::function<bool(QWidget* dialog, int notification, int parameter)> Callback;
};

// Shows the dialog modally. The pressed button's identifier goes to
// *button (2 when the dialog was closed without a button), 0 to
// *radioButton, false to *verification. Returns kTaskDialogOk, or
// kTaskDialogInvalidArg for a description of the wrong size (nothing is
// shown), or an error code when the dialog could not be shown.
qint32 TaskDialogIndirect(const TTaskDialogConfig& config, int* button, int* radioButton = nullptr,
                          bool* verification = nullptr);
