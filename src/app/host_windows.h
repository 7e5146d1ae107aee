#pragma once

#include <QString>

#include <memory>

// The window services of the product family around Tavka: bringing a
// window forward, the cutting program's window ("PLAVEN" in its title)
// after a command text, and telling a host that the template it asked to
// edit was saved (message 4026). Implemented for X11 where a display is
// present; elsewhere each step is logged and skipped. A Windows form
// (PostMessage, SetForegroundWindow) fits the same interface.
class THostWindows
{
public:
    virtual ~THostWindows() = default;

    // The first top-level window whose title, upper-cased, contains
    // "PLAVEN": shown, raised and activated. False when none was found.
    virtual bool FindPlaven() = 0;
    // Message 4026 (wParam 0, lParam 0) to the host's window.
    virtual bool NotifyTemplateSaved(qint32 hostWindow) = 0;

    static std::unique_ptr<THostWindows> Create();
};
