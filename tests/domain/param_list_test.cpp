/*
 * Tests the parameter list and its parameters: name lookup and the name index behind it, the typed
 * sublists kept beside the main list, how data and line-number parameters read a column,
 * transliteration, and the text form of constant parameters. TFakeColumn supplies cell texts and a
 * view order through the TParamColumn interface, and the data and fixed parameters read it. The
 * two Names helpers turn a sublist or the whole list into one QStringList, so order and content
 * can be checked in a single comparison.
 */
#include "domain/params/constant_param.h"
#include "domain/params/data_param.h"
#include "domain/params/fixed_param.h"
#include "domain/params/param_column.h"
#include "domain/params/param_list.h"
#include "domain/params/transliteration.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A column of plain texts whose view shows the records in a given order.
struct TFakeColumn : TParamColumn
{
    // Record texts indexed by record number; the vector's size is the record count.
    std::vector<QString> Cells;
    // An empty Shown means every record is hidden from the view.
    std::vector<int> Shown; // record indexes in view order

    // A record outside 0..size-1 gives an empty QString, which the tests rely on for -1 and for
    // indexes past the end.
    QString RecordText(int record) const override
    {
        return record >= 0 && record < static_cast<int>(Cells.size()) ? Cells[static_cast<size_t>(record)] : QString();
    }
    int RecordCount() const override { return static_cast<int>(Cells.size()); }
    // The position is the record's index within Shown, found by a linear scan. With Shown {2, 0},
    // record 2 gives 0, record 0 gives 1, and record 1 gives -1 because the view does not show it.
    int RowPosition(int record) const override
    {
        for (size_t i = 0; i < Shown.size(); ++i)
            if (Shown[i] == record)
                return static_cast<int>(i);
        return -1;
    }
};

// Collects names in the vector's order, so the sublists can be compared with an expected list.
QStringList Names(const std::vector<TParamTag*>& params)
{
    QStringList names;
    for (const TParamTag* p : params)
        names.append(p->Name());
    return names;
}

// Walks Item(0) to Item(Count()-1), so the result follows the main list's order.
QStringList Names(const TParamList& list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names.append(list.Item(i)->Name());
    return names;
}

} // namespace

TEST(ParamLookup, AsciiLettersIgnoreCaseEverythingElseExact)
{
    TParamList list;
    list.Add<TConstantParam>(QStringLiteral("ABC"), QStringLiteral("1"));
    list.Add<TConstantParam>(QStringLiteral("Материал"), QStringLiteral("2"));
    list.Add<TConstantParam>(QStringLiteral("Длина X"), QStringLiteral("3"));

    // A null Expected means no parameter may be found. Only ASCII letters fold: "материал" misses
    // "Материал", yet "Длина x" finds "Длина X" because only the Latin X differs in case. Spaces
    // are not trimmed, and an empty query or a prefix never matches.
    struct Case { const char* Query; const char* Expected; };
    const Case cases[] = {
        {"abc", "ABC"}, {"aBc", "ABC"}, {"ABC", "ABC"},
        {" ABC", nullptr}, {"ABC ", nullptr}, {"материал", nullptr},
        {"Материал", "Материал"}, {"длина x", nullptr}, {"Длина x", "Длина X"},
        {"", nullptr}, {"AB", nullptr},
    };
    for (const Case& c : cases) {
        const TParamTag* found = list.ParamByName(QString::fromUtf8(c.Query));
        if (c.Expected) {
            ASSERT_NE(found, nullptr) << c.Query;
            EXPECT_EQ(found->Name(), QString::fromUtf8(c.Expected)) << c.Query;
        } else {
            EXPECT_EQ(found, nullptr) << c.Query;
        }
        // ParamByNameExists must agree with ParamByName for every query.
        EXPECT_EQ(list.ParamByNameExists(QString::fromUtf8(c.Query)), c.Expected != nullptr);
    }
}

TEST(ParamLookup, FirstOfEqualNamesWinsAndDeleteByNameTakesOnlyIt)
{
    TParamList list;
    // "X" and "x" are one name under ASCII folding, so the lookup returns the earlier parameter.
    list.Add<TConstantParam>(QStringLiteral("X"), QStringLiteral("first"));
    list.Add<TConstantParam>(QStringLiteral("x"), QStringLiteral("second"));
    EXPECT_EQ(list.ParamByName(QStringLiteral("X"))->GetValue(), QStringLiteral("first"));

    // Deleting by name removes only the first match, so "x" is found next, and ConstantList
    // shrinks along with the main list.
    list.DeleteParamByName(QStringLiteral("X"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ParamByName(QStringLiteral("X"))->GetValue(), QStringLiteral("second"));
    EXPECT_EQ(list.ConstantList().size(), 1u);

    // Deleting an unknown name leaves the list unchanged.
    list.DeleteParamByName(QStringLiteral("nothing"));
    EXPECT_EQ(list.Count(), 1);
}

// Lookups go through an index of the names: renaming, removing and clearing
// find what a walk through the list in order would find.
TEST(ParamLookup, RenamedAndRemovedParametersAreFoundAsTheListHasThem)
{
    TParamList list;
    TParamTag* a = list.Add<TConstantParam>(QStringLiteral("A"), QStringLiteral("1"));
    TParamTag* b = list.Add<TConstantParam>(QStringLiteral("B"), QStringLiteral("2"));
    TParamTag* c = list.Add<TConstantParam>(QStringLiteral("b"), QStringLiteral("3"));
    // Returns "-" when nothing is found, so the expected strings can show absence.
    auto value = [&list](const char* name) {
        const TParamTag* found = list.ParamByName(QString::fromLatin1(name));
        return found ? found->GetValue() : QStringLiteral("-");
    };
    // Each step makes one change, then checks space-separated name=value lookups. After b is
    // renamed "C", "B" finds c, whose name is "b", with value 3. After a is renamed "c", "C" finds
    // a (1), because a comes before b in the list.
    struct Step { std::function<void()> Change; const char* Lookups; };
    const Step steps[] = {
        {[] {}, "A=1 B=2 b=2 C=-"},
        {[&] { b->SetName(QStringLiteral("C")); }, "A=1 B=3 C=2"},  // the next "b" is found now
        {[&] { a->SetName(QStringLiteral("c")); }, "A=- C=1 B=3"},  // the earlier one of two names
        {[&] { a->SetName(QStringLiteral("A")); }, "A=1 C=2"},
        {[&] { c->SetName(QStringLiteral("a")); }, "A=1 B=- C=2"},  // a later one stays behind
        {[&] { list.DeleteParam(a); }, "A=3 C=2"},
        {[&] { list.ClearStorageParams(); }, "A=- C=-"},
    };
    for (const Step& step : steps) {
        step.Change();
        // Each lookup splits on '='; parts[0] is the queried name and parts[1] the expected value.
        for (const QString& lookup : QString::fromLatin1(step.Lookups).split(u' ')) {
            const QStringList parts = lookup.split(u'=');
            EXPECT_EQ(value(parts[0].toLatin1().constData()), parts[1]) << step.Lookups << ": " << lookup.toStdString();
        }
    }

    // A parameter being read before it joins a list is found once it has.
    auto loose = std::make_unique<TConstantParam>(QStringLiteral("Z"), QStringLiteral("9"));
    // The parameter knows its owner but is not in the list yet. Its rename must not enter the
    // list's index, so "Y" is not found until AddParam. After that, "y" finds it under the new
    // name.
    loose->SetOwner(&list);
    loose->SetName(QStringLiteral("Y"));
    EXPECT_EQ(list.ParamByName(QStringLiteral("Y")), nullptr);
    list.AddParam(std::move(loose));
    EXPECT_EQ(value("y"), QStringLiteral("9"));
}

TEST(ParamList, TypedListsFollowTheMainListAndClearingKeepsTheRest)
{
    TFakeColumn column;
    TParamList list;
    list.Add<TFixedParam>(QStringLiteral("№"), &column, fvtDataLineNumber);
    list.Add<TDataParam>(QStringLiteral("D1"), &column);
    list.Add<TConstantParam>(QStringLiteral("C1"), QString());
    list.Add<TDataParam>(QStringLiteral("D2"), &column);
    list.Add<TConstantParam>(QStringLiteral("C2"), QString());

    EXPECT_EQ(Names(list.DataList()), QStringList({"D1", "D2"}));
    EXPECT_EQ(Names(list.ConstantList()), QStringList({"C1", "C2"}));
    EXPECT_EQ(Names(list.FixedList()), QStringList({"№"}));
    // Adding sets every parameter's owner to the list.
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.Item(i)->Owner(), &list);

    // Only the constants go, and the fixed and data parameters keep their order.
    list.ClearStorageParams();
    EXPECT_EQ(Names(list), QStringList({"№", "D1", "D2"}));
    EXPECT_TRUE(list.ConstantList().empty());

    // Removes the data parameters from both the main list and DataList, leaving the fixed one.
    list.ClearDataList();
    EXPECT_EQ(Names(list), QStringList({"№"}));
    EXPECT_TRUE(list.DataList().empty());

    list.ClearFixedList();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ParamList, DataRowCountComesFromTheFirstDataParameter)
{
    TFakeColumn column;
    column.Cells = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    TParamList list;
    list.Add<TFixedParam>(QStringLiteral("№"), &column, fvtDataLineNumber);
    EXPECT_EQ(list.GetDataRowCount(), 0) << "no data parameter, even though the table has rows";
    list.Add<TDataParam>(QStringLiteral("D"), &column);
    // The count of 3 is the record count of D's column.
    EXPECT_EQ(list.GetDataRowCount(), 3);
}

TEST(ParamValues, DataParameterReadsItsColumnAndGivesEmptyTextOutside)
{
    TFakeColumn column;
    column.Cells = {QStringLiteral("Щит"), QString(), QStringLiteral("42")};
    TParamList list;
    auto* data = list.Add<TDataParam>(QStringLiteral("D"), &column);

    // GetValues reads a record by its index, whatever the current index is.
    EXPECT_EQ(data->GetValues(0), QStringLiteral("Щит"));
    EXPECT_EQ(data->GetValues(2), QStringLiteral("42"));
    // SetCurrentIndex picks the record that GetValue and GetValueTranslate read; record 0's text
    // comes back transliterated.
    list.SetCurrentIndex(0);
    EXPECT_EQ(data->GetValueTranslate(), QStringLiteral("SCHit"));
    // An empty cell gives empty text for both the raw and the transliterated value.
    list.SetCurrentIndex(1);
    EXPECT_EQ(data->GetValue(), QString());
    EXPECT_EQ(data->GetValueTranslate(), QString());
    // -1, the first index past the end and a far index all give empty text, read both directly and
    // through the current index.
    for (int outside : {-1, 3, 1000000}) {
        EXPECT_EQ(data->GetValues(outside), QString());
        list.SetCurrentIndex(outside);
        EXPECT_EQ(data->GetValue(), QString());
    }
}

TEST(ParamValues, LineNumberFollowsTheViewAndIsEmptyForHiddenRecords)
{
    TFakeColumn column;
    column.Cells = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    column.Shown = {2, 0}; // record 1 filtered out, order reversed
    TParamList list;
    auto* number = list.Add<TFixedParam>(QStringLiteral("№"), &column, fvtDataLineNumber);
    // The value is the 1-based position in the view: record 2 is shown first and gives "1", and
    // record 0 gives "2". The hidden record 1 and the nonexistent record 7 give empty text.
    EXPECT_EQ(number->GetValues(2), QStringLiteral("1"));
    EXPECT_EQ(number->GetValues(0), QStringLiteral("2"));
    EXPECT_EQ(number->GetValues(1), QString());
    EXPECT_EQ(number->GetValues(7), QString());

    // fvtNone has no value for any record.
    auto* none = list.Add<TFixedParam>(QStringLiteral("none"), &column, fvtNone);
    EXPECT_EQ(none->GetValues(0), QString());
    auto* date = list.Add<TFixedParam>(QStringLiteral("date"), &column, fvtCurrentDate);
    // The current date changes from day to day, so the test only checks that it is not empty.
    EXPECT_FALSE(date->GetValue().isEmpty());
}

TEST(Transliteration, FollowsTheBarcodeTable)
{
    struct Case { const char* In; const char* Out; };
    // Some letters become several Latin letters, and the hard and soft signs are dropped. Latin
    // letters, digits and punctuation pass unchanged, and so do Cyrillic letters outside the table
    // and ü.
    const Case cases[] = {
        {"Щука", "SCHuka"},
        {"объём 16", "objom 16"},
        {"Жёлтый", "Gjoltij"},
        {"ABC-12", "ABC-12"},
        {"ЪЬъь", ""},
        {"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЫЪЭЮЯ", "ABVGDEJOGZIJKLMNOPRSTUFHCCHSHSCHIEJUJA"},
        {"абвгдеёжзийклмнопрстуфхцчшщьыъэюя", "abvgdejogzijklmnoprstufhcchshschiejuja"},
        {"ҐЄІЇ ü", "ҐЄІЇ ü"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateWord(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
}

TEST(ConstantText, RoundTripsAndSkipsNamesAlreadyUsed)
{
    TFakeColumn column;
    TParamList list;
    // A data parameter already named "Длина" makes the line "Длина=5" be skipped.
    list.Add<TDataParam>(QStringLiteral("Длина"), &column);
    // Lines end in CRLF, LF or a lone CR. Only the first '=' splits a line, so "600=мм" stays
    // whole. A line without '=' gives a constant with an empty name, spaces around names and
    // values are kept, and the trailing CRLF adds no item.
    list.SetConstantParamAsText(QStringLiteral(
        "Кромка=ПВХ 2мм\r\nШирина=600=мм\nДлина=5\rбез знака\r\n ПРОБЕЛ = x \r\n"));

    EXPECT_EQ(Names(list.ConstantList()), QStringList({"Кромка", "Ширина", "", " ПРОБЕЛ "}));
    EXPECT_EQ(list.ParamByName(QStringLiteral("Ширина"))->GetValue(), QStringLiteral("600=мм"));
    EXPECT_EQ(list.ParamByName(QStringLiteral(" ПРОБЕЛ "))->GetValue(), QStringLiteral(" x "));
    // Every line, the last included, is written back with CRLF, and the nameless constant becomes
    // a bare "=".
    EXPECT_EQ(list.GetConstantParamAsText(),
              QStringLiteral("Кромка=ПВХ 2мм\r\nШирина=600=мм\r\n=\r\n ПРОБЕЛ = x \r\n"));
}
