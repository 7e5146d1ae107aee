/*
 * Tests the data table model. It covers the four fixed columns, data and constant columns added
 * through the parameter list, column re-sorting and display rules. It also covers the sorted and
 * filtered view with its row numbers, footer texts, action availability, copy-count parsing, a
 * copies source column and the modified flag. Each test builds a TTableFixture whose table and
 * parameter list are linked, so columns appear as parameters and as panel names. Record indexes
 * stay fixed while view rows move with sorting and filtering, and the tests check both sides of
 * that mapping.
 */
#include "table_fixture.h"

#include "domain/common/system_locale.h"
#include "domain/params/constant_param.h"
#include "domain/params/fixed_param.h"
#include "domain/table/table_status.h"

#include <QDate>

#include "support/qt_print.h"

#include <gtest/gtest.h>

TEST(DataTableColumns, FixedColumnsAsTabled)
{
    TTableFixture f;
    // These are the expected settings per fixed column in table order: print date, copies, the
    // unnamed error column and the line number.
    struct Expected { const char* Caption; TColumnValueType Type; int Width; bool Editing, Visible, Customizable, Stored; };
    const Expected expected[] = {
        {"Дата печати", cvtString, 60, false, true, false, false},
        {"Копий", cvtInteger, 30, true, true, false, true},
        {"", cvtString, 30, true, false, false, true},
        {"№", cvtInteger, 30, true, true, false, false},
    };
    ASSERT_EQ(f.Table.ColumnCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const TDataColumn* c = f.Table.Column(i);
        const Expected& e = expected[i];
        EXPECT_EQ(c->Caption, QString::fromUtf8(e.Caption));
        EXPECT_EQ(c->Tag, ctFixed);
        EXPECT_EQ(c->ValueType, e.Type) << i;
        EXPECT_EQ(c->Width, e.Width) << i;
        EXPECT_EQ(c->Editing, e.Editing) << i;
        EXPECT_EQ(c->Visible, e.Visible) << i;
        EXPECT_EQ(c->Customizable, e.Customizable) << i;
        // Only the copies and error columns store cells; the date and number are produced when
        // shown.
        EXPECT_EQ(c->IsStored(), e.Stored) << i;
    }
    EXPECT_EQ(f.Table.Copies(), f.Table.Column(1));
    EXPECT_EQ(f.Table.ErrorColumn(), f.Table.Column(2));
    EXPECT_EQ(f.Table.LineNumberColumn(), f.Table.Column(3));
    // Only the print-date and line-number columns have panel entries, both numbered -4.
    EXPECT_EQ(f.PanelNames(), QStringList({"Дата печати:-4", "№:-4"}));
    ASSERT_EQ(f.Params.FixedList().size(), 1u);
    // The one fixed parameter is the line number, even though the date also has a panel entry.
    EXPECT_EQ(static_cast<TFixedParam*>(f.Params.FixedList()[0])->ValueType(), fvtDataLineNumber);
}

TEST(DataTableColumns, AddParamMakesDataColumnsAndTavCopiesReadsTheCopies)
{
    TTableFixture f;
    f.AddColumns({"Длина", "Материал"});
    // The exact name TAVCopies binds to the existing copies column instead of creating a new one.
    TDataParam* copies = f.Table.AddParam(QStringLiteral("TAVCopies"));
    TDataParam* lowerCase = f.Table.AddParam(QStringLiteral("tavcopies"));

    EXPECT_EQ(copies->Column(), f.Table.Copies());
    EXPECT_NE(lowerCase->Column(), f.Table.Copies()) << "the name is compared case-sensitively";
    // The new data columns and the lowercase name join the panel with 0, after the fixed entries.
    EXPECT_EQ(f.PanelNames(), QStringList({"Дата печати:-4", "№:-4", "Длина:0", "Материал:0", "tavcopies:0"}));

    const TDataColumn* length = f.DataColumn(0);
    EXPECT_EQ(length->Tag, ctData);
    EXPECT_EQ(length->ValueType, cvtString);
    EXPECT_TRUE(length->Customizable);
    EXPECT_TRUE(length->Editing);
    EXPECT_EQ(length->Width, kDefaultColumnWidth);

    const int record = f.AddRecord({"600", "ДСП"});
    f.Table.SetCellText(record, f.Table.Copies(), QStringLiteral("3"));
    // A parameter bound to the copies column reads that column's cell text for the given record.
    EXPECT_EQ(copies->GetValues(record), QStringLiteral("3"));
}

TEST(DataTableColumns, ReSortColumnsPutsComputedKindsBehindTheData)
{
    TTableFixture f;
    f.Params.SetConstantParamAsText(QStringLiteral("K1=a\r\nK2=b\r\n"));
    // Constants are parsed into the parameter list first, then the table makes one column per
    // constant.
    f.Table.RefreshConstatntParamList(f.Params.GetConstantParamAsText(), false);
    f.AddColumns({"D1", "D2"});
    // A hidden constant column stays where it is.
    f.Table.SetColumnVisible(f.Table.FindColumnByName(QStringLiteral("K2")), false);
    // Visible constant and fixed columns move behind the data in that order, while the hidden
    // error column and the hidden K2 keep their places at the front.
    f.Table.ReSortColumns();
    EXPECT_EQ(f.Captions(), QStringList({"", "K2", "D1", "D2", "K1", "Дата печати", "Копий", "№"}));
}

// A data file of many columns: the columns that go behind the data move,
// the data columns stay, so the grid hears of a few moves, not thousands.
TEST(DataTableColumns, ReSortColumnsMovesOnlyTheColumnsThatGoBehind)
{
    TTableFixture f;
    f.Table.RefreshConstatntParamList(QStringLiteral("K1=a\r\n"), false);
    QStringList names;
    for (int i = 0; i < 2000; ++i)
        names.append(QStringLiteral("D%1").arg(i));
    f.AddColumns(names);
    int moves = 0;
    // Counting columnsMoved signals tells a few moves apart from a column-by-column rebuild of
    // 2000 columns.
    QObject::connect(&f.Table, &QAbstractItemModel::columnsMoved, [&moves] { ++moves; });

    f.Table.ReSortColumns();
    QStringList expected = QStringList({""}) + names + QStringList({"K1", "Дата печати", "Копий", "№"});
    EXPECT_EQ(f.Captions(), expected);
    EXPECT_LE(moves, 4) << "the constant and the three visible fixed columns";

    moves = 0;
    // A second sort finds nothing out of place and emits no move.
    f.Table.ReSortColumns();
    EXPECT_EQ(f.Captions(), expected);
    EXPECT_EQ(moves, 0) << "in order already";

    // A column that comes after the sort goes behind the data by itself.
    f.AddColumns({"D-late"});
    f.Table.SetColumnVisible(f.Table.FindColumnByName(QStringLiteral("K1")), false);
    moves = 0;
    f.Table.ReSortColumns();
    // D-late ends up between K1 and the fixed columns. The now-hidden K1 stays put, and at most
    // one move is made for each of the three visible fixed columns.
    expected = QStringList({""}) + names + QStringList({"K1", "D-late", "Дата печати", "Копий", "№"});
    EXPECT_EQ(f.Captions(), expected) << "a hidden constant stays where it is";
    EXPECT_LE(moves, 3);
}

TEST(DataTableColumns, ClearDataKeepsComputedColumnsAndPanelEntries)
{
    TTableFixture f;
    f.Table.RefreshConstatntParamList(QStringLiteral("Кромка=ПВХ\r\n"), true);
    f.AddColumns({"Длина", "Материал"});
    f.AddRecord({"1", "a"});
    // ClearData drops the records, the data columns and their parameters, but keeps the computed
    // columns.
    f.Table.ClearData();

    EXPECT_EQ(f.Table.RecordCount(), 0);
    EXPECT_TRUE(f.Params.DataList().empty());
    // Registered with true, the constant has a panel entry numbered -2, and it survives the clear.
    EXPECT_EQ(f.PanelNames(), QStringList({"Дата печати:-4", "№:-4", "Кромка:-2"}));
    EXPECT_EQ(f.Table.FindColumnByName(QStringLiteral("Длина")), nullptr);
    EXPECT_NE(f.Table.FindColumnByName(QStringLiteral("Кромка")), nullptr);
}

TEST(DataTableColumns, FindColumnByNameIsExactAndShowHideAll)
{
    TTableFixture f;
    f.AddColumns({"Abc"});
    EXPECT_NE(f.Table.FindColumnByName(QStringLiteral("Abc")), nullptr);
    EXPECT_EQ(f.Table.FindColumnByName(QStringLiteral("abc")), nullptr);

    // ShowAllColumns makes even the error column visible, though it starts hidden.
    f.Table.ShowAllColumns();
    EXPECT_TRUE(f.Table.ErrorColumn()->Visible);
    f.Table.HideAllColumns();
    for (int i = 0; i < f.Table.ColumnCount(); ++i)
        EXPECT_FALSE(f.Table.Column(i)->Visible);
}

TEST(DataTableDisplay, ComputedColumnsFollowTheDisplayRules)
{
    TTableFixture f;
    f.Table.RefreshConstatntParamList(QStringLiteral("Кромка=ПВХ\r\n"), false);
    f.AddColumns({"Длина"});
    f.AddRecord({"10"});
    f.AddRecord({"20"});
    // These columns are created directly, with no parameter behind them, and with the display
    // handler flag set.
    TDataColumn* stale = f.Table.CreateColumn(QStringLiteral("Расчёт"), ctCalculate, false);
    stale->HasDisplayHandler = true;
    TDataColumn* gone = f.Table.CreateColumn(QStringLiteral("Пропал"), ctConstant, false);
    gone->HasDisplayHandler = true;

    auto text = [&](const char* caption, int record) {
        return f.Table.DisplayText(record, f.Table.FindColumnByName(QString::fromUtf8(caption)));
    };
    EXPECT_EQ(text("Кромка", 1), QStringLiteral("ПВХ"));
    // № shows the 1-based row, so record 1 gives 2.
    EXPECT_EQ(text("№", 1), QStringLiteral("2"));
    EXPECT_EQ(text("Дата печати", 0), TSystemLocale::ShortDate(QDate::currentDate()));
    // The calculated column shows Err, and the constant column with no matching constant shows
    // nothing.
    EXPECT_EQ(text("Расчёт", 0), QStringLiteral("Err"));
    EXPECT_EQ(text("Пропал", 0), QString());
    EXPECT_EQ(text("Длина", 1), QStringLiteral("20"));

    // While controls are updating, the computed columns show empty text.
    f.Table.SetUpdatingControls(true);
    EXPECT_EQ(text("Кромка", 1), QString());
    EXPECT_EQ(text("№", 1), QString());
    EXPECT_EQ(text("Длина", 1), QStringLiteral("20")) << "stored columns always show";
}

TEST(DataTableView, SortingRenumbersRowsButKeepsRecordIndexes)
{
    TTableFixture f;
    f.AddColumns({"Материал", "Кол"});
    f.AddRecord({"ЛДСП", "10"}); // 0
    f.AddRecord({"Бук", "9"});   // 1
    f.AddRecord({"ДСП", "100"}); // 2
    f.AddRecord({"бук", "2"});   // 3
    TParamTag* number = f.Params.ParamByName(QStringLiteral("№"));

    // Sorting goes through the view, and the record indexes used by parameters do not change.
    f.Table.View().sort(f.Table.IndexOfColumn(f.DataColumn(0)), Qt::AscendingOrder);
    // Collation ignores case; equal texts keep storage order.
    EXPECT_EQ(number->GetValues(1), QStringLiteral("1"));
    EXPECT_EQ(number->GetValues(3), QStringLiteral("2"));
    EXPECT_EQ(number->GetValues(2), QStringLiteral("3"));
    EXPECT_EQ(number->GetValues(0), QStringLiteral("4"));
    EXPECT_EQ(f.Table.RecordAtRow(0), 1);
    // Storage is untouched: record 0 still holds ЛДСП.
    EXPECT_EQ(f.Params.DataList()[0]->GetValues(0), QStringLiteral("ЛДСП"));

    // The copies column is an integer column: 2 < 9 < 10 < 100.
    for (int r = 0; r < 4; ++r)
        f.Table.SetCellText(r, f.Table.Copies(), f.Params.DataList()[1]->GetValues(r));
    // Copies take the Кол values 10, 9, 100, 2 for records 0 to 3, so the integer sort gives rows
    // for records 3, 1, 0, 2.
    f.Table.View().sort(f.Table.IndexOfColumn(f.Table.Copies()), Qt::AscendingOrder);
    EXPECT_EQ(f.Table.RecordAtRow(0), 3);
    EXPECT_EQ(f.Table.RecordAtRow(1), 1);
    EXPECT_EQ(f.Table.RecordAtRow(2), 0);
    EXPECT_EQ(f.Table.RecordAtRow(3), 2);

    // A record added under a sorted view takes its sorted place.
    f.AddRecord({"Ясень", "5"});
    // With 5 copies, the new record 4 sorts between 2 and 9, so its row number is 2.
    f.Table.SetCellText(4, f.Table.Copies(), QStringLiteral("5"));
    EXPECT_EQ(number->GetValues(4), QStringLiteral("2"));
}

TEST(DataTableView, FilteredRecordsHaveNoRowNumber)
{
    TTableFixture f;
    f.AddColumns({"Цвет"});
    f.AddRecord({"Венге"});
    f.AddRecord({"Белый"});
    f.AddRecord({"Венге"});
    // The filter keeps records 0 and 2; a hidden record gets no row number, and the shown ones are
    // numbered among themselves.
    f.Table.View().SetRecordFilter([&](int record) {
        return f.Params.DataList()[0]->GetValues(record) == QStringLiteral("Венге");
    });
    TParamTag* number = f.Params.ParamByName(QStringLiteral("№"));
    EXPECT_EQ(number->GetValues(1), QString());
    EXPECT_EQ(number->GetValues(2), QStringLiteral("2"));
    EXPECT_EQ(f.Table.ShownRowCount(), 2);
    EXPECT_EQ(f.Params.GetDataRowCount(), 3) << "all records, whatever the filter shows";
}

TEST(TableStatus, FooterTexts)
{
    TTableFixture f;
    // With no records, the position reads 0 of 0.
    EXPECT_EQ(RefreshFooter(f.Table, -1).Sum, QStringLiteral("Запись: 0 из 0"));
    EXPECT_EQ(RefreshFooter(f.Table, -1).CountParams, QStringLiteral("Всего параметров:2"));

    f.AddColumns({"A"});
    f.AddRecord({"x"});
    f.AddRecord({"y"});
    f.AddRecord({"z"});
    // The row index 1 shows as 2, out of three records.
    EXPECT_EQ(RefreshFooter(f.Table, 1).Sum, QStringLiteral("Запись: 2 из 3"));

    // Grouped by the error column: two groups, still three records.
    f.Table.SetCellText(0, f.Table.ErrorColumn(), QStringLiteral("ошибка"));
    f.Table.SetGroupedByError(true);
    // Row 0 shows as 1, and the total stays at three records despite the two groups.
    EXPECT_EQ(RefreshFooter(f.Table, 0).Sum, QStringLiteral("Запись: 1 из 3"));

    f.Table.View().SetRecordFilter([](int record) { return record != 0; });
    // The footer prints the given position plus one and the count of shown rows, so position 2
    // with two shown rows reads 3 of 2.
    EXPECT_EQ(FilterChangedFooter(f.Table, 2), QStringLiteral("Запись: 3 из 2"));
}

TEST(TableStatus, ActionAvailability)
{
    // The input is a record count, a text and an optional number; with no records, a blank text
    // and no number, only NewRecord is on.
    const TTableActionState empty = GetTableActionState({0, QStringLiteral(" \r\n\t"), std::nullopt});
    EXPECT_TRUE(empty.NewRecord);
    EXPECT_FALSE(empty.SaveToFile || empty.DeleteRecord || empty.CopyRecord || empty.DeleteDuplicate ||
                 empty.ShowErrorData || empty.EditData || empty.PasteRecord || empty.DeleteParam);

    // Five records, some text and number 0 turn every listed action on, renaming included.
    const TTableActionState full = GetTableActionState({5, QStringLiteral("a\t"), 0});
    EXPECT_TRUE(full.SaveToFile && full.DeleteRecord && full.CopyRecord && full.DeleteDuplicate &&
                full.ShowErrorData && full.EditData && full.PasteRecord && full.DeleteParam && full.RenameParam);

    // Each of the numbers -2 to -5 turns renaming off, even with one record.
    for (int tag : {-2, -3, -4, -5})
        EXPECT_FALSE(GetTableActionState({1, QString(), tag}).RenameParam) << tag;
}

TEST(DataTableCopies, ACountIsAWholeNumberFromZero)
{
    struct TCase
    {
        const char* Text;
        bool Valid;
        int Copies;
    };
    // Empty text means one copy. A comma or dot is accepted only before zeros or at the end.
    // Negatives, exponents, units, a leading separator, values past int and non-ASCII digits all
    // fail.
    const TCase cases[] = {
        {"73", true, 73},     {" 5 ", true, 5},      {"", true, 1},        {"0", true, 0},     {"+4", true, 4},
        {"73,00", true, 73},  {"73.0", true, 73},    {"12.", true, 12},    {"2,5", false, 0},  {"x", false, 0},
        {"-3", false, 0},     {"1e3", false, 0},     {"7 шт", false, 0},   {",5", false, 0},   {"9999999999", false, 0},
        {"٣", false, 0},
    };
    for (const TCase& c : cases) {
        // The value starts at -1, so a valid parse must visibly write its result; for failed
        // parses, what is left behind is not checked.
        int copies = -1;
        EXPECT_EQ(TDataTable::ParseCopies(QString::fromUtf8(c.Text), copies), c.Valid) << c.Text;
        if (c.Valid) {
            EXPECT_EQ(copies, c.Copies) << c.Text;
        }
    }
}

TEST(DataTableCopies, ADataColumnGivesTheCopiesAndTheCopiesColumnShowsThem)
{
    TTableFixture f;
    f.AddColumns({"Деталь", "Кол-во"});
    const int record = f.AddRecord({"Бок", "4"});
    // Without a source, the copies column holds its own typed value.
    f.Table.SetCellText(record, f.Table.Copies(), QStringLiteral("2"));
    const int copiesAt = f.Table.IndexOfColumn(f.Table.Copies());
    int copies = 0;
    ASSERT_TRUE(f.Table.RecordCopies(record, copies));
    EXPECT_EQ(copies, 2) << "the copies column's own cells without a source";

    f.Table.SetEditMode(true);
    // In edit mode the copies cell is editable while it has no source.
    EXPECT_TRUE(f.Table.flags(f.Table.index(record, copiesAt)) & Qt::ItemIsEditable);
    // With a data column as the source, the count and the shown copies text both come from that
    // column.
    f.Table.SetCopiesSource(f.DataColumn(1));
    ASSERT_TRUE(f.Table.RecordCopies(record, copies));
    EXPECT_EQ(copies, 4);
    EXPECT_EQ(f.Table.index(record, copiesAt).data().toString(), QStringLiteral("4"));
    EXPECT_FALSE(f.Table.flags(f.Table.index(record, copiesAt)) & Qt::ItemIsEditable) << "typed in the source instead";

    f.Table.SetCellText(record, f.DataColumn(1), QStringLiteral("2,5"));
    // 2,5 is not a whole count, so RecordCopies fails while CopiesText still shows the source text
    // as typed.
    EXPECT_FALSE(f.Table.RecordCopies(record, copies));
    EXPECT_EQ(f.Table.CopiesText(record), QStringLiteral("2,5"));

    // The source goes with its column.
    f.Table.DeleteColumn(f.DataColumn(1));
    // Deleting the source column clears the source, and counting falls back to the copies column's
    // own value of 2.
    EXPECT_EQ(f.Table.CopiesSource(), nullptr);
    ASSERT_TRUE(f.Table.RecordCopies(record, copies));
    EXPECT_EQ(copies, 2);
}

TEST(DataTableEdits, ThePersonsEditsMarkTheTableUntilItIsEmptied)
{
    TTableFixture f;
    f.AddColumns({"Деталь"});
    f.AddRecord({"Бок"});
    EXPECT_FALSE(f.Table.Modified()) << "a load's writes are no edits";
    f.Table.SetEditMode(true);
    // setData in edit mode counts as a person's edit and sets Modified.
    EXPECT_TRUE(f.Table.setData(f.Table.index(0, f.Table.IndexOfColumn(f.DataColumn(0))), QStringLiteral("Полка")));
    EXPECT_TRUE(f.Table.Modified());
    f.Table.ClearData();
    // ClearData resets the flag along with the data.
    EXPECT_FALSE(f.Table.Modified());
}
