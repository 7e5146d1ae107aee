/*
 * UI tests that drive the CSV export dialog, its column editor, export settings files, the archive
 * save and load actions, and the choice of a workbook sheet, all against the example data that
 * SetUp loads. Each test queues its answers to the windows an action will open, and only then
 * starts the action. Answers are nested when one window opens another. The fixture's Workspace
 * holds the data, and Seen holds the message texts that appeared, which the tests then check.
 * Column maps a caption to the table's column index, ShowOnly scripts the column editor, and Lines
 * reads an exported file back.
 */
#include "ui_fixture.h"

#include "ui/dialogs/csv_export_dialog.h"
#include "ui/dialogs/field_position_editor.h"
#include "domain/files/code_pages.h"
#include "domain/files/program_options.h"
#include "domain/files/zip_archive.h"
#include "domain/params/param_list.h"
#include "domain/table/csv_export.h"
#include "domain/table/data_table.h"
#include "domain/table/data_view.h"
#include "support/spreadsheet_builder.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QTreeView>

namespace {

class TDataExchangeTest : public TUiTest
{
protected:
    // Every test starts from the same example data, which has 40 records (the archive and
    // typed-file tests count on that number).
    void SetUp() override
    {
        TUiTest::SetUp();
        LoadExample();
    }

    int Column(const QString& caption) const
    {
        // The caption is looked up first and then turned into the table's index. The grid's header
        // uses that same index, so the result can serve both.
        return Workspace().Table().IndexOfColumn(Workspace().Table().FindColumnByName(caption));
    }
    // Shows only these columns, in this order, through the column editor.
    void ShowOnly(TfrmExportToCSV& dialog, const QStringList& captions)
    {
        // The answer is queued before SettingField, which opens the editor. Removing row 0 until
        // the shown list is empty hides every column. Adding the captions one by one then shows
        // them in the given order. Each caption must be found in the hidden list once it has been
        // emptied.
        Answer([captions](QWidget* window) {
            auto* editor = qobject_cast<TfrmFieldPositionEditor*>(window);
            ASSERT_NE(editor, nullptr);
            while (editor->ShownList()->count() > 0) {
                editor->ShownList()->setCurrentRow(0);
                editor->RemoveColumn();
            }
            for (const QString& caption : captions) {
                editor->HiddenList()->setCurrentItem(editor->HiddenList()->findItems(caption, Qt::MatchExactly).first());
                editor->AddColumn();
            }
            Press(window, "btnOk");
        });
        dialog.SettingField();
    }
    QStringList Lines(const QString& file) const
    {
        // The file ends with CRLF, so the split leaves an empty last piece that removeLast drops.
        // For example, "a\r\nb\r\n" gives ["a", "b", ""] and then ["a", "b"].
        QStringList lines = TCodePages::DecodeAnsi(ReadTestFile(file)).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }
};

} // namespace

// The dialog is driven end to end. The file is then checked for its title row, its descending
// lengths and its number of glass rows, and the data window's own view is checked to be unchanged.
TEST_F(TDataExchangeTest, TheExportWritesTheDialogsColumnsRowsAndOrder)
{
    const QString csv = Path(QStringLiteral("детали.csv"));
    Answer([&](QWidget* window) {
        auto* dialog = qobject_cast<TfrmExportToCSV*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->DelimiterEdit()->text(), QStringLiteral(";"));
        // Nothing to write to yet, then no delimiter: both refused.
        Answer([](QWidget* box) { Press(box, 1); });
        Press(window, "btnOk");
        EXPECT_EQ(Seen.last(), QStringLiteral("Выберите файл для экспорта"));
        Answer(ChooseFile(csv));
        dialog->findChild<QAbstractButton*>(QStringLiteral("btnExportFile"))->click();
        EXPECT_EQ(dialog->FileEdit()->text(), csv);
        dialog->DelimiterEdit()->clear();
        Answer([](QWidget* box) { Press(box, 1); });
        Press(window, "btnOk");
        EXPECT_EQ(Seen.last(), QStringLiteral("Введите разделитель столбцов"));
        dialog->DelimiterEdit()->setText(QStringLiteral(";"));

        ShowOnly(*dialog, {QStringLiteral("ID детали"), QStringLiteral("Длина детали"), QStringLiteral("Копий")});
        EXPECT_TRUE(dialog->IsSettingChange());
        // The glass parts only, longest first.
        dialog->Rows().SetColumnFilter(QStringLiteral("Материал"), {QStringLiteral("Стекло зеркальное")});
        dialog->Grid()->sortByColumn(Column(QStringLiteral("Длина детали")), Qt::DescendingOrder);
        dialog->TitleBox()->setChecked(true);
        // 7 answers the question about saving a settings file with no, and the test checks below
        // that this question was asked.
        Answer([](QWidget* box) { Press(box, 7); }); // no settings file
        Answer([](QWidget* box) { Press(box, 1); }); // "Данные экспортированы ..."
        Press(window, "btnOk");
    });
    Window->Action(QStringLiteral("ActionExportToCSV"))->trigger();
    EXPECT_TRUE(Seen.contains(QStringLiteral("Сохранить настройки экспорта в файл?")));
    EXPECT_EQ(Seen.last(), QStringLiteral("Данные экспортированы в файл %1").arg(csv));
    const QStringList lines = Lines(csv);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first(), QStringLiteral("ID детали;Длина детали;Копий"));
    QStringList lengths;
    for (qsizetype i = 1; i < lines.size(); ++i)
        lengths.append(lines[i].section(u';', 1, 1));
    QStringList sorted = lengths;
    // Lengths are compared as numbers. Compared as strings, "90" would rank above "350".
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    EXPECT_EQ(lengths, sorted) << lines.join(u'\n').toStdString();
    int glass = 0;
    // The glass records are counted over the whole table through the parameters, and each bool
    // adds 0 or 1. That count must equal the data lines, which are the lines minus the title row.
    for (int record = 0; record < Workspace().Table().RecordCount(); ++record)
        glass += Workspace().Params().ParamByName(QStringLiteral("Материал"))->GetValues(record) == QStringLiteral("Стекло зеркальное");
    EXPECT_EQ(lines.size() - 1, glass);
    // The filter was set on the dialog's own Rows, so the main table's view should have no column
    // filters.
    EXPECT_TRUE(Workspace().Table().View().ColumnFilterCaptions().isEmpty()) << "the data window keeps its view";
}

// A path typed into the file box is taken, ".csv" added when it has no
// extension.
TEST_F(TDataExchangeTest, ATypedExportFileIsTaken)
{
    const QString typed = Path(QStringLiteral("typed"));
    Answer([&](QWidget* window) {
        auto* dialog = qobject_cast<TfrmExportToCSV*>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->FileEdit()->setFocus();
        // keyClicks types each character, so it tests how the edit handles input rather than
        // setting its text directly.
        QTest::keyClicks(dialog->FileEdit(), typed);
        EXPECT_EQ(dialog->FileEdit()->text(), typed) << "the box takes typing";
        Answer([](QWidget* box) { Press(box, 7); }); // no settings file
        Answer([](QWidget* box) { Press(box, 1); }); // "Данные экспортированы ..."
        Press(window, "btnOk");
    });
    Window->Action(QStringLiteral("ActionExportToCSV"))->trigger();
    // The typed path has no extension, so ".csv" is added. The 40 lines are one per example
    // record, since this dialog writes no title row.
    EXPECT_EQ(Seen.last(), QStringLiteral("Данные экспортированы в файл %1.csv").arg(typed));
    EXPECT_EQ(Lines(typed + QStringLiteral(".csv")).size(), 40);
}

TEST_F(TDataExchangeTest, SettingsFilesKeepTheColumnChoiceAndComeBackByThemselves)
{
    const QString settings = Path(QStringLiteral("export.xml"));
    {
        TfrmExportToCSV dialog(Workspace(), Window.get());
        dialog.show();
        ShowOnly(dialog, {QStringLiteral("Толщина"), QStringLiteral("Наименование")});
        dialog.DelimiterEdit()->setText(QStringLiteral("|"));
        Answer(ChooseFile(settings));
        // SaveSettings writes to the file that the queued ChooseFile answer gives. After that the
        // dialog counts as unchanged, and the program options remember the path.
        ASSERT_TRUE(dialog.SaveSettings());
        EXPECT_FALSE(dialog.IsSettingChange());
    }
    EXPECT_EQ(Workspace().OptionProgram().FExportSettingCSV, settings);

    // The next dialog opens with them, whatever the data window shows.
    Workspace().Table().HideAllColumns();
    TfrmExportToCSV dialog(Workspace(), Window.get());
    EXPECT_EQ(dialog.DelimiterEdit()->text(), QStringLiteral("|"));
    EXPECT_EQ(dialog.Request().Captions, (QStringList{QStringLiteral("Толщина"), QStringLiteral("Наименование")}));
    EXPECT_FALSE(dialog.IsSettingChange());

    // A file of another kind is said and changes nothing.
    const QString other = Path(QStringLiteral("other.xml"));
    // The XML file has a FileFormat of another kind. LoadSettingExport shows a message, returns
    // false and keeps the two captions it had.
    WriteTestFile(other, "<Document><FileFormat>Something</FileFormat></Document>");
    Answer([](QWidget* box) { Press(box, 1); });
    EXPECT_FALSE(dialog.LoadSettingExport(other));
    EXPECT_EQ(Seen.last(), QStringLiteral("Данный файл не содержит настроек экспорта в CSV"));
    EXPECT_EQ(dialog.Request().Captions.size(), 2);
}

// Showing and hiding act on the header at once, and Cancel does not undo that. Only the order
// waits for Ok.
TEST_F(TDataExchangeTest, TheColumnEditorShowsAndHidesAtOnceAndOrdersOnOk)
{
    TfrmExportToCSV dialog(Workspace(), Window.get());
    QHeaderView& header = *dialog.Grid()->header();
    QList<TfrmFieldPositionEditor::TColumn> columns;
    for (const char* caption : {"Номер заказа", "Материал", "Толщина"})
        columns.append({QString::fromUtf8(caption), Column(QString::fromUtf8(caption))});
    // With Толщина hidden beforehand, the editor lists 2 shown columns and 1 hidden one.
    header.setSectionHidden(Column(QStringLiteral("Толщина")), true);
    {
        TfrmFieldPositionEditor editor(header, columns);
        EXPECT_EQ(editor.ShownList()->count(), 2);
        EXPECT_EQ(editor.HiddenList()->count(), 1);
        // Row 1 of the shown list is Материал, and removing it hides its header section before any
        // Ok.
        editor.ShownList()->setCurrentRow(1);
        editor.RemoveColumn();
        EXPECT_TRUE(header.isSectionHidden(Column(QStringLiteral("Материал")))) << "hidden at once";
        EXPECT_EQ(editor.ShownList()->currentRow(), 0) << "the selection moves to the new last entry";
        editor.HiddenList()->setCurrentRow(0); // Толщина
        editor.AddColumn();
        editor.ShownList()->setCurrentRow(1);
        editor.MoveUp();
        editor.reject();
    }
    // Толщина was added back during the cancelled editing, so it stays shown.
    EXPECT_FALSE(header.isSectionHidden(Column(QStringLiteral("Толщина")))) << "Cancel keeps what was shown";
    EXPECT_LT(header.visualIndex(Column(QStringLiteral("Номер заказа"))), header.visualIndex(Column(QStringLiteral("Толщина"))))
        << "Cancel does not reorder";
    // Now the shown list is Номер заказа then Толщина, and moving row 1 up and accepting gives
    // Толщина visual index 0.
    TfrmFieldPositionEditor editor(header, columns);
    editor.ShownList()->setCurrentRow(1); // Толщина
    editor.MoveUp();
    editor.accept();
    EXPECT_EQ(header.visualIndex(Column(QStringLiteral("Толщина"))), 0);
    EXPECT_EQ(header.visualIndex(Column(QStringLiteral("Номер заказа"))), 1);
}

TEST_F(TDataExchangeTest, TheArchiveActionsAskTheirQuestions)
{
    // A constant parameter is set so that the archive carries one. It is cleared later to prove
    // that loading restores it.
    Workspace().ApplyConstantParams(QStringLiteral("Цех=Сборка\r\n"));
    const QString zip = Path(QStringLiteral("set-up.zip"));
    Answer(ChooseFile(zip));
    // The ticked items pick what goes into the archive, and these two give Data.tav and
    // TavkaSettings.xml.
    Answer(TickItems({QStringLiteral("Параметры тавки"), QStringLiteral("Данные для тавки")}));
    Answer([](QWidget* box) { Press(box, 1); });
    Window->Action(QStringLiteral("ActionSaveFullDataToArchive"))->trigger();
    EXPECT_EQ(Seen.last(), QStringLiteral("Данные экспортированы в файл %1").arg(zip));
    QStringList names;
    ASSERT_TRUE(ZipEntryNames(zip, names));
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Data.tav"), QStringLiteral("TavkaSettings.xml")}));

    // "No" to the question: nothing is asked further.
    Answer([](QWidget* box) { Press(box, 7); });
    Window->Action(QStringLiteral("ActionLoadFullDataFromArchive"))->trigger();
    // The constants are cleared so that finding Цех after the load shows it came from the archive.
    Workspace().ApplyConstantParams(QString());
    ASSERT_FALSE(Workspace().Params().ParamByNameExists(QStringLiteral("Цех")));
    // 6 answers yes, then the archive is chosen, and the final message is dismissed.
    Answer([](QWidget* box) { Press(box, 6); });
    Answer(ChooseFile(zip));
    Answer([](QWidget* box) { Press(box, 1); });
    Window->Action(QStringLiteral("ActionLoadFullDataFromArchive"))->trigger();
    EXPECT_EQ(Seen.last(), QStringLiteral("Данные импортированы"));
    EXPECT_TRUE(Workspace().Params().ParamByNameExists(QStringLiteral("Цех")));
    EXPECT_EQ(Workspace().Table().RecordCount(), 40);
}

// A workbook of several sheets opened from the window asks which one,
// naming them with their rows.
TEST_F(TDataExchangeTest, TheSheetOfAWorkbookIsChosenInTheWindow)
{
    const QString path = Path(QStringLiteral("orders.xlsx"));
    // The first sheet is empty. The second has a caption row "Деталь" and one data row "Полка", so
    // it holds 1 record.
    WriteXlsx(path,
              {{"Пусто", "", {}},
               {"Заказ 2", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Деталь</t></is></c></row>"
                           "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Полка</t></is></c></row>", {}}});
    QStringList offered;
    Answer(ChooseFile(path));
    Answer([&offered](QWidget* dialog) {
        auto* sheets = dialog->findChild<QListWidget*>(QStringLiteral("lstSheets"));
        ASSERT_NE(sheets, nullptr);
        for (int i = 0; i < sheets->count(); ++i)
            offered.append(sheets->item(i)->text());
        // Sheet 0 has no rows, so row 1 is preselected, and Ok loads it as the data file.
        EXPECT_EQ(sheets->currentRow(), 1) << "the first sheet with rows is offered";
        Press(dialog, "btnOk");
    });
    Window->findChild<QAction*>(QStringLiteral("ActionLoadFromSheet"))->trigger();
    EXPECT_EQ(offered, (QStringList{"Пусто — записей: 0", "Заказ 2 — записей: 1"}));
    ASSERT_EQ(Workspace().Table().RecordCount(), 1);
    EXPECT_EQ(Workspace().DataFile(), path);
}
