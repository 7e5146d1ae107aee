/*
 * Runs an output callback while a window-modal progress box follows its pages and lets the person
 * cancel.
 */
#include "output_progress.h"

#include "domain/files/localization.h"

#include <QApplication>
#include <QProgressDialog>

#include <algorithm>

layout::TOutputResult RunOutputWithProgress(QWidget* parent, const QString& title, int pageCount,
                                            const std::function<layout::TOutputResult(const layout::TProgress&)>& output)
{
    // The maximum is at least 1, because a 0–0 range would show a busy bar; the callback then sets
    // the real total.
    QProgressDialog progress(title, _("Отмена"), 0, std::max(1, pageCount), parent);
    progress.setObjectName(QStringLiteral("PreviewProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    return output([&progress](int doneNow, int total) {
        progress.setMaximum(total);
        progress.setValue(doneNow);
        QApplication::processEvents();
        // Answering false tells the output to stop.
        return !progress.wasCanceled();
    });
}
