/*
 * Tests for calculated parameters. These parameters parse a condition string into terms and then
 * return their true or false value. TCalcFixture holds one parameter list seeded with constants.
 * Each call to Calc adds another calculated parameter to that list and links its terms to it. Set
 * rewrites a constant, so the next evaluation sees the new value. The tests cover how terms are
 * parsed, how numbers are read, how text and numbers compare, how terms join, how links follow a
 * data table, and how a reference cycle is handled.
 */
#include "table_fixture.h"

#include "domain/common/system_locale.h"
#include "domain/files/program_paths.h"
#include "domain/params/calc_param.h"
#include "domain/params/complex_param.h"
#include "domain/params/constant_param.h"
#include "support/qt_print.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace {

// Returns the constant's text when Value holds a QString, and "<number>" otherwise. This lets one
// string comparison check both kinds, e.g. a parsed 5 gives "<number>", which matches a case whose
// Constant is nullptr.
QString ConstantText(const TItemCondition& item)
{
    const QString* text = std::get_if<QString>(&item.Value);
    return text ? *text : QStringLiteral("<number>");
}

// A parameter list with a few constants to test against.
struct TCalcFixture
{
    // Shared by every Calc result, so each term's Param link must come from this list.
    TParamList Params;

    TCalcFixture()
    {
        // Seeds four constants from CRLF-separated "name=value" lines. One has a Cyrillic name and
        // a value containing a space.
        Params.SetConstantParamAsText(QStringLiteral("A=abc\r\nB=2\r\nC=3\r\nМатериал=ЛДСП 16\r\n"));
    }

    // Every call adds another parameter named R. Its true value is "yes" and its false value is
    // "no", so GetValue reads directly as the truth of the condition.
    TCalcParam* Calc(const QString& condition)
    {
        auto* calc = Params.Add<TCalcParam>(QStringLiteral("R"));
        calc->SetTrueValue(QStringLiteral("yes"));
        calc->SetFalseValue(QStringLiteral("no"));
        calc->SetCondition(condition);
        return calc;
    }

    // The cast is unchecked, so name must be one of the fixture's constants.
    void Set(const char* name, const QString& value)
    {
        static_cast<TConstantParam*>(Params.ParamByName(QString::fromUtf8(name)))->SetConstValue(value);
    }
};

} // namespace

// Checks the term count and the first term for each condition.
TEST(CalcParse, TermsFollowTheParsingSteps)
{
    TCalcFixture f;
    struct Case
    {
        const char* Condition;
        int Terms;
        // first term
        TBooleanOperation Bool;
        const char* Name;
        TConditionOperation Op;
        const char* Constant; // nullptr: a number
    };
    // Text constants keep the space after the operator, e.g. "([A] = ДСП)" stores " ДСП". A
    // malformed operand, such as "([A = 1)", leaves the name empty.
    const Case cases[] = {
        {"[A] > 16", 1, boAnd, "A", coMore, nullptr},
        {"([A] = ДСП)", 1, boAnd, "A", coEqually, " ДСП"},
        {"or ([A] <> 'x')", 1, boOr, "A", coNoEqually, " 'x'"},
        {"  OR  ([A] <= 5)", 1, boOr, "A", coLessOrEqually, nullptr},
        {"([A] >= 5)", 1, boAnd, "A", coMoreOrEqually, nullptr},
        {"([A] < 5)", 1, boAnd, "A", coLess, nullptr},
        {"([A] == 5)", 1, boAnd, "A", coEqually, nullptr}, // unknown operator: unchanged
        {"([A] => 5)", 1, boAnd, "A", coEqually, nullptr},
        {"[A] = 1 and [B] = 2", 1, boAnd, "A", coEqually, " 1 and [B] = 2"},
        {"substring([Материал], \"ДСП\")", 1, boAnd, "Материал", coSubString, " \"ДСП\""},
        {"SubString([A], x)", 1, boAnd, "A", coSubString, " x"},
        {"([A] = -777)", 1, boAnd, "A", coEqually, " -777"},
        {"([A] = -777.0)", 1, boAnd, "A", coEqually, " -777.0"},
        {"", 1, boAnd, "", coEqually, ""},
        {"([x[A]y] = 1)", 1, boAnd, "A", coEqually, nullptr},
        {"([A = 1)", 1, boAnd, "", coEqually, nullptr},
        {"([A,B] = 1)", 1, boAnd, "", coEqually, "B] = 1"}, // "," ends the operand
        {"([A] = a)b)", 2, boAnd, "A", coEqually, " a"}, // the rest is a term of its own
        {"([A] = a)b) and ([B] = 2)", 2, boAnd, "A", coEqually, " a"},
    };
    // Each case adds a fresh parameter, so earlier cases do not affect the terms checked here.
    for (const Case& c : cases) {
        const TCalcParam* calc = f.Calc(QString::fromUtf8(c.Condition));
        ASSERT_EQ(calc->Conditions().Count(), c.Terms) << c.Condition;
        const TItemCondition& item = calc->Conditions().Item(0);
        EXPECT_EQ(item.BoolOperation, c.Bool) << c.Condition;
        EXPECT_EQ(item.ParamName, QString::fromUtf8(c.Name)) << c.Condition;
        EXPECT_EQ(item.Operation, c.Op) << c.Condition;
        EXPECT_EQ(ConstantText(item), c.Constant ? QString::fromUtf8(c.Constant) : QStringLiteral("<number>"))
            << c.Condition;
        // The link must match a lookup by the parsed name, including when that name is empty.
        EXPECT_EQ(item.Param, f.Params.ParamByName(item.ParamName)) << c.Condition;
    }
}

// Both '.' and ',' work as decimal separators, and exponents, signs and surrounding blanks are
// accepted.
TEST(CalcParse, ConstantsReadAsNumbersWithEitherSeparator)
{
    TCalcFixture f;
    struct Case { const char* Condition; double Number; };
    const Case cases[] = {
        {"([A] = 16.5)", 16.5}, {"([A] = 16,5)", 16.5}, {"([A] = 1e3)", 1000.0},
        {"([A] =  -4 )", -4.0}, {"([A] > -777.5)", -777.5},
    };
    for (const Case& c : cases) {
        const TItemCondition& item = f.Calc(QString::fromUtf8(c.Condition))->Conditions().Item(0);
        ASSERT_TRUE(std::holds_alternative<double>(item.Value)) << c.Condition;
        EXPECT_DOUBLE_EQ(std::get<double>(item.Value), c.Number) << c.Condition;
    }
    // Digit grouping, inner spaces, "inf" and hex are not read as numbers, so these constants stay
    // text.
    for (const char* text : {"([A] = 1.000,5)", "([A] = 1 000)", "([A] = inf)", "([A] = 0x10)"})
        EXPECT_TRUE(std::holds_alternative<QString>(f.Calc(QString::fromUtf8(text))->Conditions().Item(0).Value)) << text;
}

// "=" compares text case-sensitively after quotes are stripped and the value is trimmed, while
// substring matches regardless of case. A non-numeric value equals 0 but is not >= 16.5.
TEST(CalcEvaluate, TextAndNumberComparisons)
{
    TCalcFixture f;
    struct Case { const char* Condition; const char* A; bool Holds; };
    const Case cases[] = {
        {"([A] = \"ДСП\")", "ДСП", true},
        {"([A] = 'ДСП')", "ДСП", true},
        {"([A] = ДСП)", " ДСП\t", true},
        {"([A] = дсп)", "ДСП", false},
        {"([A] <> дсп)", "ДСП", true},
        {"([A] < дсп)", "ДСП", false},
        {"([A] >= 16.5)", "16,5", true},
        {"([A] >= 16.5)", "16.5", true},
        {"([A] >= 16.5)", "18", true},
        {"([A] >= 16.5)", "abc", false},
        {"([A] = 0)", "abc", true},
        {"([A] = -777)", "-777", true},
        {"([A] = -777)", "-777.0", false},
        {"([A] > -777)", "5", false},
        {"substring([A], 'дсп')", "ЛДСП 16", true},
        {"substring([A], 'дсп')", "ДСП бук", true},
        {"substring([A], 'дсп')", "МДФ", false},
        {"substring([A], 16)", "ЛДСП 16", false},
        {"substring([A], '')", "ЛДСП 16", false},
        {"([A] = a)b)", "a", false}, // ")" inside a constant: an extra false AND term
        {"", "x", false},
        {"([Нет] = 1)", "1", false},
        {"[A] = 1 and [B] = 2", "1", false},
        {"[A] = 1 and [B] = 2", "1 and [B] = 2", true},
    };
    // A is set before the parameter is created, and the same fixture is reused for every case.
    for (const Case& c : cases) {
        f.Set("A", QString::fromUtf8(c.A));
        EXPECT_EQ(f.Calc(QString::fromUtf8(c.Condition))->GetValue(), c.Holds ? QStringLiteral("yes") : QStringLiteral("no"))
            << c.Condition << " with A=" << c.A;
    }
}

// There is no precedence: "A or B and C" evaluates as "(A or B) and C". With A=0, B=2, C=3 this is
// (false or true) and true, giving yes. With A=1, B=0, C=0 it is true and false, giving no.
TEST(CalcEvaluate, TermsJoinLeftToRightAndSkipWhatCannotMatter)
{
    TCalcFixture f;
    // B is a calculated parameter that counts how often it is asked.
    struct TCounting : TCalcParam
    {
        mutable int Asked = 0;
        QString GetValue() const override { ++Asked; return QStringLiteral("2"); }
    };
    auto counting = std::make_unique<TCounting>();
    counting->SetName(QStringLiteral("Счётчик"));
    // AddParam takes ownership, so the raw pointer is kept to read Asked afterwards.
    TCounting* counter = static_cast<TCounting*>(f.Params.AddParam(std::move(counting)));

    f.Set("A", QStringLiteral("1"));
    EXPECT_EQ(f.Calc(QStringLiteral("([A] = 1) or ([Счётчик] = 2)"))->GetValue(), QStringLiteral("yes"));
    EXPECT_EQ(counter->Asked, 0) << "an OR term after a true result is not evaluated";

    struct Case { const char* Condition; const char* A; const char* B; const char* C; bool Holds; };
    const Case cases[] = {
        // ((A = 1 or B = 2) and C = 3)
        {"([A] = 1) or ([B] = 2) and ([C] = 3)", "0", "2", "3", true},
        {"([A] = 1) or ([B] = 2) and ([C] = 3)", "1", "0", "0", false},
        {"([A] = 1) or ([B] = 2) and ([C] = 3)", "1", "0", "3", true},
        // A leading "or" term never matters.
        {"or ([A] = 1) and ([C] = 3)", "0", "0", "3", true},
        {"or ([A] = 1)", "0", "0", "0", true},
        {"([A] = 1) and ([B] = 2)", "1", "0", "0", false},
    };
    for (const Case& c : cases) {
        f.Set("A", QString::fromUtf8(c.A));
        f.Set("B", QString::fromUtf8(c.B));
        f.Set("C", QString::fromUtf8(c.C));
        EXPECT_EQ(f.Calc(QString::fromUtf8(c.Condition))->GetValue(), c.Holds ? QStringLiteral("yes") : QStringLiteral("no"))
            << c.Condition << " A=" << c.A << " B=" << c.B << " C=" << c.C;
    }
}

// GetValues(i) evaluates against record i. "18,5" is read with a comma separator, so only record 1
// is over 18.
TEST(CalcEvaluate, ValuesPerRecordAndLinksFollowTheList)
{
    TTableFixture f;
    f.AddColumns({"Толщина"});
    f.AddRecord({"16"});
    f.AddRecord({"18,5"});
    auto* calc = f.Params.Add<TCalcParam>(QStringLiteral("Толстая"));
    calc->SetTrueValue(QStringLiteral("T.bmp"));
    calc->SetFalseValue(QStringLiteral("F.bmp"));
    calc->SetCondition(QStringLiteral("[Толщина] > 18"));
    EXPECT_EQ(calc->GetValues(0), QStringLiteral("F.bmp"));
    EXPECT_EQ(calc->GetValues(1), QStringLiteral("T.bmp"));
    // GetValueTranslate uses the list's current record. The index is reset to 0 afterwards because
    // the next steps work on record 0.
    f.Params.SetCurrentIndex(1);
    EXPECT_EQ(calc->GetValueTranslate(), QStringLiteral("T.bmp"));
    f.Params.SetCurrentIndex(0);

    // The data parameter goes: the term keeps a stale link until refreshed.
    f.Table.ClearData();
    EXPECT_EQ(calc->Conditions().Item(0).Param, nullptr) << "clearing the data refreshes the links";
    f.Table.AddParam(QStringLiteral("Толщина"));
    f.Table.AppendRecord();
    f.Table.SetCellText(0, f.DataColumn(0), QStringLiteral("25"));
    // The new column is not yet linked, so the term has no parameter and the false value is
    // returned.
    EXPECT_EQ(calc->GetValues(0), QStringLiteral("F.bmp"));
    f.Params.RefreshCalcParamLinks();
    // After the refresh, the term reads 25 from the new column, and 25 > 18 gives T.bmp.
    EXPECT_EQ(calc->GetValues(0), QStringLiteral("T.bmp"));

    // The copy shares the name, owner and condition, and it resolves record 0 to the same true
    // value.
    TCalcParam copy;
    copy.CopyProperty(*calc);
    EXPECT_EQ(copy.Name(), calc->Name());
    EXPECT_EQ(copy.Owner(), calc->Owner());
    EXPECT_EQ(copy.Condition(), calc->Condition());
    EXPECT_EQ(copy.GetValues(0), QStringLiteral("T.bmp"));
}

// X depends on Y, Y depends on the complex code, and the code contains X, so evaluating X leads
// back to X.
TEST(CalcEvaluate, ACycleYieldsTheFalseValueAndIsLoggedOnce)
{
    TCalcFixture f;
    auto* x = f.Params.Add<TCalcParam>(QStringLiteral("Цикл X"));
    auto* y = f.Params.Add<TCalcParam>(QStringLiteral("Цикл Y"));
    auto* code = f.Params.Add<TComplexParam>(QStringLiteral("Цикл код"));
    x->SetTrueValue(QStringLiteral("1"));
    x->SetFalseValue(QStringLiteral("0"));
    y->SetTrueValue(QStringLiteral("1"));
    y->SetFalseValue(QStringLiteral("0"));
    code->ParamList() = QStringList{QStringLiteral("Цикл X=1"), QStringLiteral("A=3")};
    code->AddChar = u'0';
    code->ReplaceChar = u'_';
    // X tests Y, Y tests the complex code, the code contains X.
    x->SetCondition(QStringLiteral("([Цикл Y] = 1)"));
    y->SetCondition(QStringLiteral("substring([Цикл код], 0)"));

    // The repeated call shows that the cycle still yields the false value, and the log check below
    // expects X to be named only once across both calls.
    EXPECT_EQ(x->GetValue(), QStringLiteral("0"));
    EXPECT_EQ(x->GetValue(), QStringLiteral("0"));
    // The complex code itself evaluates to an empty string.
    EXPECT_EQ(code->GetValue(), QString());
    const QString log = QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath()));
    EXPECT_EQ(log.count(QStringLiteral("\"Цикл X\"")), 1);

    // A parameter that does not loop keeps working.
    auto* plain = f.Params.Add<TCalcParam>(QStringLiteral("Обычный"));
    plain->SetTrueValue(QStringLiteral("1"));
    plain->SetCondition(QStringLiteral("([A] = abc)"));
    EXPECT_EQ(plain->GetValue(), QStringLiteral("1"));
}
