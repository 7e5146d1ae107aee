#pragma once

#include "layout/report_output.h"

#include <QString>

#include <functional>

class QWidget;

// Runs an output (print, PDF, images) of a prepared report while a
// progress box shows the pages done and lets the person cancel; the box is
// gone when this returns.
layout::TOutputResult RunOutputWithProgress(QWidget* parent, const QString& title, int pageCount,
                                            const std::function<layout::TOutputResult(const layout::TProgress&)>& output);
