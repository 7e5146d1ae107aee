#include "ui_fixture.h"

#include "ui/data_page/data_page.h"
#include "ui/designer/designer_window.h"
#include "ui/designer/object_inspector.h"
#include "ui/dialogs/settings_dialog.h"
#include "domain/files/program_options.h"
#include "domain/table/data_table.h"
#include "domain/table/data_view.h"
#include "domain/table/param_panel.h"

#include <QAction>
#include <QButtonGroup>
#include <QListView>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

namespace {

using TMainWindowTest = TUiTest;

QStringList Captions(const QMenu* menu)
{
    QStringList captions;
    for (const QAction* action : menu->actions())
        captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

} // namespace

TEST_F(TMainWindowTest, MenusActionsAndShortcuts)
{
    EXPECT_EQ(Captions(Window->findChild<QMenu*>(QStringLiteral("FileMenu"))),
              QStringList({"Загрузить данные из файла", "Сохранить данные в файл", "-", "Новый шаблон", "Открыть шаблон",
                           "Сохранить шаблон", "-", "Экспорт параметров", "Импорт параметров", "-", "Журнал печати", "-", "Выход"}));
    EXPECT_EQ(Captions(Window->findChild<QMenu*>(QStringLiteral("HelpMenu"))),
              QStringList({"Отправить сообщение об ошибке", "-", "Сохранить список команд в файл", "-", "Видеоматериалы", "-",
                           "О программе"}));
    EXPECT_EQ(Window->findChild<QMenu*>(QStringLiteral("ViewMenu"))->actions().size(), 6) << "four toolbars, a separator, the inspector";
    const std::pair<const char*, const char*> actions[] = {
        {"ActionLoadDataFromFile", "Загрузить из файла"}, {"ActionClearAllData", "Удалить все"},
        {"ActionEditData", "Редактировать данные"},       {"ActionShowErrorData", "Проверить правильность данных"},
        {"ActionCalcparams", "Вычисляемые параметры"},    {"ActionEditPage", "&Параметры страницы"},
        {"ActionShowPreview", "Предварительный просмотр"}, {"ActionSaveFullDataToArchive", "Экспорт параметров"},
    };
    for (const auto& [name, caption] : actions) {
        ASSERT_NE(Window->Action(QString::fromLatin1(name)), nullptr) << name;
        EXPECT_EQ(Window->Action(QString::fromLatin1(name))->text(), QString::fromUtf8(caption));
    }
    EXPECT_EQ(Window->Action(QStringLiteral("ActionCopyRecord"))->shortcut(), QKeySequence(QKeySequence::Copy));
    EXPECT_EQ(Window->Action(QStringLiteral("ActionPasteRecord"))->shortcut(), QKeySequence(QKeySequence::Paste));
    EXPECT_EQ(Window->Designer().InspectorAction()->shortcut(), QKeySequence(Qt::Key_F11));
    // The default template from the program folder is open.
    EXPECT_TRUE(Workspace().ShablonFile().endsWith(QStringLiteral("TavkiShab.tv")));
    EXPECT_TRUE(Window->windowTitle().startsWith(QStringLiteral("ТОРЕЛ-Тавка 10")));
}

TEST_F(TMainWindowTest, WorkWindowsAndWhatTheyEnable)
{
    Window->ShowWorkWindow(TfrmMainTavka::wwData);
    EXPECT_FALSE(Window->Action(QStringLiteral("ActionEditPage"))->isEnabled());
    EXPECT_FALSE(Window->findChild<QWidget*>(QStringLiteral("ViewMenuButton"))->isEnabled());
    EXPECT_TRUE(Window->findChild<QAction*>(QStringLiteral("ItemData"))->isChecked());
    Window->findChild<QAction*>(QStringLiteral("ItemDesign"))->trigger();
    EXPECT_EQ(Window->CurrentWorkWindow(), TfrmMainTavka::wwLabel);
    EXPECT_TRUE(Window->Action(QStringLiteral("ActionEditPage"))->isEnabled());

    // The data actions follow the table and the panel's selection.
    EXPECT_FALSE(Window->Action(QStringLiteral("ActionSaveDataToFile"))->isEnabled());
    LoadExample();
    EXPECT_TRUE(Window->Action(QStringLiteral("ActionSaveDataToFile"))->isEnabled());
    EXPECT_FALSE(Window->Action(QStringLiteral("ActionPasteRecord"))->isEnabled());
    QListView* panel = Window->DataPage().ParamsList();
    const TParamPanel& entries = Workspace().Table().Panel();
    for (int row = 0; row < entries.Count(); ++row) {
        panel->setCurrentIndex(entries.index(row));
        Window->RefreshAction();
        const bool data = entries.Entry(row).Tag >= 0;
        EXPECT_EQ(Window->Action(QStringLiteral("ActionDelParam"))->isEnabled(), data) << entries.Entry(row).Name.toStdString();
        EXPECT_EQ(Window->Action(QStringLiteral("ActionReNameParam"))->isEnabled(), data);
    }
}

TEST_F(TMainWindowTest, ClosingAsksAndTheSettingsSurvive)
{
    Window->Designer().SetScaleIndex(0);
    Window->Designer().SetGridStepIndex(4);
    Answer([](QWidget* dialog) { Press(dialog, 7); });
    Window->close();
    EXPECT_TRUE(Window->isVisible()) << "No keeps the program";
    EXPECT_EQ(Seen.last(), QStringLiteral("Закрыть программу?"));
    Answer([](QWidget* dialog) { Press(dialog, 6); });
    Window->close();
    EXPECT_FALSE(Window->isVisible());
    const QString settings = QString::fromUtf8(ReadTestFile(Workspace().OptionProgram().GetTavkaFileSettings()));
    EXPECT_TRUE(settings.contains(QStringLiteral("<ScaleIndex>0</ScaleIndex>"))) << settings.toStdString();
    EXPECT_TRUE(settings.contains(QStringLiteral("<GridStepIndex>4</GridStepIndex>")));

    // A new window takes them; "/CLOSE" ends without the question.
    Window = std::make_unique<TfrmMainTavka>();
    Window->show();
    QTest::qWait(20);
    EXPECT_EQ(Window->Designer().GridStepIndex(), 4);
    EXPECT_EQ(Window->Designer().ScaleIndex(), 0);
    Window->CloseWithoutQuestion();
    EXPECT_FALSE(Window->isVisible());
}

TEST_F(TMainWindowTest, SettingsDialogTakesItsValuesOnlyOnOk)
{
    auto choose = [](QWidget* dialog, bool ok) {
        dialog->findChild<QRadioButton*>(QStringLiteral("rgDisplayMode1"))->setChecked(true);
        dialog->findChild<QRadioButton*>(QStringLiteral("rgStartWindow1"))->setChecked(true);
        Press(dialog, ok ? "btnOk" : "btnCancel");
    };
    Answer([&](QWidget* dialog) { choose(dialog, false); });
    Window->findChild<QAction*>(QStringLiteral("ItemParamProgram"))->trigger();
    EXPECT_FALSE(Workspace().OptionProgram().FEmbeddedMode);
    EXPECT_EQ(Workspace().OptionProgram().FActiveTabWindow, 0);
    Answer([&](QWidget* dialog) { choose(dialog, true); });
    Window->findChild<QAction*>(QStringLiteral("ItemParamProgram"))->trigger();
    EXPECT_TRUE(Workspace().OptionProgram().FEmbeddedMode);
    EXPECT_EQ(Workspace().OptionProgram().FActiveTabWindow, 1);
    EXPECT_TRUE(Window->windowFlags() & Qt::FramelessWindowHint) << "the embedded mode applies at once";
}

TEST_F(TMainWindowTest, LanguageMenuStoresTheChoiceAndAsksToRestart)
{
    QDir().mkpath(Program + QStringLiteral("locale/en/LC_MESSAGES"));
    QFile::copy(QStringLiteral(TAVKA_BIN_DIR "/locale/en/LC_MESSAGES/default.mo"), Program + QStringLiteral("locale/en/LC_MESSAGES/default.mo"));
    auto* menu = Window->findChild<QMenu*>(QStringLiteral("LanguageMenu"));
    emit menu->aboutToShow();
    QAction* english = Window->findChild<QAction*>(QStringLiteral("Language_en"));
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->text(), QStringLiteral("English"));
    // The notice speaks the language chosen, its title and button too.
    QStringList notice;
    Answer([&notice](QWidget* dialog) {
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("TaskDialogButton1"));
        notice = QStringList{dialog->windowTitle(), button ? button->text() : QString()};
        Press(dialog, 1);
    });
    Answer([](QWidget* dialog) { Press(dialog, 7); });
    english->trigger();
    EXPECT_EQ(Seen, QStringList({"Restart the program to apply the settings", "Закрыть программу?"}));
    EXPECT_EQ(notice, QStringList({"Information", "OK"}));
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(Workspace().OptionProgram().GetTavkaFileSettings())).contains(QStringLiteral("<Language>en</Language>")));
}

TEST_F(TMainWindowTest, HelpItems)
{
    Answer([](QWidget* dialog) { Press(dialog, 1); });
    Window->findChild<QAction*>(QStringLiteral("ItemSaveHelp"))->trigger();
    EXPECT_TRUE(QFile::exists(Program + QStringLiteral("TavkaHelp.txt")));
    EXPECT_EQ(Seen.last(), QStringLiteral("Создан файл ") + Program + QStringLiteral("TavkaHelp.txt"));

    QString version;
    Answer([&](QWidget* dialog) {
        version = dialog->findChild<QLabel*>(QStringLiteral("lblVersion"))->text();
        dialog->close();
    });
    Window->findChild<QAction*>(QStringLiteral("ItemAbout"))->trigger();
    EXPECT_EQ(version, QStringLiteral("Версия: 10.0.0"));

    QString reason;
    Window->SetErrorReporter([&reason, this](const QString& why) {
        reason = why;
        return Path(QStringLiteral("reports/one"));
    });
    Answer([](QWidget* dialog) { Press(dialog, 1); });
    Window->findChild<QAction*>(QStringLiteral("ItemSendReportError"))->trigger();
    EXPECT_TRUE(reason.startsWith(QStringLiteral("Сообщение об ошибке ")));
    EXPECT_TRUE(Seen.last().contains(Path(QStringLiteral("reports/one"))));
}

TEST_F(TMainWindowTest, CommandTextsRunInTheWindow)
{
    Window->showMinimized();
    Window->WMCopyData(QStringLiteral("/DATAFILE=" TAVKA_SOURCE_DIR "/examples/parts.tav\r"));
    EXPECT_EQ(Workspace().Table().RecordCount(), 40);
    EXPECT_FALSE(Window->isMinimized()) << "a second start brings the window forward";
    // A silent export steps the window aside.
    Window->WMCopyData(QStringLiteral("/SILENT /PRINT_RANGE=1,1 /EX_PDF=%1").arg(Path(QStringLiteral("one.pdf"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("one.pdf"))));
    EXPECT_TRUE(Window->isMinimized());
}

// Silent mode is the host's: after a host's "/SILENT", what the person
// starts from the window still shows its messages and its preview.
TEST_F(TMainWindowTest, AHostsSilentModeDoesNotSilenceThePerson)
{
    Window->WMCopyData(QStringLiteral("/SILENT"));
    ASSERT_TRUE(Workspace().FSilentMode);
    const QString unreadable = Path(QStringLiteral("empty.tav"));
    WriteTestFile(unreadable, "");
    Answer(ChooseFile(unreadable));
    Answer([](QWidget* dialog) { Press(dialog, 1); });
    Window->Action(QStringLiteral("ActionLoadDataFromFile"))->trigger();
    ASSERT_FALSE(Seen.isEmpty());
    EXPECT_TRUE(Seen.last().contains(unreadable)) << "the person is told, not only the log";

    LoadExample();
    bool previewed = false;
    Answer([&](QWidget* dialog) {
        previewed = dialog->objectName() == QLatin1String("frmPreview");
        qobject_cast<QDialog*>(dialog)->reject();
    });
    Window->Action(QStringLiteral("ActionShowPreview"))->trigger();
    EXPECT_TRUE(previewed) << "the person's preview is a preview";
    EXPECT_TRUE(Workspace().FSilentMode) << "the host's next text is still silent";
}

// Qt's own dialogs speak the interface language, and the language menu
// offers Russian beside the installed catalogs.
TEST_F(TMainWindowTest, QtsOwnTextsAndTheLanguageMenuFollowTheLanguages)
{
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"))
        << "Qt's translations for Russian are loaded";
    const QString catalog = QStringLiteral("locale/en/LC_MESSAGES/default.mo");
    QDir().mkpath(QFileInfo(Program + catalog).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVKA_BIN_DIR "/") + catalog, Program + catalog));
    QMenu* languages = Window->findChild<QMenu*>(QStringLiteral("LanguageMenu"));
    ASSERT_NE(languages, nullptr);
    emit languages->aboutToShow();
    const QStringList captions = Captions(languages);
    EXPECT_TRUE(captions.contains(QStringLiteral("Русский")) && captions.contains(QStringLiteral("English")))
        << captions.join(u',').toStdString();
}

// What a host's "/NOMOVE_DATA" forbids stays forbidden: deleting duplicates
// and removing the host's filter.
TEST_F(TMainWindowTest, AHostsNoMoveDataKeepsTheRecordsWhereTheHostPutThem)
{
    LoadExample();
    Window->ShowWorkWindow(TfrmMainTavka::wwData);
    Window->WMCopyData(QStringLiteral("/NOMOVE_DATA /FILTER=Номер заказа=З-102"));
    QAction* duplicates = Window->Action(QStringLiteral("ActionDeleteDuplicate"));
    EXPECT_FALSE(duplicates->isEnabled());
    Workspace().NewRecord();
    emit Workspace().TableStateChanged();
    EXPECT_FALSE(duplicates->isEnabled()) << "not even after a change of the table";
    ASSERT_TRUE(Workspace().Table().View().HasRecordFilter());
    auto* clear = Window->findChild<QToolButton*>(QStringLiteral("btnClearRowFilter"));
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isHidden());
}

// At the first showing the designer's object inspector is there; "Новый
// шаблон" goes to the label window before it asks anything.
TEST_F(TMainWindowTest, TheInspectorShowsAndANewTemplateIsMadeInTheLabelWindow)
{
    EXPECT_TRUE(Window->Designer().InspectorAction()->isChecked());
    EXPECT_TRUE(Window->Designer().Inspector().isVisible());
    Window->ShowWorkWindow(TfrmMainTavka::wwData);
    TfrmMainTavka::TWorkWindow during = TfrmMainTavka::wwData;
    Answer([&](QWidget* dialog) {
        during = Window->CurrentWorkWindow();
        Press(dialog, 7);
    });
    Window->Action(QStringLiteral("ActionNewShablon"))->trigger();
    EXPECT_EQ(during, TfrmMainTavka::wwLabel);
}

// "Новый шаблон" asks whether to load the standard parameters; with records
// in the table (which they replace) Enter answers "Нет", on an empty table
// "Да".
TEST_F(TMainWindowTest, ANewTemplateOffersNoWhenTheTableHoldsRecords)
{
    struct Case
    {
        bool Records;
        const char* Focused; // the button Enter presses
        int RecordsAfter;
    };
    const Case cases[] = {{true, "TaskDialogButton7", 40}, {false, "TaskDialogButton6", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Records ? "records" : "empty");
        if (c.Records)
            LoadExample();
        else
            Workspace().ClearData();
        QString focused;
        Answer([&focused](QWidget* dialog) {
            ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->isAncestorOf(QApplication::focusWidget()); }, 5000));
            focused = QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        Window->Action(QStringLiteral("ActionNewShablon"))->trigger();
        EXPECT_EQ(focused, QString::fromLatin1(c.Focused));
        EXPECT_EQ(Workspace().Table().RecordCount(), c.RecordsAfter);
    }
}

// "Загрузить из файла" opens label data files, text files, spreadsheets
// and CSV files: its filter lists every one of them.
TEST_F(TMainWindowTest, LoadingADataFileListsEveryKindItOpens)
{
    QStringList filters;
    Answer([&filters](QWidget* dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(chooser, nullptr);
        filters = chooser->nameFilters();
        chooser->reject();
    });
    Window->Action(QStringLiteral("ActionLoadDataFromFile"))->trigger();
    ASSERT_FALSE(filters.isEmpty());
    for (const char* pattern : {"*.tav", "*.txt", "*.xlsx", "*.ods", "*.csv"}) {
        EXPECT_TRUE(filters.front().contains(QString::fromLatin1(pattern))) << pattern << " in " << filters.front().toStdString();
        EXPECT_EQ(filters.filter(QString::fromLatin1(pattern)).size(), 2) << pattern << ": all at once and on its own";
    }
}
