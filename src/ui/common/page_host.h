// The page host: what a work window asks of the window that holds it.
#pragma once

#include <functional>

class QAction;
class QString;

// What the data window and the label designer need of the window around
// them. The main window answers it and is the only place that knows every
// page; a test hands a page a stand-in and builds the page alone.
class TPageHost
{
public:
    virtual ~TPageHost() = default;

    // Runs an action of the person through the workspace's one error guard.
    virtual bool Guarded(const std::function<void()>& action) = 0;
    // Enabling of the data actions anew: a page changed what they depend
    // on (the selected parameter).
    virtual void RefreshAction() = 0;
    // One of the program's actions by its name: a page shows it in its
    // toolbars and menus and runs it from its keys.
    virtual QAction* Action(const QString& name) const = 0;
};
