/*
 * Runs the work on a worker thread while this thread runs a local event loop. A 50 ms timer copies
 * the shared atomics into the progress dialog and passes on cancellation. The work's callback
 * stores done and total and answers false once cancelled. When the work finishes, the worker
 * queues a quit into the loop, then the thread is joined and the dialog closed.
 */
#include "long_work_progress.h"

#include "domain/files/localization.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <thread>

bool RunWithProgressBox(QWidget* parent, const QString& title,
                        const std::function<bool(const TUserInterface::TWorkProgress&)>& work)
{
    constexpr int kSteps = 1000;
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancelled{false};
    bool result = false;

    QProgressDialog progress(title, _("Отмена"), 0, kSteps, parent);
    progress.setObjectName(QStringLiteral("LongWorkProgress"));
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &progress, [&] {
        const qint64 all = total.load();
        if (all > 0)
            progress.setValue(static_cast<int>(std::min<qint64>(kSteps, done.load() * kSteps / all)));
        if (progress.wasCanceled())
            cancelled = true;
    });
    std::thread worker([&] {
        result = work([&](qint64 doneNow, qint64 totalNow) {
            done = doneNow;
            total = totalNow;
            return !cancelled.load();
        });
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    poll.start();
    loop.exec();
    worker.join();
    poll.stop();
    progress.close();
    return result;
}
