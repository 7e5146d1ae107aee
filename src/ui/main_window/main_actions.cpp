// The main window's actions, its toolbar with the submenus, the enabling
// of the data actions and the handlers of the menu items of their own.

#include "main_window.h"
#include "ui/journal/journal_window.h"

#include "ui/data_page/data_page.h"
#include "ui/designer/designer_window.h"
#include "ui/designer/page_setup_dialog.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/message_service.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/dialogs/universal_selector.h"
#include "domain/files/localization.h"
#include "domain/files/program_options.h"
#include "domain/table/data_table.h"
#include "domain/table/table_status.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

// Builds the main window's commands and keeps their enabling current. CreateActions makes one
// action per table entry, parented to the window and found again only by object name, and routes
// every handler through Guarded. CreateMainToolbar must run after it, and after FDesigner exists,
// because it looks those actions up by name, mirrors two of them and pulls the designer's toolbar
// and inspector actions into the "Вид" menu. RefreshAction reads the workspace's table state for
// the data page's selected panel and pushes it onto the named actions. The remaining methods are
// the handlers of the menu items that are not table actions.
struct TActionSpec
{
    // Latin-1 object name set on the action; it is the only key by which the action is found
    // later.
    const char* Name;
    // UTF-8 caption marked with N_ and translated with _ once, when the action is made, so a later
    // language change does not retranslate it.
    const char* Caption;
    // UnknownKey means no shortcut is set.
    QKeySequence::StandardKey Key = QKeySequence::UnknownKey;
};

// A menu item with its own caption for an action: it runs the action and
// follows its enabling.
QAction* MirrorAction(QAction* source, const QString& caption, QObject* parent)
{
    // A separate action, so its own caption can differ while the source keeps its text wherever
    // else it appears.
    auto* item = new QAction(caption, parent);
    // The changed signal reports only later changes, so the current enabling is copied once here.
    item->setEnabled(source->isEnabled());
    QObject::connect(item, &QAction::triggered, source, &QAction::trigger);
    // changed fires on any property change of the source, but only enabling is copied and the item
    // keeps its own caption; item is the connection's context, so the connection ends when the
    // item is destroyed.
    QObject::connect(source, &QAction::changed, item, [item, source] { item->setEnabled(source->isEnabled()); });
    return item;
}

} // namespace

void TfrmMainTavka::CreateActions()
{
    // The program's actions, named as the menus and the tests find them.
    static const TActionSpec specs[] = {
        {"ActionLoadDataFromFile", N_("Загрузить из файла")},
        {"ActionSaveDataToFile", N_("Сохранить в файл")},
        {"ActionLoadFromDBF", N_("DBF файла")},
        {"ActionLoadFromTXT", N_("TXT файла")},
        {"ActionLoadFromSheet", N_("Электронной таблицы (.xlsx, .ods)")},
        {"ActionLoadFromCSV", N_("CSV файла")},
        {"ActionClearAllData", N_("Удалить все")},
        {"ActionNewRecord", N_("Добавить новую запись")},
        {"ActionCopyRecord", N_("Копировать запись"), QKeySequence::Copy},
        {"ActionPasteRecord", N_("Вставить запись"), QKeySequence::Paste},
        {"ActionDeleteRecord", N_("Удалить запись")},
        {"ActionEditData", N_("Редактировать данные")},
        {"ActionDeleteDuplicate", N_("Удалить дубликаты записей")},
        {"ActionShowAllColumn", N_("Показать все колонки")},
        {"ActionHideAllColumn", N_("Скрыть все колонки")},
        {"ActionShowErrorData", N_("Проверить правильность данных")},
        {"ActionExportToCSV", N_("Экспортировать в CSV")},
        {"ActionAddParam", N_("Добавить параметр")},
        {"ActionReNameParam", N_("Переименовать параметр")},
        {"ActionDelParam", N_("Удалить параметр")},
        {"ActionFixParams", N_("Постоянные параметры")},
        {"ActionComplexParam", N_("Составные параметры")},
        {"ActionCalcparams", N_("Вычисляемые параметры")},
        {"ActionNewShablon", N_("Новый шаблон"), QKeySequence::New},
        {"ActionOpenShablon", N_("Открыть шаблон"), QKeySequence::Open},
        {"ActionSaveShablon", N_("Сохранить шаблон"), QKeySequence::Save},
        {"ActionEditPage", N_("&Параметры страницы")},
        {"ActionShowPreview", N_("Предварительный просмотр"), QKeySequence::Print},
        {"ActionSaveFullDataToArchive", N_("Экспорт параметров")},
        {"ActionLoadFullDataFromArchive", N_("Импорт параметров")},
        {"ActionPrintJournal", N_("Журнал печати")},
    };
    // No pointer is kept: each action lives as a child of the window and later code finds it by
    // object name.
    for (const TActionSpec& spec : specs) {
        auto* action = new QAction(_(QString::fromUtf8(spec.Caption)), this);
        action->setObjectName(QString::fromLatin1(spec.Name));
        if (spec.Key != QKeySequence::UnknownKey)
            action->setShortcut(spec.Key);
    }
    // The only checkable action in the table: editing data is a toggled state rather than a
    // one-shot command.
    Action(QStringLiteral("ActionEditData"))->setCheckable(true);
    // The page setup by keyboard: Ctrl+Shift+P, and its mnemonic kept on
    // the toolbar button (an action's button drops it unless told).
    QAction* editPage = Action(QStringLiteral("ActionEditPage"));
    // Set here because the table gives this action no standard key.
    editPage->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    editPage->setIconText(editPage->text());
    // The tooltip shows the caption without its ampersand, followed by the shortcut in the
    // platform's own notation, for example "Параметры страницы (Ctrl+Shift+P)".
    editPage->setToolTip(_("Параметры страницы") + QStringLiteral(" (") +
                         editPage->shortcut().toString(QKeySequence::NativeText) + u')');

    // Every handler below works on the workspace that FWorkspace points to when the actions are
    // made.
    TTavkaWorkspace& workspace = *FWorkspace;
    // Copies the handler into the connection and runs it through Guarded whenever the named action
    // fires.
    auto on = [this](const char* name, std::function<void()> handler) {
        connect(Action(QString::fromLatin1(name)), &QAction::triggered, this, [this, handler] { Guarded(handler); });
    };
    on("ActionLoadDataFromFile", [&workspace] { workspace.ActionLoadDataFromFileExecute(); });
    on("ActionSaveDataToFile", [&workspace] { workspace.ActionSaveDataToFileExecute(); });
    on("ActionLoadFromDBF", [&workspace] { workspace.ActionLoadFromDBFExecute(); });
    on("ActionLoadFromTXT", [&workspace] { workspace.ActionLoadFromTXTExecute(); });
    on("ActionLoadFromSheet", [&workspace] { workspace.ActionLoadFromSheetExecute(); });
    on("ActionLoadFromCSV", [&workspace] { workspace.ActionLoadFromCSVExecute(); });
    on("ActionNewShablon", [this, &workspace] {
        // The label window first: the new label is what the person sees
        // while the question of the standard parameters is asked.
        ShowWorkWindow(wwLabel);
        // The window switch has already happened, so it stays even when MayReplaceTemplate refuses
        // and no new template is made.
        if (FDesigner->MayReplaceTemplate())
            workspace.ActionNewShablonExecute();
    });
    on("ActionOpenShablon", [this, &workspace] {
        if (FDesigner->MayReplaceTemplate())
            workspace.ActionOpenShablonExecute();
    });
    on("ActionSaveShablon", [this, &workspace] {
        // The designer commits first so the save sees its current state; MarkSaved runs only when
        // the save reports success.
        FDesigner->CommitEdits();
        if (workspace.ActionSaveShablonExecute())
            FDesigner->MarkSaved();
    });
    on("ActionPrintJournal", [this, &workspace] {
        // Modal and on the stack, so each opening builds a fresh journal window that is destroyed
        // when exec returns.
        TJournalWindow journal(workspace, this);
        journal.exec();
    });
    on("ActionShowPreview", [this, &workspace] {
        FDesigner->CommitEdits();
        workspace.ActionShowPreviewExecute();
    });
    on("ActionSaveFullDataToArchive", [this, &workspace] {
        // An empty path means the file dialog was cancelled, and nothing is asked or written.
        const QString path = GetSaveFileName(tfZip, this);
        if (path.isEmpty())
            return;
        // The numbers 1 to 3 identify the three kinds of content for the loop below.
        QList<TSelectorItem> items{{_("Параметры тавки"), 1, false}, {_("Шаблон тавки"), 2, false},
                                   {_("Данные для тавки"), 3, false}};
        if (!TfrmUniversalSelector::SelectItems(_("Выберите данные для экспорта"), items, this))
            return;
        TTavkaWorkspace::TArchiveContent content;
        // Each item still in the list after the selector sets its own flag; a list holding items 1
        // and 3 gives Settings and Data, with Shablon left unset.
        for (const TSelectorItem& item : items) {
            content.Settings |= item.Object.toInt() == 1;
            content.Shablon |= item.Object.toInt() == 2;
            content.Data |= item.Object.toInt() == 3;
        }
        FDesigner->CommitEdits();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor even if the export throws on its way out to Guarded.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        workspace.ExportParameterArchive(path, content);
    });
    on("ActionLoadFullDataFromArchive", [this, &workspace] {
        // Answering No stops everything before a file is chosen.
        if (!TDialogs::MsgDlgYesNo(_("Сохранили текущие параметры для предотвращения их потери?")))
            return;
        const QString path = GetOpenFileName(tfZip, this);
        // The template check comes only after a path is chosen, so cancelling the file dialog
        // never triggers it.
        if (path.isEmpty() || !FDesigner->MayReplaceTemplate())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        workspace.ImportParameterArchive(path);
    });
    on("ActionEditPage", [this] { FDesigner->EditPage(); });
}

void TfrmMainTavka::CreateMainToolbar()
{
    // Movable and floatable are both turned off, so the bar stays fixed at the top.
    FMainToolbar = new QToolBar(QStringLiteral("MainToolbar"), this);
    FMainToolbar->setObjectName(QStringLiteral("MainToolbar"));
    FMainToolbar->setAccessibleName(_("Панель команд"));
    FMainToolbar->setMovable(false);
    FMainToolbar->setFloatable(false);
    FMainToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, FMainToolbar);

    // Makes a window-owned menu and an auto-raised button that opens it on a single click; it
    // returns the menu together with the toolbar action that holds the button.
    auto submenu = [this](const QString& caption, const QString& name) {
        auto* menu = new QMenu(caption, this);
        menu->setObjectName(name);
        auto* button = new QToolButton(FMainToolbar);
        button->setObjectName(name + QStringLiteral("Button"));
        button->setText(caption);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAutoRaise(true);
        return std::pair{menu, FMainToolbar->addWidget(button)};
    };

    // "Файл"
    FFileMenu = submenu(_("&Файл"), QStringLiteral("FileMenu")).first;
    // The two data-file actions appear here under longer captions, while the actions keep their
    // own shorter text.
    FFileMenu->addAction(MirrorAction(Action(QStringLiteral("ActionLoadDataFromFile")), _("Загрузить данные из файла"), this));
    FFileMenu->addAction(MirrorAction(Action(QStringLiteral("ActionSaveDataToFile")), _("Сохранить данные в файл"), this));
    FFileMenu->addSeparator();
    FFileMenu->addAction(Action(QStringLiteral("ActionNewShablon")));
    FFileMenu->addAction(Action(QStringLiteral("ActionOpenShablon")));
    FFileMenu->addAction(Action(QStringLiteral("ActionSaveShablon")));
    FFileMenu->addSeparator();
    FFileMenu->addAction(Action(QStringLiteral("ActionSaveFullDataToArchive")));
    FFileMenu->addAction(Action(QStringLiteral("ActionLoadFullDataFromArchive")));
    FFileMenu->addSeparator();
    FFileMenu->addAction(Action(QStringLiteral("ActionPrintJournal")));
    FFileMenu->addSeparator();
    // A plain menu item connected to ExitProgram rather than one of the table's named actions.
    QAction* exit = FFileMenu->addAction(_("Выход"));
    exit->setObjectName(QStringLiteral("ItemExit"));
    // Ctrl+Q on every platform (its standard "Quit" is none on some), and
    // wherever the focus is in the window, not only while the menu is open.
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    addAction(exit);
    connect(exit, &QAction::triggered, this, &TfrmMainTavka::ExitProgram);

    // Page setup sits directly on the bar as a button, not inside a submenu.
    FMainToolbar->addAction(Action(QStringLiteral("ActionEditPage")));
    QAction* settings = FMainToolbar->addAction(_("Параметры программы"));
    settings->setObjectName(QStringLiteral("ItemParamProgram"));
    connect(settings, &QAction::triggered, this, &TfrmMainTavka::ItemParamProgramClick);

    // "Вид": the designer's toolbars and its object inspector.
    auto [viewMenu, viewAction] = submenu(_("&Вид"), QStringLiteral("ViewMenu"));
    FViewMenu = viewMenu;
    // The action holding the "Вид" button is kept, unlike those of the other submenus.
    FViewMenuAction = viewAction;
    for (QAction* toolbarAction : FDesigner->ToolbarActions())
        FViewMenu->addAction(toolbarAction);
    FViewMenu->addSeparator();
    FViewMenu->addAction(FDesigner->InspectorAction());

    FLanguageMenu = submenu(_("&Язык (Language)"), QStringLiteral("LanguageMenu")).first;
    // Rebuilt on every opening, so the checked item follows the language currently stored in the
    // options.
    connect(FLanguageMenu, &QMenu::aboutToShow, this, &TfrmMainTavka::RebuildLanguageMenu);
    // Built once now so the menu already has items before it is first shown.
    RebuildLanguageMenu();

    FHelpMenu = submenu(_("&Справка"), QStringLiteral("HelpMenu")).first;
    auto helpItem = [this](const QString& caption, const char* name, void (TfrmMainTavka::*handler)()) {
        QAction* item = FHelpMenu->addAction(caption);
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, handler);
    };
    helpItem(_("Отправить сообщение об ошибке"), "ItemSendReportError", &TfrmMainTavka::ItemSendReportErrorClick);
    FHelpMenu->addSeparator();
    helpItem(_("Сохранить список команд в файл"), "ItemSaveHelp", &TfrmMainTavka::ItemSaveHelpClick);
    FHelpMenu->addSeparator();
    helpItem(_("Видеоматериалы"), "ItemVideo", &TfrmMainTavka::ItemVideoClick);
    FHelpMenu->addSeparator();
    helpItem(_("О программе"), "ItemAbout", &TfrmMainTavka::ItemAboutClick);

    // Right-aligned: the work window switch.
    auto* stretch = new QWidget(FMainToolbar);
    // The expanding spacer pushes every widget added after it to the right end of the bar.
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    FMainToolbar->addWidget(stretch);
    auto* label = new QLabel(_("Рабочее окно:"), FMainToolbar);
    label->setObjectName(QStringLiteral("lblWorkWindow"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setContentsMargins(20, 0, 6, 0);
    FMainToolbar->addWidget(label);
    FWorkWindowGroup = new QActionGroup(this);
    FItemDesign = FMainToolbar->addAction(_("Тавка"));
    FItemDesign->setObjectName(QStringLiteral("ItemDesign"));
    FItemData = FMainToolbar->addAction(_("Данные"));
    FItemData->setObjectName(QStringLiteral("ItemData"));
    // An action group is exclusive by default, so checking one work window unchecks the other.
    for (QAction* item : {FItemDesign, FItemData}) {
        item->setCheckable(true);
        FWorkWindowGroup->addAction(item);
    }
    FItemDesign->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    FItemData->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
    FItemDesign->setToolTip(_("Тавка") + QStringLiteral(" (Ctrl+1)"));
    FItemData->setToolTip(_("Данные") + QStringLiteral(" (Ctrl+2)"));
    FItemDesign->setChecked(true);
    connect(FItemDesign, &QAction::triggered, this, [this] { ShowWorkWindow(wwLabel); });
    connect(FItemData, &QAction::triggered, this, [this] { ShowWorkWindow(wwData); });

    // Every button of the bar is a stop of Tab (a toolbar makes its
    // actions' buttons take no focus).
    for (QAction* action : FMainToolbar->actions()) {
        // The cast skips the spacer and the label; only tool buttons are changed, including the
        // submenu buttons.
        if (auto* button = qobject_cast<QToolButton*>(FMainToolbar->widgetForAction(action)))
            button->setFocusPolicy(Qt::TabFocus);
    }
}

void TfrmMainTavka::RefreshAction()
{
    // Without a data page the state is computed with no selected panel.
    const TTableActionState state = FWorkspace->TableActions(FDataPage ? FDataPage->SelectedPanelTag() : std::nullopt);
    const std::pair<const char*, bool> enabling[] = {
        {"ActionSaveDataToFile", state.SaveToFile},   {"ActionDeleteRecord", state.DeleteRecord},
        {"ActionCopyRecord", state.CopyRecord},       {"ActionPasteRecord", state.PasteRecord},
        {"ActionShowErrorData", state.ShowErrorData}, {"ActionEditData", state.EditData},
        {"ActionNewRecord", state.NewRecord},
    };
    // The table pairs each action name with its flag, so a newly listed flag only needs a row
    // above.
    for (const auto& [name, enabled] : enabling)
        Action(QString::fromLatin1(name))->setEnabled(enabled);
    // A host that forbade moving the data ("/NOMOVE_DATA") prints by
    // position: deleting duplicates would shift the records it names.
    Action(QStringLiteral("ActionDeleteDuplicate"))->setEnabled(state.DeleteDuplicate && FWorkspace->MoveData());
    // With no parameter selected these two keep their state.
    if (FDataPage && FDataPage->SelectedPanelTag()) {
        // Applied only when a parameter panel is selected; otherwise the state from the last
        // selection stays.
        Action(QStringLiteral("ActionDelParam"))->setEnabled(state.DeleteParam);
        Action(QStringLiteral("ActionReNameParam"))->setEnabled(state.RenameParam);
    }
    // The footer is refreshed with every change of enabling.
    if (FDataPage)
        FDataPage->RefreshFooter();
}

// ---- items with their own handlers --------------------------------------------------

void TfrmMainTavka::ItemParamProgramClick()
{
    // Embedded mode is reapplied only when the settings dialog reports a change.
    if (TfrmSetting::EditParam(*FWorkspace, this))
        SetEmbeddedMode(FWorkspace->OptionProgram().FEmbeddedMode);
}

void TfrmMainTavka::RebuildLanguageMenu()
{
    // The old items are removed before the list is read again, so items never repeat.
    FLanguageMenu->clear();
    const QStringList codes = TLocalization::GetLanguageList();
    if (codes.isEmpty()) {
        QAction* none = FLanguageMenu->addAction(
            _("Нет переводов в папке %slocale\\", {FWorkspace->OptionProgram().ExePath()}));
        none->setEnabled(false);
        return;
    }
    auto* group = new QActionGroup(FLanguageMenu);
    for (const QString& code : codes) {
        QAction* item = FLanguageMenu->addAction(TLocalization::GetLanguageName(code));
        item->setObjectName(QStringLiteral("Language_") + code);
        item->setToolTip(code);
        item->setCheckable(true);
        // Only the code that equals the stored current language starts checked.
        item->setChecked(code == FWorkspace->OptionProgram().FCurrentLanguage);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, code] { ChooseLanguage(code); });
    }
}

void TfrmMainTavka::ChooseLanguage(const QString& code)
{
    TOprionProgram& options = FWorkspace->OptionProgram();
    // Order matters: the language goes into the options, the designer adds its own choices, and
    // only then are the settings written.
    options.FCurrentLanguage = code;
    FDesigner->StoreChoices(options);
    FWorkspace->SaveParamTavka(options.GetTavkaFileSettings());
    // Said in the language chosen: the one the person reads from now on.
    TDialogs::MsgBoxIn(code, QStringLiteral("Для применения настроек перезапустите приложение"));
    // The window closes right after the notice, because the new language needs the restart.
    close();
}

void TfrmMainTavka::ItemSendReportErrorClick()
{
    // bounded gives a number from 0 to 0x7FFFFFFE, which %x writes in hex into the report's title.
    const QString reason =
        _("Сообщение об ошибке %x", {QRandomGenerator::global()->bounded(0x7FFFFFFF)});
    // With no reporter set, the titled message is all the user sees.
    if (!FErrorReporter) {
        TDialogs::ErrBox(reason);
        return;
    }
    const QString folder = FErrorReporter(reason);
    // An empty folder from the reporter means the report could not be written.
    if (folder.isEmpty())
        TDialogs::ErrBox(_("Не удалось записать отчёт об ошибке"));
    else
        TDialogs::MsgBox(_("Отчёт об ошибке записан в папку %s. Отправьте её содержимое разработчикам.", {folder}));
}

void TfrmMainTavka::ItemSaveHelpClick()
{
    // The notice comes only when SaveHelp succeeds and names the file under ExePath.
    if (FWorkspace->SaveHelp())
        TDialogs::MsgBox(_("Создан файл ") + FWorkspace->OptionProgram().ExePath() + QStringLiteral("TavkaHelp.txt"));
}

void TfrmMainTavka::ItemVideoClick()
{
    const QUrl url(FWorkspace->OptionProgram().FVideoUrl);
    // An invalid address and a failure to open it give the same error, which quotes the stored
    // address.
    if (!url.isValid() || !QDesktopServices::openUrl(url))
        TDialogs::ErrBox(_("Не удалось открыть адрес %s", {FWorkspace->OptionProgram().FVideoUrl}));
}

void TfrmMainTavka::ItemAboutClick()
{
    // Modal and on the stack, so the dialog is destroyed when exec returns.
    TfrmAbout about(this);
    about.exec();
}
