/*
 * Exercises the record operations of the table kept by TTableFixture: copying records to tab-ended
 * lines, pasting such lines back in, merging duplicate records into a copies count and deleting
 * chosen records. Records gives each record's data values joined by "|" and Copies gives each
 * record's copies value. Each test checks both the contents and the order of the records after the
 * operation.
 */
#include "table_fixture.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

TEST(CopyPaste, CopiesDataValuesEachFollowedByATab)
{
    TTableFixture f;
    f.AddColumns({"A", "B"});
    f.AddRecord({"a0", "b0"});
    f.AddRecord({"a1", ""});
    f.AddRecord({"a2", "b2"});
    // Lines come out in the order the indices are given, not in record order. An empty value still
    // gets its tab, so record 1 gives "a1" followed by two tabs.
    EXPECT_EQ(f.Table.CopyRecords({2, 0}), QStringList({"a2\tb2\t", "a0\tb0\t"}));
    EXPECT_EQ(f.Table.CopyRecords({1}), QStringList({"a1\t\t"}));
    EXPECT_TRUE(f.Table.CopyRecords({}).isEmpty());
}

TEST(CopyPaste, PastedBlockKeepsItsOrderBeforeTheFocusedRecord)
{
    TTableFixture f;
    f.AddColumns({"A", "B"});
    f.AddRecord({"x", "1"});
    f.AddRecord({"y", "2"});
    // Only record 1 gets a copies value. This shows that pasted records do not take it over, while
    // the original keeps it after being moved.
    f.Table.SetCellText(1, f.Table.Copies(), QStringLiteral("4"));
    const QStringList buffer = f.Table.CopyRecords({0, 1, 0});

    const std::vector<int> pasted = f.Table.PasteRecords(buffer, 1);
    // The three lines go in at rows 1 to 3. Record "y", which was at row 1, moves to row 4 and
    // still holds its copies value of 4.
    EXPECT_EQ(pasted, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f.Records(), QStringList({"x|1", "x|1", "y|2", "x|1", "y|2"}));
    EXPECT_EQ(f.Copies(), QStringList({"", "", "", "", "4"})) << "pasted records start without copies";

    // No focused record: the block goes to the end.
    f.Table.PasteRecords({QStringLiteral("z\t9\t")}, -1);
    EXPECT_EQ(f.Records().last(), QStringLiteral("z|9"));
}

TEST(CopyPaste, FieldsMatchDataParametersByPosition)
{
    TTableFixture f;
    f.AddColumns({"A", "B", "C"});
    struct Case { const char* Line; const char* Record; };
    const Case cases[] = {
        {"1\t2\t3\t", "1|2|3"},
        {"1\t2\t3\t4\t5\t", "1|2|3"},   // extra fields are dropped
        {"1\t", "1||"},                 // fewer fields leave the rest empty
        {"1\t2", "1||"},                // a field without its TAB is not taken
        {"", "||"},
        {"\t\tЯ\t", "||Я"},
    };
    for (const Case& c : cases) {
        const std::vector<int> pasted = f.Table.PasteRecords({QString::fromUtf8(c.Line)}, -1);
        ASSERT_EQ(pasted.size(), 1u);
        EXPECT_EQ(f.Records().at(pasted[0]), QString::fromUtf8(c.Record)) << c.Line;
    }
}

TEST(Duplicates, HighestRecordOfEachGroupSurvivesWithTheGroupSize)
{
    TTableFixture f;
    f.AddColumns({"Имя"});
    // "A" sits at records 0, 2 and 4, so its surviving record is the one at 4. That puts it after
    // B and C.
    for (const char* key : {"A", "B", "A", "C", "A"})
        f.AddRecord({QString::fromUtf8(key)});
    f.Table.RemoveDuplicates();
    EXPECT_EQ(f.Records(), QStringList({"B", "C", "A"}));
    EXPECT_EQ(f.Copies(), QStringList({"1", "1", "3"}));
}

TEST(Duplicates, LetterCaseDoesNotCountAndOldCopiesAreReplaced)
{
    TTableFixture f;
    f.AddColumns({"Материал", "Толщина"});
    f.AddRecord({"ДСП", "16"});
    f.AddRecord({"дсп", "16"});
    f.AddRecord({"Ёлка", "18"});
    f.AddRecord({"ЁЛКА", "18"});
    f.AddRecord({"Бук", "16"});
    f.Table.SetCellText(4, f.Table.Copies(), QStringLiteral("5"));
    f.Table.RemoveDuplicates();
    // Each pair keeps its later spelling, "дсп" and "ЁЛКА". The copies value of 5 set on "Бок"
    // becomes 1.
    EXPECT_EQ(f.Records(), QStringList({"дсп|16", "ЁЛКА|18", "Бук|16"}));
    EXPECT_EQ(f.Copies(), QStringList({"2", "2", "1"}));
}

TEST(Duplicates, ValuesAreComparedFieldByField)
{
    // Joined without a separator, "12"+"3" and "1"+"23" would look equal;
    // they are different parts and both stay.
    TTableFixture f;
    f.AddColumns({"Длина", "Ширина"});
    f.AddRecord({"12", "3"});
    f.AddRecord({"1", "23"});
    f.AddRecord({"", "123"});
    f.Table.RemoveDuplicates();
    EXPECT_EQ(f.Table.RecordCount(), 3);
    EXPECT_EQ(f.Copies(), QStringList({"1", "1", "1"}));
}

TEST(Duplicates, WithoutDataParametersEveryRecordIsTheSame)
{
    TTableFixture f;
    f.Table.AppendRecords(4);
    f.Table.RemoveDuplicates();
    EXPECT_EQ(f.Copies(), QStringList({"4"}));
}

TEST(DeleteRecords, ContiguousAndScatteredSelections)
{
    TTableFixture f;
    f.AddColumns({"N"});
    for (int i = 0; i < 60; ++i)
        f.AddRecord({QString::number(i)});
    // Many scattered records take the one-pass path.
    std::vector<int> odd;
    for (int i = 1; i < 60; i += 2)
        odd.push_back(i);
    odd.push_back(1000); // not a record: ignored
    // Of the 60 records, the 30 odd ones go, leaving the even values 0 to 58.
    f.Table.DeleteRecords(odd);
    ASSERT_EQ(f.Table.RecordCount(), 30);
    EXPECT_EQ(f.Records().mid(0, 3), QStringList({"0", "2", "4"}));

    // Positions now refer to the remaining records: 0 to 2 hold 0, 2 and 4, and 29 holds 58. So 6
    // becomes the first value and 56 the last.
    f.Table.DeleteRecords({0, 1, 2, 29});
    EXPECT_EQ(f.Table.RecordCount(), 26);
    EXPECT_EQ(f.Records().front(), QStringLiteral("6"));
    EXPECT_EQ(f.Records().back(), QStringLiteral("56"));
    EXPECT_EQ(f.Table.View().rowCount(), 26);
}
