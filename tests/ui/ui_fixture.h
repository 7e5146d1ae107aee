#pragma once

#include "support/test_environment.h"
#include "ui/main_window/main_window.h"
#include "domain/files/program_paths.h"
#include "workspace/tavka_workspace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

// The main window as the program starts it, in a program folder of its
// own (with the default template) and a per-user folder of its own.
// Modal dialogs are answered by handlers queued with Answer(), in order;
// a test fails when a handler was never used or a dialog came unasked.
class TUiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Folder = TTestEnvironment::TempFolder();
        Program = Folder + QStringLiteral("/program/");
        QDir().mkpath(Program);
        QFile::copy(QStringLiteral(TAVKA_SOURCE_DIR "/resources/TavkiShab.tv"), Program + QStringLiteral("TavkiShab.tv"));
        TProgramPaths::SetExePath(Program);
        TProgramPaths::SetAppDataPath(Folder + QStringLiteral("/appdata"));
        FWatch = std::make_unique<QTimer>();
        FWatch->setInterval(10);
        QObject::connect(FWatch.get(), &QTimer::timeout, [this] { AnswerModal(); });
        FWatch->start();
        Window = std::make_unique<TfrmMainTavka>();
        Window->SetCommandRunner([this](const QString& text) { Window->Workspace().ReadParamExecuting(text); });
        Window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        QTest::qWait(20);
    }

    void TearDown() override
    {
        EXPECT_TRUE(FHandlers.empty()) << FHandlers.size() << " expected dialog(s) never came";
        EXPECT_EQ(FUnasked, 0) << "dialogs came that no test expected: " << FUnaskedNames.join(u',').toStdString();
        Window.reset();
        FWatch.reset();
    }

    TTavkaWorkspace& Workspace() const { return Window->Workspace(); }
    QString Path(const QString& name) const { return Folder + u'/' + name; }
    void LoadExample() { ASSERT_TRUE(Workspace().OpenDataFile(QStringLiteral(TAVKA_SOURCE_DIR "/examples/parts.tav"))); }

    // The next modal dialog goes to the handler.
    void Answer(std::function<void(QWidget*)> handler) { FHandlers.push_back(std::move(handler)); }
    // Presses a task-dialog button by its result, or a push button by its
    // object name.
    static void Press(QWidget* dialog, int result)
    {
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("TaskDialogButton%1").arg(result));
        ASSERT_NE(button, nullptr) << "no button " << result;
        button->click();
    }
    static void Press(QWidget* dialog, const char* name)
    {
        auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << "no button " << name;
        button->click();
    }
    // The text of a task dialog.
    static QString Content(QWidget* dialog);
    // Answers a file dialog with a file, typed as a person would: the
    // folder, then the name.
    static std::function<void(QWidget*)> ChooseFile(const QString& file)
    {
        return [file](QWidget* dialog) {
            auto* chooser = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(chooser, nullptr);
            chooser->setDirectory(QFileInfo(file).absolutePath());
            auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QFileInfo(file).fileName());
            QMetaObject::invokeMethod(chooser, "accept");
        };
    }
    // Ticks the entries of a check-list selector by their texts and
    // confirms.
    static std::function<void(QWidget*)> TickItems(const QStringList& texts)
    {
        return [texts](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("lstItems"));
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState(texts.contains(list->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
            Press(dialog, "btnOk");
        };
    }

    QString Folder;
    QString Program;
    std::unique_ptr<TfrmMainTavka> Window;
    QStringList Seen; // the texts of the task dialogs answered

private:
    void AnswerModal()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // Progress windows ask nothing; a test stops them itself if it wants.
        if (!modal || qobject_cast<QProgressDialog*>(modal))
            return;
        // A handler that left its dialog open would hang the run.
        if (modal != FActive) {
            FActive = modal;
            FActiveSince.restart();
        } else if (FActiveSince.elapsed() > 20000) {
            ADD_FAILURE() << "a dialog stayed open: " << modal->windowTitle().toStdString();
            modal->close();
            FActiveSince.restart();
            return;
        }
        if (modal == FLastModal)
            return;
        // A dialog back after one it opened is not new: its handler is
        // still at work.
        if (FHandled.contains(modal))
            return;
        FLastModal = modal;
        FHandled.append(modal);
        if (qEnvironmentVariableIsSet("TAVKA_TRACE_MODALS")) // to follow a test's dialogs
            qWarning("modal %s %s", modal->metaObject()->className(), qPrintable(modal->windowTitle()));
        if (modal->objectName() == QLatin1String("TaskDialog"))
            Seen.append(Content(modal));
        if (FHandlers.empty()) {
            ++FUnasked;
            FUnaskedNames.append(modal->objectName() + u' ' + modal->windowTitle() + u' ' + Content(modal));
            modal->close();
            return;
        }
        auto handler = std::move(FHandlers.front());
        FHandlers.pop_front();
        // Not inside the timer: the handler may open dialogs of its own.
        QTimer::singleShot(0, modal, [handler, modal] { handler(modal); });
    }

    std::unique_ptr<QTimer> FWatch;
    std::deque<std::function<void(QWidget*)>> FHandlers;
    QPointer<QWidget> FLastModal;
    QPointer<QWidget> FActive;
    QElapsedTimer FActiveSince;
    QList<QPointer<QWidget>> FHandled;
    int FUnasked = 0;
    QStringList FUnaskedNames;
};

#include <QLabel>

inline QString TUiTest::Content(QWidget* dialog)
{
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("TaskDialogContent"));
    return label ? label->text() : QString();
}
