/*
 * UI tests of the data window with the example data loaded: sorting and the two kinds of filter,
 * edit mode, copy and paste, deleting rows and duplicates, parameters, the constants dialog, error
 * grouping, accessible names, sorting kept after a reload, and widths for very wide files. SetUp
 * shows the data window and keeps its tree view in Grid, which every helper reads. Cell and
 * SelectRows work in view rows, after sorting, filtering or grouping, while the table checks use
 * record numbers. As in the other UI tests, the answers to modal windows are queued before the
 * action that opens them.
 */
#include "ui_fixture.h"

#include "support/qt_print.h"

#include "ui/data_page/data_page.h"
#include "ui/data_page/error_group_model.h"
#include "ui/dialogs/constant_params_dialog.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/table/data_view.h"
#include "domain/table/param_panel.h"
#include "layout/layout_objects.h"

#include <QAbstractItemView>
#include <QAction>
#include <QAccessible>
#include <QHeaderView>
#include <QRegularExpression>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QToolButton>
#include <QTreeView>
#include <QImage>
#include <QTreeWidget>

namespace {

class TDataPageTest : public TUiTest
{
protected:
    void SetUp() override
    {
        TUiTest::SetUp();
        LoadExample();
        // The data window is shown before Grid is taken, so Grid is the data page's tree view that
        // the tests interact with.
        Window->ShowWorkWindow(TfrmMainTavka::wwData);
        Grid = Window->DataPage().Grid();
    }

    int Column(const QString& caption) const
    {
        return Workspace().Table().IndexOfColumn(Workspace().Table().FindColumnByName(caption));
    }
    QString Cell(int row, const QString& caption) const
    {
        // The text is read through the grid's model, so it follows the current sort and filters.
        // The row is a view row, not a record number.
        return Grid->model()->index(row, Column(caption)).data().toString();
    }
    void SelectRows(std::initializer_list<int> rows)
    {
        // The old selection is cleared first, and each listed row is then selected whole. The
        // current index moves to the first listed row with NoUpdate, so the selection stays as
        // built. The list must not be empty, because its first element is read.
        Grid->selectionModel()->clearSelection();
        for (int row : rows)
            Grid->selectionModel()->select(Grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Grid->selectionModel()->setCurrentIndex(Grid->model()->index(*rows.begin(), 0), QItemSelectionModel::NoUpdate);
    }
    // Types a name into the input box and confirms it.
    static void TypeName(QWidget* dialog, const QString& name)
    {
        // The answer asserts that the window is an input dialog, then sets the text and accepts it
        // as if the person had confirmed.
        auto* input = qobject_cast<QInputDialog*>(dialog);
        ASSERT_NE(input, nullptr);
        input->setTextValue(name);
        input->accept();
    }

    // Set in SetUp and null before it. It stays valid only while the data page keeps the same
    // view.
    QTreeView* Grid = nullptr;
};

} // namespace

// Both filters narrow the rows together, and each clear button removes only its own kind.
TEST_F(TDataPageTest, SortingAndBothFiltersWorkTogether)
{
    EXPECT_EQ(Grid->model()->rowCount(), 40);
    EXPECT_EQ(Window->findChild<QLabel*>(QStringLiteral("lblSum"))->text(), QStringLiteral("Запись: 0 из 40"));
    // A click on the header sorts.
    QHeaderView* header = Grid->header();
    const int length = Column(QStringLiteral("Длина детали"));
    // The click lands 5 pixels into the length section of the header. One click sorts, putting
    // length 176 in row 0.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(length) + 5, 5));
    EXPECT_EQ(Cell(0, QStringLiteral("Длина детали")), QStringLiteral("176"));

    // The person's column filter and "/FILTER=" apply together; clearing
    // one leaves the other.
    Window->DataPage().FilterColumn(Column(QStringLiteral("Толщина")), {QStringLiteral("3,2")});
    EXPECT_EQ(Grid->model()->rowCount(), 3);
    Window->WMCopyData(QStringLiteral("/FILTER=Номер заказа=З-103"));
    EXPECT_EQ(Grid->model()->rowCount(), 1);
    Window->findChild<QToolButton*>(QStringLiteral("btnClearColumnFilters"))->click();
    EXPECT_EQ(Grid->model()->rowCount(), 20) << "only /FILTER= is left";
    Window->DataPage().FilterColumn(Column(QStringLiteral("Толщина")), {QStringLiteral("18")});
    EXPECT_EQ(Grid->model()->rowCount(), 4);
    Window->findChild<QToolButton*>(QStringLiteral("btnClearRowFilter"))->click();
    EXPECT_EQ(Grid->model()->rowCount(), 4) << "only the column filter is left";
    EXPECT_TRUE(Window->findChild<QLabel*>(QStringLiteral("lblFilter"))->text().contains(QStringLiteral("Толщина")));

    // Values chosen from the column's texts; the filter's values come ticked.
    QStringList offered;
    QStringList ticked;
    // The answer records what is offered and what is already ticked before it ticks 18 and 3,2.
    // The result is 4 + 3 = 7 rows, from the counts above.
    Answer([&](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("lstItems"));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i) {
            offered.append(list->item(i)->text());
            if (list->item(i)->checkState() == Qt::Checked)
                ticked.append(list->item(i)->text());
        }
        TickItems({QStringLiteral("18"), QStringLiteral("3,2")})(dialog);
    });
    Window->DataPage().ChooseColumnFilter(Column(QStringLiteral("Толщина")));
    EXPECT_EQ(ticked, QStringList{QStringLiteral("18")});
    EXPECT_TRUE(offered.contains(QStringLiteral("3,2")) && offered.contains(QStringLiteral("16"))) << offered.join(u' ').toStdString();
    EXPECT_EQ(Grid->model()->rowCount(), 7);

    // A column without a filter offers its values all ticked; leaving them
    // all ticked sets no filter.
    int unticked = -1;
    // Every value of the unfiltered column arrives ticked. Pressing Ok with nothing unticked must
    // not add a filter, so 7 rows stay.
    Answer([&](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("lstItems"));
        ASSERT_NE(list, nullptr);
        unticked = 0;
        for (int i = 0; i < list->count(); ++i)
            unticked += list->item(i)->checkState() != Qt::Checked;
        Press(dialog, "btnOk");
    });
    Window->DataPage().ChooseColumnFilter(Column(QStringLiteral("Материал")));
    EXPECT_EQ(unticked, 0);
    EXPECT_FALSE(Workspace().Table().View().ColumnFilterCaptions().contains(QStringLiteral("Материал")));
    EXPECT_EQ(Grid->model()->rowCount(), 7);

    // "/NOMOVE_DATA": no sorting by the person.
    Window->WMCopyData(QStringLiteral("/NOMOVE_DATA"));
    // The command stops sorting by the person, which is seen in the header sections no longer
    // being clickable.
    EXPECT_FALSE(header->sectionsClickable());
}

TEST_F(TDataPageTest, EditModeTakesTypedValuesAndRefusesTextForCopies)
{
    Window->Action(QStringLiteral("ActionEditData"))->trigger();
    // Edit mode switches to selecting single cells, so one cell can be edited.
    EXPECT_EQ(Grid->selectionBehavior(), QAbstractItemView::SelectItems);
    const QModelIndex material = Grid->model()->index(0, Column(QStringLiteral("Материал")));
    Grid->setCurrentIndex(material);
    Grid->edit(material);
    // The delegate's line editor is created inside the viewport, and that is where it is searched
    // for.
    auto* editor = Grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Фанера 18"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(10); // the editor commits when the event loop turns
    EXPECT_EQ(Workspace().Table().CellText(0, Workspace().Table().FindColumnByName(QStringLiteral("Материал"))),
              QStringLiteral("Фанера 18"));

    const QModelIndex copies = Grid->model()->index(0, Column(QStringLiteral("Копий")));
    const QString before = copies.data().toString();
    Grid->setCurrentIndex(copies);
    Grid->edit(copies);
    editor = Grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("три"));
    // The refusal message appears only when the value is committed, so its answer is queued before
    // Return. The wait lets it appear before the text is checked.
    Answer([](QWidget* dialog) { Press(dialog, 1); });
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(50);
    ASSERT_FALSE(Seen.isEmpty());
    EXPECT_TRUE(Seen.last().contains(QStringLiteral("только целое число")));
    // A refused value leaves the cell as it was.
    EXPECT_EQ(copies.data().toString(), before);
    // Computed columns stay read-only.
    EXPECT_FALSE(Grid->model()->index(0, Column(QStringLiteral("№"))).flags() & Qt::ItemIsEditable);

    // Tab takes the typed value and moves on to the next column's cell.
    Grid->setCurrentIndex(material);
    Grid->edit(material);
    editor = Grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("ЛДСП 16"));
    // Tab commits the text and moves to the next column of the same row. Visual indexes are
    // compared because the logical order of columns can differ from the order on screen.
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::qWait(10);
    EXPECT_EQ(Workspace().Table().CellText(0, Workspace().Table().FindColumnByName(QStringLiteral("Материал"))),
              QStringLiteral("ЛДСП 16"));
    EXPECT_EQ(Grid->currentIndex().row(), 0);
    EXPECT_EQ(Grid->header()->visualIndex(Grid->currentIndex().column()),
              Grid->header()->visualIndex(material.column()) + 1);
}

TEST_F(TDataPageTest, CopyPasteDeleteAndDuplicates)
{
    SelectRows({0, 1});
    Grid->setFocus();
    // Ctrl+C copies the two selected rows, and Ctrl+V pastes them, 40 + 2 = 42. The paste action
    // is then disabled until something is copied again.
    QTest::keyClick(Grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(Window->Action(QStringLiteral("ActionPasteRecord"))->isEnabled());
    QTest::keyClick(Grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Workspace().Table().RecordCount(), 42);
    EXPECT_FALSE(Window->Action(QStringLiteral("ActionPasteRecord"))->isEnabled()) << "the buffer is emptied";

    // The two pasted copies go again; each original counts 2 now.
    Window->Action(QStringLiteral("ActionDeleteDuplicate"))->trigger();
    EXPECT_EQ(Workspace().Table().RecordCount(), 40);
    EXPECT_EQ(Workspace().Table().CellText(Workspace().Table().RecordCount() - 1, Workspace().Table().Copies()), QStringLiteral("1"));

    SelectRows({0});
    // 7 answers the confirmation with no and 6 with yes. Only yes removes the selected row,
    // leaving 39.
    Answer([](QWidget* dialog) { Press(dialog, 7); });
    QTest::keyClick(Grid, Qt::Key_Delete);
    EXPECT_EQ(Workspace().Table().RecordCount(), 40) << "No leaves the records";
    Answer([](QWidget* dialog) { Press(dialog, 6); });
    QTest::keyClick(Grid, Qt::Key_Delete);
    EXPECT_EQ(Workspace().Table().RecordCount(), 39);
    EXPECT_EQ(Seen.last(), QStringLiteral("Вы действительно хотите удалить выделенные записи?"));
}

TEST_F(TDataPageTest, ParametersAreAddedRenamedAndDeleted)
{
    Answer([](QWidget* dialog) { TypeName(dialog, QStringLiteral("Кант")); });
    // A new parameter becomes a table column with width 60.
    Window->Action(QStringLiteral("ActionAddParam"))->trigger();
    ASSERT_GE(Column(QStringLiteral("Кант")), 0);
    EXPECT_EQ(Workspace().Table().FindColumnByName(QStringLiteral("Кант"))->Width, 60);

    // A name in use is refused, the unchanged one too.
    Answer([](QWidget* dialog) { TypeName(dialog, QStringLiteral("Материал")); });
    Answer([](QWidget* dialog) { Press(dialog, 1); });
    Window->Action(QStringLiteral("ActionAddParam"))->trigger();
    EXPECT_EQ(Seen.last(), QStringLiteral("Параметр с таким именем уже существует"));

    QListView* panel = Window->DataPage().ParamsList();
    const TParamPanel& entries = Workspace().Table().Panel();
    // The panel's current entry picks the parameter that renaming and deleting act on, so the
    // entry named Кант is made current.
    for (int row = 0; row < entries.Count(); ++row) {
        if (entries.Entry(row).Name == QStringLiteral("Кант"))
            panel->setCurrentIndex(entries.index(row));
    }
    // Renaming to the name it already has is refused like any name in use.
    Answer([](QWidget* dialog) { TypeName(dialog, QStringLiteral("Кант")); });
    Answer([](QWidget* dialog) { Press(dialog, 1); });
    Window->Action(QStringLiteral("ActionReNameParam"))->trigger();
    EXPECT_EQ(Seen.last(), QStringLiteral("Параметр с таким именем уже существует"));
    Answer([](QWidget* dialog) { TypeName(dialog, QStringLiteral("Кант торца")); });
    Window->Action(QStringLiteral("ActionReNameParam"))->trigger();
    EXPECT_GE(Column(QStringLiteral("Кант торца")), 0);
    EXPECT_NE(Workspace().Params().ParamByName(QStringLiteral("Кант торца")), nullptr);

    // Deleting after a yes drops the column, and the 40 records and their other cells stay as they
    // were.
    Answer([](QWidget* dialog) { Press(dialog, 6); });
    Window->Action(QStringLiteral("ActionDelParam"))->trigger();
    EXPECT_EQ(Seen.last(), QStringLiteral("Вы действительно хотите удалить параметр Кант торца?"));
    EXPECT_LT(Column(QStringLiteral("Кант торца")), 0);
    EXPECT_EQ(Workspace().Table().RecordCount(), 40);
    EXPECT_EQ(Cell(0, QStringLiteral("Материал")), QStringLiteral("ЛДСП Egger H1145 Дуб Бардолино")) << "other data untouched";
}

TEST_F(TDataPageTest, TheConstantDialogDefinesAConstant)
{
    // Three levels of answers are queued: the constants dialog, the entry window that AddParam
    // opens, and the message for the empty value. After that refusal the entry window stays open,
    // so the value can be typed and confirmed.
    Answer([this](QWidget* dialog) {
        auto* constants = qobject_cast<TfrmConstantParams*>(dialog);
        ASSERT_NE(constants, nullptr);
        // The entry dialog refuses an empty value, then takes one.
        Answer([this](QWidget* entry) {
            entry->findChild<QLineEdit*>(QStringLiteral("edName"))->setText(QStringLiteral("Цех"));
            Answer([](QWidget* message) { Press(message, 1); });
            Press(entry, "btnOk");
            EXPECT_TRUE(entry->isVisible());
            entry->findChild<QLineEdit*>(QStringLiteral("edValue"))->setText(QStringLiteral("Сборка"));
            Press(entry, "btnOk");
        });
        constants->AddParam();
        Press(dialog, "btnOk");
    });
    Window->Action(QStringLiteral("ActionFixParams"))->trigger();
    EXPECT_TRUE(Seen.contains(QStringLiteral("Введите значение параметра")));
    ASSERT_GE(Column(QStringLiteral("Цех")), 0);
    // The new constant becomes a visible column, and its value appears in the data rows.
    EXPECT_TRUE(Workspace().Table().FindColumnByName(QStringLiteral("Цех"))->Visible);
    EXPECT_EQ(Cell(3, QStringLiteral("Цех")), QStringLiteral("Сборка"));
}

// A name another row has is refused, in any letter case, when added or
// given in a rename: no row is overwritten or lost.
TEST_F(TDataPageTest, TheConstantDialogRefusesANameInUse)
{
    // The constants are given as name=value lines, each ending in CRLF. Text must give back this
    // string unchanged after both refusals.
    const QString text = QStringLiteral("Цех=Сборка\r\nКромка=ПВХ\r\n");
    TfrmConstantParams constants(Workspace(), text, Window.get());
    auto* list = constants.findChild<QTreeWidget*>(QStringLiteral("lstParams"));
    ASSERT_NE(list, nullptr);
    // Each call queues one entry answer. It fills the name and value, expects a refusal on Ok
    // while the entry stays open, and then cancels.
    auto enter = [this](const QString& name, const QString& value) {
        Answer([this, name, value](QWidget* entry) {
            entry->findChild<QLineEdit*>(QStringLiteral("edName"))->setText(name);
            entry->findChild<QLineEdit*>(QStringLiteral("edValue"))->setText(value);
            Answer([](QWidget* message) { Press(message, 1); });
            Press(entry, "btnOk");
            EXPECT_TRUE(entry->isVisible()) << "the entry stays open for another name";
            Press(entry, "btnCancel");
        });
    };
    // "цех" differs from "Цех" only in letter case and is still refused.
    enter(QStringLiteral("цех"), QStringLiteral("Покраска"));
    constants.AddParam();
    EXPECT_EQ(Seen.last(), QStringLiteral("Параметр с таким именем уже существует"));
    // Row 0 (Цех) is renamed to Кромка, the name that row 1 already has.
    list->setCurrentItem(list->topLevelItem(0));
    enter(QStringLiteral("Кромка"), QStringLiteral("Сборка"));
    constants.EditCurrent();
    EXPECT_EQ(constants.Text(), text) << "both rows as they were";
}

TEST_F(TDataPageTest, ACheckGroupsTheRowsUnderTheirErrors)
{
    // An EAN-13 barcode fed by the order number: letters are refused.
    auto barcode = std::make_unique<layout::TBarcodeView>();
    barcode->Name = QStringLiteral("Ean");
    barcode->BarType = QStringLiteral("bcCodeEAN13");
    barcode->Expression = QStringLiteral("[Номер заказа]");
    barcode->Width = barcode->Height = 40;
    // The barcode is added to the first report page, which takes ownership of it through the move.
    Workspace().Shablon().FirstReportPage()->AddChild(std::move(barcode));
    Answer([](QWidget* dialog) { Press(dialog, 1); });
    Window->Action(QStringLiteral("ActionShowErrorData"))->trigger();
    EXPECT_EQ(Seen.last(), QStringLiteral("Найдены ошибки в данных для тавки"));
    const TErrorGroupModel& rows = Window->DataPage().Rows();
    // The order numbers contain letters, so each of the 40 records gets the same error. The result
    // is one group row holding 40 children, shown expanded, with the error column hidden.
    ASSERT_TRUE(rows.Grouped());
    ASSERT_EQ(rows.GroupCount(), 1);
    EXPECT_EQ(Grid->model()->index(0, 0).data().toString(),
              QStringLiteral("Ошибка: Данные содержат буквы, а выбранный штрихкод может содержать только цифры (записей: 40)"));
    EXPECT_EQ(Grid->model()->rowCount(Grid->model()->index(0, 0)), 40);
    EXPECT_TRUE(Grid->isColumnHidden(Workspace().Table().IndexOfColumn(Workspace().Table().ErrorColumn())));
    EXPECT_TRUE(Grid->isExpanded(Grid->model()->index(0, 0)));
    // The group's text is drawn across its row (the table's first and last
    // columns are hidden ones).
    Window->ShowWorkWindow(TfrmMainTavka::wwData);
    // The group row's rectangle is taken at the column that holds the tree. Pixels with gray below
    // 100 are counted, from the indentation up to 500 px or the image width. More than 100 such
    // pixels means the text was drawn.
    const QRect header = Grid->visualRect(Grid->model()->index(0, Grid->treePosition()));
    ASSERT_TRUE(header.isValid());
    const QImage shot = Grid->viewport()->grab().toImage();
    int ink = 0;
    for (int y = header.top(); y <= header.bottom(); ++y) {
        for (int x = Grid->indentation(); x < std::min(shot.width(), 500); ++x)
            ink += qGray(shot.pixel(x, y)) < 100;
    }
    EXPECT_GT(ink, 100) << "the group row shows its text";
    // The counter counts records and skips group rows, so it still reads 40.
    EXPECT_EQ(Window->findChild<QLabel*>(QStringLiteral("lblSum"))->text(), QStringLiteral("Запись: 0 из 40"))
        << "records counted, not group rows";
    // The selection of rows under a group gives their records.
    Grid->selectionModel()->select(Grid->model()->index(2, 0, Grid->model()->index(0, 0)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(Window->DataPage().SelectedRecords(), std::vector<int>({2}));
}

// Tests find the controls by their names; assistive tools read words a
// person would say: the window's title, a label's text, a list's caption.
TEST_F(TDataPageTest, ControlsCarryTheirNamesAndAreReadInWords)
{
    // For each control named here, the accessible name must be non-empty, must differ from the
    // object name, and must contain a Cyrillic letter.
    for (const char* name : {"DateGrid", "lbParamsData", "lblSum", "lblCountParams", "tbData", "DataViewFooter"}) {
        QWidget* widget = Window->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr) << name;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr) << name;
        const QString spoken = accessible->text(QAccessible::Name);
        EXPECT_FALSE(spoken.isEmpty()) << name;
        EXPECT_NE(spoken, QString::fromLatin1(name));
        EXPECT_TRUE(spoken.contains(QRegularExpression(QStringLiteral("[А-Яа-я]")))) << name << ": " << spoken.toStdString();
    }
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Window.get());
    ASSERT_NE(window, nullptr);
    // Qt's "[*]" placeholder for the window's modified mark is removed before the comparison.
    EXPECT_EQ(window->text(QAccessible::Name), Window->windowTitle().remove(QStringLiteral("[*]")));
}

// A data file loaded again keeps the rows sorted as the arrow shows.
TEST_F(TDataPageTest, TheSortArrowAndTheRowsAgreeAfterALoad)
{
    QHeaderView* header = Grid->header();
    const int length = Column(QStringLiteral("Длина детали"));
    // The grid is sorted by length before the file is loaded again.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(length) + 5, 5));
    ASSERT_EQ(Cell(0, QStringLiteral("Длина детали")), QStringLiteral("176"));
    const QString copy = Path(QStringLiteral("again.tav"));
    // A copy of the example data file is opened, so that opening it counts as a fresh load.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVKA_SOURCE_DIR "/examples/parts.tav"), copy));
    ASSERT_TRUE(Workspace().OpenDataFile(copy));
    QTest::qWait(10);
    // The column index is looked up again after the load. The sort indicator must sit on that
    // index, and row 0 must again hold 176.
    const int lengthNow = Column(QStringLiteral("Длина детали"));
    EXPECT_EQ(header->sortIndicatorSection(), lengthNow);
    EXPECT_EQ(Cell(0, QStringLiteral("Длина детали")), QStringLiteral("176")) << "sorted again";
}

// A data file of thousands of columns: each column gets the width its
// caption and values need (within bounds), and the header draws again
// afterwards.
TEST_F(TDataPageTest, AWideDataFileGetsItsColumnWidths)
{
    QByteArray header("\xEF\xBB\xBF");
    QByteArray record;
    // Even columns get a long caption and odd ones a short "A<n>", so 2998 is long and 2999 is
    // short. The single record holds "1" in each of the 3000 tab-separated fields.
    for (int c = 0; c < 3000; ++c) {
        header += (c % 2 ? "A" + QByteArray::number(c) : "Колонка с длинным названием " + QByteArray::number(c)) + '\t';
        record += "1\t";
    }
    const QString path = Path(QStringLiteral("wide.tav"));
    WriteTestFile(path, header + "\r\n" + record + "\r\n");
    ASSERT_TRUE(Workspace().OpenDataFile(path));
    QTest::qWait(10);
    // The header must draw again after the load.
    EXPECT_TRUE(Grid->header()->updatesEnabled());
    const int wide = Grid->columnWidth(Column(QStringLiteral("Колонка с длинным названием 2998")));
    const int narrow = Grid->columnWidth(Column(QStringLiteral("A2999")));
    EXPECT_GT(wide, narrow);
    EXPECT_GE(narrow, 40);
    EXPECT_LE(wide, 320);
    // Columns 2998 and 2999 sit next to each other, so the second starts where the first starts
    // plus its width.
    EXPECT_EQ(Grid->header()->sectionPosition(Column(QStringLiteral("A2999"))),
              Grid->header()->sectionPosition(Column(QStringLiteral("Колонка с длинным названием 2998"))) + wide)
        << "the columns stand one after the other";
}
