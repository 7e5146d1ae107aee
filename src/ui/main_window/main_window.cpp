// The main window: creation, first showing, closing, the work windows and
// the workspace's messages and questions.

#include "main_window.h"
#include "ui/dialogs/sheet_choice_dialog.h"
#include "ui/dialogs/text_import_dialog.h"

#include "auxiliary_processes.h"
#include "ui/data_page/data_page.h"
#include "ui/designer/designer_window.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/long_work_progress.h"
#include "ui/dialogs/message_service.h"
#include "ui/dialogs/qt_translations.h"
#include "ui/preview/preview_window.h"
#include "domain/files/localization.h"
#include "domain/files/program_options.h"
#include "domain/table/data_table.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>

// The order of steps matters. The workspace must exist before the pages that take it by reference.
// The pages must exist before ConnectWorkspace, and the main toolbar before SetEmbeddedMode and
// RestoreWindowPlacement, which use FDesigner and FMainToolbar.
TfrmMainTavka::TfrmMainTavka(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMainTavka"));
    setWindowTitle(_("ТОРЕЛ-Тавка 10"));

    // The settings are read and the language set before any text is made.
    FWorkspace = std::make_unique<TTavkaWorkspace>(*this);
    FWorkspace->Startup();
    TDialogs::Translate();
    LoadQtTranslations(TLocalization::ActiveLanguageCode());

    FPageControl = new QStackedWidget(this);
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    CreateActions();
    // Both pages are children of the stack. The designer is index 0 and the data page index 1,
    // matching the wwLabel and wwData values.
    FDesigner = new TDesignerWindow(*FWorkspace, *this, FPageControl);
    FDataPage = new TDataPage(*FWorkspace, *this, FPageControl);
    FPageControl->addWidget(FDesigner); // tshTavka
    FPageControl->addWidget(FDataPage); // tshData
    setCentralWidget(FPageControl);
    CreateMainToolbar();
    ConnectWorkspace();

    RefreshAction();
    SetEmbeddedMode(FWorkspace->OptionProgram().FEmbeddedMode);
    RestoreWindowPlacement();
    // The window starts on the label window; FirstShow later switches to the tab stored in the
    // settings.
    ShowWorkWindow(wwLabel);
}

TfrmMainTavka::~TfrmMainTavka()
{
    // The settings are written at the end whatever ended the program.
    SaveSettings();
    // The work windows show the workspace's models: they go before it.
    delete takeCentralWidget();
    // The pointers would otherwise name deleted widgets.
    FDesigner = nullptr;
    FDataPage = nullptr;
}

void TfrmMainTavka::ConnectWorkspace()
{
    TTavkaWorkspace& workspace = *FWorkspace;
    // "[*]": the mark of unsaved changes of the template.
    connect(&workspace, &TTavkaWorkspace::CaptionChanged, this,
            [this](const QString& caption) { setWindowTitle(caption + QStringLiteral("[*]")); });
    // The current caption is applied once here, with the program name when it is empty, because
    // the signal covers only later changes.
    setWindowTitle((workspace.Caption().isEmpty() ? _("ТОРЕЛ-Тавка 10") : workspace.Caption()) + QStringLiteral("[*]"));
    // A change to either page's modified flag re-evaluates the combined mark.
    connect(FDesigner, &TDesignerWindow::ModifiedChanged, this, &TfrmMainTavka::RefreshModifiedMark);
    connect(&workspace.Table(), &TDataTable::ModifiedChanged, this, &TfrmMainTavka::RefreshModifiedMark);
    connect(&workspace, &TTavkaWorkspace::TableStateChanged, this, &TfrmMainTavka::RefreshAction);
    connect(&workspace, &TTavkaWorkspace::MoveDataChanged, this, &TfrmMainTavka::RefreshAction);
    connect(&workspace, &TTavkaWorkspace::WorkWindowRequested, this,
            [this](int window) { ShowWorkWindow(window == 0 ? wwLabel : wwData); });
    connect(&workspace, &TTavkaWorkspace::SilentOutputDone, this, &QWidget::showMinimized);
    connect(&workspace, &TTavkaWorkspace::SettingsChanged, this, [this] {
        SetEmbeddedMode(FWorkspace->OptionProgram().FEmbeddedMode);
        RefreshAction();
    });
}

bool TfrmMainTavka::Guarded(const std::function<void()>& action)
{
    // The workspace's answer for the guarded run is passed through.
    return FWorkspace->RunPersonsAction(action);
}

QAction* TfrmMainTavka::Action(const QString& name) const
{
    // The action is found by object name among all descendants, the pages' own actions included.
    // The answer is null when none has the name.
    return findChild<QAction*>(name);
}

// ---- start-up and closing --------------------------------------------------

void TfrmMainTavka::RestoreWindowPlacement()
{
    const TOprionProgram& options = FWorkspace->OptionProgram();
    // Wide enough for every toolbar to show its buttons (none folded
    // behind "»"), but never beyond the screen.
    const int toolbars = std::max(FMainToolbar->sizeHint().width(), FDesigner->ToolbarsWidth()) + 16;
    QSize size(std::max({640, options.FWindowWidth, toolbars}), std::max(480, options.FWindowHeight));
    if (const QScreen* screen = this->screen()) {
        const QSize available = screen->availableSize();
        size = size.boundedTo(available);
    }
    resize(size);
    // A stored state of 2 means maximised, as SaveSettings writes it. Embedded mode always starts
    // maximised.
    if (options.FWindowState == 2 || FEmbeddedMode)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMainTavka::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show does the start-up work. Later shows, for example after the frame change
    // in SetEmbeddedMode, pass straight through.
    if (FFirstShown)
        return;
    FFirstShown = true;
    // After the window is on screen: a silent print of the own command line
    // can then minimise it.
    QTimer::singleShot(0, this, &TfrmMainTavka::FirstShow);
}

void TfrmMainTavka::FirstShow()
{
    // The steps run in order: the designer's stored choices, then the default template under the
    // error guard, then the start-up command text, then the archiver, and last the work window
    // stored in the settings.
    FDesigner->ApplyStoredChoices();
    // The designer's object inspector shows from the start.
    FDesigner->InspectorAction()->setChecked(true);
    Guarded([this] { FWorkspace->OpenDefaultShablon(); });
    if (!FStartupText.isEmpty() && FCommandRunner)
        FCommandRunner(FStartupText);
    RunArchiver(FWorkspace->OptionProgram().ExePath(), FWorkspace->OptionProgram().FArchiverToken);
    ShowWorkWindow(FWorkspace->OptionProgram().FActiveTabWindow == 0 ? wwLabel : wwData);
}

void TfrmMainTavka::BringForward()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TfrmMainTavka::WMCopyData(const QString& text)
{
    BringForward();
    // Without a runner set, the window only comes forward.
    if (FCommandRunner)
        FCommandRunner(text);
}

void TfrmMainTavka::RefreshModifiedMark()
{
    setWindowModified(FDesigner->Modified() || FWorkspace->Table().Modified());
}

void TfrmMainTavka::ExitProgram()
{
    // The designer is asked first, and a refusal there skips the table question.
    if (FDesigner->MayClose() && FWorkspace->MayDropTableEdits())
        CloseWithoutQuestion();
}

void TfrmMainTavka::CloseWithoutQuestion()
{
    FCloseWithoutQuestion = true;
    close();
}

void TfrmMainTavka::closeEvent(QCloseEvent* event)
{
    if (!FCloseWithoutQuestion) {
        // The three questions stop at the first refusal, which keeps the window open by ignoring
        // the event. The flag set by CloseWithoutQuestion skips all of them.
        if (!FDesigner->MayClose() || !FWorkspace->MayDropTableEdits() || !TDialogs::MsgDlgYesNo(_("Закрыть программу?"))) {
            event->ignore();
            return;
        }
    }
    CloseArchiver(FWorkspace->OptionProgram().ExePath());
    SaveSettings();
    event->accept();
}

void TfrmMainTavka::SaveSettings()
{
    // FSettingsSaved makes the save happen once, whether closeEvent or the destructor comes first.
    if (FSettingsSaved || !FWorkspace)
        return;
    FSettingsSaved = true;
    TOprionProgram& options = FWorkspace->OptionProgram();
    if (!FEmbeddedMode) {
        // normalGeometry holds the restored size while the window is maximised, so that size is
        // kept for next time; a zero size falls back to the current one. Embedded mode leaves the
        // stored size alone.
        options.FWindowWidth = normalGeometry().width() > 0 ? normalGeometry().width() : width();
        options.FWindowHeight = normalGeometry().height() > 0 ? normalGeometry().height() : height();
    }
    // 0 is normal, 1 minimised and 2 maximised; RestoreWindowPlacement acts only on 2.
    options.FWindowState = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
    FDesigner->StoreChoices(options);
    FWorkspace->SaveParamTavka(options.GetTavkaFileSettings());
}

// ---- work windows ---------------------------------------------------------------

void TfrmMainTavka::ShowWorkWindow(TWorkWindow window)
{
    FPageControl->setCurrentWidget(window == wwLabel ? static_cast<QWidget*>(FDesigner) : FDataPage);
    (window == wwLabel ? FItemDesign : FItemData)->setChecked(true);
    // This is called directly, so the menus and page activity follow even when the page was
    // already current.
    PageControlChange();
}

TfrmMainTavka::TWorkWindow TfrmMainTavka::CurrentWorkWindow() const
{
    return FPageControl->currentWidget() == FDesigner ? wwLabel : wwData;
}

void TfrmMainTavka::PageControlChange()
{
    // The designer's menu and the page setup belong to the label window.
    const bool label = CurrentWorkWindow() == wwLabel;
    // Exactly one page is active at a time.
    FViewMenuAction->setEnabled(label);
    Action(QStringLiteral("ActionEditPage"))->setEnabled(label);
    FDesigner->SetActive(label);
    FDataPage->SetActive(!label);
}

void TfrmMainTavka::SetEmbeddedMode(bool embedded)
{
    FEmbeddedMode = embedded;
    // This is read before the frame flag changes, because changing the flag hides the window.
    const bool shown = isVisible();
    if (embedded) {
        setWindowFlag(Qt::FramelessWindowHint, true);
        FMainToolbar->setContentsMargins(0, 8, 0, 0);
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setWindowFlag(Qt::FramelessWindowHint, false);
        FMainToolbar->setContentsMargins(0, 0, 0, 0);
    }
    // Changing the frame hides a shown window.
    if (shown)
        show();
}

// ---- the workspace's messages and questions -------------------------------------

void TfrmMainTavka::ErrBox(const QString& text)
{
    TDialogs::ErrBox(text);
}

void TfrmMainTavka::MsgBox(const QString& text)
{
    TDialogs::MsgBox(text);
}

bool TfrmMainTavka::MsgDlgYesNo(const QString& text)
{
    return TDialogs::MsgDlgYesNo(text, mtConfirmation);
}

bool TfrmMainTavka::MsgDlgYesNoDefaultNo(const QString& text)
{
    return TDialogs::MsgDlgYesNoDefaultNo(text, mtConfirmation);
}

QString TfrmMainTavka::OpenFileName(const TFileDialogRequest& request)
{
    return ChooseFileName(request, false, this);
}

QString TfrmMainTavka::SaveFileName(const TFileDialogRequest& request)
{
    return ChooseFileName(request, true, this);
}

TUserInterface::TYesNoCancel TfrmMainTavka::MsgDlgYesNoCancel(const QString& text)
{
    const int answer = TDialogs::MessageDlg(text, mtConfirmation, {mbYes, mbNo, mbCancel});
    // Any answer other than Yes or No, closing the box included, counts as Cancel.
    if (answer == TDialogs::ButtonResult(mbYes))
        return ynYes;
    return answer == TDialogs::ButtonResult(mbNo) ? ynNo : ynCancel;
}

bool TfrmMainTavka::ChooseTextFormat(const QString& fileName, const QByteArray& bytes, TCsvFormat& format)
{
    return TTextImportDialog::Choose(fileName, bytes, format, this);
}

bool TfrmMainTavka::MayReplaceShablon()
{
    // Pending designer edits are committed first, so the question sees the label's latest state.
    FDesigner->CommitEdits();
    return FDesigner->MayReplaceTemplate();
}

int TfrmMainTavka::ChooseSheet(const QString& fileName, const std::vector<TSheetEntry>& sheets)
{
    return TSheetChoiceDialog::Choose(fileName, sheets, this);
}

bool TfrmMainTavka::RunLongWork(const QString& title, const std::function<bool(const TWorkProgress&)>& work)
{
    return RunWithProgressBox(this, title, work);
}

void TfrmMainTavka::ShowPreview(const layout::TPreparedReport& report)
{
    // The preview is modal and lives only during exec. Its edit request switches to the label
    // window before the preview closes.
    TPreviewWindow preview(report, *FWorkspace, this);
    connect(&preview, &TPreviewWindow::EditRequested, this, [this] { ShowWorkWindow(wwLabel); });
    preview.exec();
}
