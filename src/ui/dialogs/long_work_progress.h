#pragma once

#include "workspace/user_interface.h"

#include <functional>

class QWidget;

// Runs work on a thread of its own while a progress box (after a moment)
// shows how far it got; "Отмена" asks the work to stop. The window keeps
// answering meanwhile. Answers what the work answered.
bool RunWithProgressBox(QWidget* parent, const QString& title,
                        const std::function<bool(const TUserInterface::TWorkProgress&)>& work);
