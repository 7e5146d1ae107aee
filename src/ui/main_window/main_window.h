#pragma once

#include "ui/common/page_host.h"
#include "workspace/tavka_workspace.h"
#include "workspace/user_interface.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolBar;
class TDataPage;
class TDesignerWindow;

// The program's main window: the view of the workspace. It hosts the two
// work windows, the label window ("Тавка", the designer) and the data
// window ("Данные"), carries the menus and actions, answers every message
// and question of the workspace with the program's dialogs, and runs the
// command texts of hosts and second starts.
class TfrmMainTavka : public QMainWindow, public TUserInterface, public TPageHost
{
    Q_OBJECT

public:
    enum TWorkWindow { wwLabel = 0, wwData = 1 };

    explicit TfrmMainTavka(QWidget* parent = nullptr);
    ~TfrmMainTavka() override;

    TTavkaWorkspace& Workspace() const { return *FWorkspace; }
    TDataPage& DataPage() const { return *FDataPage; }
    TDesignerWindow& Designer() const { return *FDesigner; }

    // Runs a command text (a host's or a second start's): the window
    // comes forward first. Set by the program: what runs the text (the
    // instance controller, which also tells the cutting program).
    void SetCommandRunner(std::function<void(const QString& text)> runner) { FCommandRunner = std::move(runner); }
    // The program's own command line, run when the window is first shown.
    void SetStartupCommandText(const QString& text) { FStartupText = text; }
    void WMCopyData(const QString& text);
    // Brings the window to the front (restored when minimised).
    void BringForward();
    // "/CLOSE", "/STOP", a template saved for its host: the program ends
    // without any question.
    void CloseWithoutQuestion();
    // "Выход": the program ends without the close question, but an unsaved
    // label is asked about first.
    void ExitProgram();
    // Writes an error report on demand; answers the report's folder.
    void SetErrorReporter(std::function<QString(const QString& reason)> reporter) { FErrorReporter = std::move(reporter); }

    void ShowWorkWindow(TWorkWindow window);
    TWorkWindow CurrentWorkWindow() const;
    // Enabling of the data actions after every change of the table.
    void RefreshAction() override;
    void SetEmbeddedMode(bool embedded);

    // TUserInterface
    void ErrBox(const QString& text) override;
    void MsgBox(const QString& text) override;
    bool MsgDlgYesNo(const QString& text) override;
    bool MsgDlgYesNoDefaultNo(const QString& text) override;
    TYesNoCancel MsgDlgYesNoCancel(const QString& text) override;
    QString OpenFileName(const TFileDialogRequest& request) override;
    QString SaveFileName(const TFileDialogRequest& request) override;
    void ShowPreview(const layout::TPreparedReport& report) override;
    bool RunLongWork(const QString& title, const std::function<bool(const TWorkProgress&)>& work) override;
    bool MayReplaceShablon() override;
    int ChooseSheet(const QString& fileName, const std::vector<TSheetEntry>& sheets) override;
    bool ChooseTextFormat(const QString& fileName, const QByteArray& bytes, TCsvFormat& format) override;

    // Runs an action of the person through the workspace's one error guard.
    bool Guarded(const std::function<void()>& action) override;

    QAction* Action(const QString& name) const override;
    QToolBar* MainToolbar() const { return FMainToolbar; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMainToolbar();
    void ConnectWorkspace();
    void FirstShow();
    void PageControlChange();
    void RebuildLanguageMenu();
    void ChooseLanguage(const QString& code);
    void SaveSettings();
    void RestoreWindowPlacement();
    // The title's "*": unsaved edits of the label or of the table.
    void RefreshModifiedMark();

    // Menu items with their own handlers.
    void ItemParamProgramClick();
    void ItemSendReportErrorClick();
    void ItemSaveHelpClick();
    void ItemVideoClick();
    void ItemAboutClick();

    std::unique_ptr<TTavkaWorkspace> FWorkspace;
    QStackedWidget* FPageControl = nullptr;
    TDataPage* FDataPage = nullptr;
    TDesignerWindow* FDesigner = nullptr;
    QToolBar* FMainToolbar = nullptr;
    QMenu* FFileMenu = nullptr;
    QMenu* FViewMenu = nullptr;
    QMenu* FLanguageMenu = nullptr;
    QMenu* FHelpMenu = nullptr;
    QAction* FViewMenuAction = nullptr;
    QAction* FItemDesign = nullptr;
    QAction* FItemData = nullptr;
    QActionGroup* FWorkWindowGroup = nullptr;
    std::function<void(const QString&)> FCommandRunner;
    std::function<QString(const QString&)> FErrorReporter;
    QString FStartupText;
    bool FFirstShown = false;
    bool FCloseWithoutQuestion = false;
    bool FSettingsSaved = false;
    bool FEmbeddedMode = false;
};
