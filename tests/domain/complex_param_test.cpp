/*
 * Checks how a complex parameter joins the values of named members into one string. Each member is
 * fitted to its length: it is padded on the left with AddChar or has its tail cut, and its spaces
 * then become ReplaceChar. IsChangedSize joins the values whole instead. The fixture parses four
 * constants from CR LF text and adds the parameter to the same list, so its members can name those
 * constants. Each test then swaps the member list and flags on that one object.
 */
#include "domain/params/complex_param.h"
#include "domain/params/constant_param.h"
#include "domain/params/param_list.h"
#include "domain/params/param_text.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace {

struct TComplexFixture
{
    TParamList Params;
    TComplexParam* Code;

    TComplexFixture()
    {
        Params.SetConstantParamAsText(QStringLiteral("Код=42\r\nИмя=ab cdefgh\r\nЩит=Щит\r\nПуть=A/B:C\r\n"));
        Code = Params.Add<TComplexParam>(QStringLiteral("Штрихкод"));
        Code->AddChar = u'0';
        Code->ReplaceChar = u'_';
        // Members use the Name=length form: Код is padded to 5 and Имя is cut to 6.
        Code->ParamList() = QStringList{QStringLiteral("Код=5"), QStringLiteral("Имя=6")};
    }
};

} // namespace

TEST(ComplexParam, MembersAreFittedAndSpacesReplaced)
{
    TComplexFixture f;
    // Код 42 becomes 00042 and Имя becomes ab cde, then ab_cde; the members join in list order.
    EXPECT_EQ(f.Code->GetValue(), QStringLiteral("00042ab_cde"));
    // The record index changes nothing, since both members are constants.
    EXPECT_EQ(f.Code->GetValues(7), QStringLiteral("00042ab_cde"));
    // FullLength adds the stated lengths, 5 + 6.
    EXPECT_EQ(f.Code->FullLength(), 11);

    f.Code->IsChangedSize = true;
    // With variable size there is no padding and no space replacement.
    EXPECT_EQ(f.Code->GetValue(), QStringLiteral("42ab cdefgh"));
}

TEST(ComplexParam, MembersThatContributeNothingOrRepeat)
{
    TComplexFixture f;
    f.Code->ParamList() = QStringList{QStringLiteral("Код=0"), QStringLiteral("Нет=4"), QStringLiteral("Дата печати=3"),
                                      QStringLiteral("Код=3"), QStringLiteral("Код=2")};
    // Код=0, the unknown Нет and Дата печати add nothing here; Код=3 gives 042 and Код=2 gives 42.
    EXPECT_EQ(f.Code->GetValue(), QStringLiteral("04242"));
    // The length still counts every entry: 0 + 4 + 3 + 3 + 2 = 12.
    EXPECT_EQ(f.Code->FullLength(), 12);

    f.Code->AddChar = u' ';
    f.Code->ParamList() = QStringList{QStringLiteral("Код=4")};
    EXPECT_EQ(f.Code->GetValue(), QStringLiteral("__42")) << "fill blanks become the replacement character";
}

TEST(ComplexParam, TransliterationComesBeforeFitting)
{
    TComplexFixture f;
    f.Code->ParamList() = QStringList{QStringLiteral("Щит=3"), QStringLiteral("Код=3")};
    EXPECT_EQ(f.Code->GetValue(), QStringLiteral("Щит042"));
    // Щит transliterates to the five characters SCHit, and only then is it cut to 3.
    EXPECT_EQ(f.Code->GetValueTranslate(), QStringLiteral("SCH042"));
    EXPECT_EQ(f.Code->GetValuesTranstale(3), QStringLiteral("SCH042"));
    f.Code->IsChangedSize = true;
    EXPECT_EQ(f.Code->GetValueTranslate(), QStringLiteral("SCHit42"));
}

TEST(ComplexParam, BadFileNameCharactersAfterFitting)
{
    TComplexFixture f;
    f.Code->ParamList() = QStringList{QStringLiteral("Путь=6")};
    // A/B:C has five characters, so one 0 pads it to 6.
    EXPECT_EQ(f.Code->GetValue(), QStringLiteral("0A/B:C"));
    f.Code->IsReplaceBadChar = true;
    // The separators are replaced after fitting, so the padded length holds.
    EXPECT_EQ(f.Code->GetValue(), QStringLiteral("0A_B_C"));

    QString all = QStringLiteral("\"*/:<>?\\|ok");
    // ReplaceBadChar changes the string in place, turning each of the nine listed characters into
    // _.
    f.Code->ReplaceBadChar(all);
    EXPECT_EQ(all, QStringLiteral("_________ok"));
}

TEST(ComplexParam, GetComplexValueCases)
{
    struct Case { const char* Value; int Length; const char* Result; };
    const Case cases[] = {
        {"42", 5, "00042"}, {"abcdef", 3, "abc"}, {"abc", 3, "abc"}, {"abc", 0, ""},
        {"abc", -2, ""}, {"", 2, "00"}, {"a b", 4, "0a_b"},
    };
    // A cut keeps the leading characters, a length of zero or less gives empty text, and an empty
    // value becomes all padding.
    for (const Case& c : cases)
        EXPECT_EQ(GetComplexValue(QString::fromUtf8(c.Value), c.Length, u'0', u'_', false), QString::fromUtf8(c.Result))
            << c.Value << "/" << c.Length;
    EXPECT_EQ(GetComplexValue(QStringLiteral("Щит"), 3, u'0', u'_', true), QStringLiteral("SCH"));
}

TEST(ComplexParam, ALengthThatIsNotANumberFailsTheValue)
{
    TComplexFixture f;
    f.Code->ParamList() = QStringList{QStringLiteral("Код=5"), QStringLiteral("Имя=x6")};
    try {
        f.Code->GetValue();
        FAIL() << "expected a conversion error";
    } catch (const TConvertError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("'x6' is not a valid integer value"));
    }
    EXPECT_THROW(f.Code->GetFullLength(), TConvertError);
    // TryFullLength reports the same failure as an empty optional rather than a throw.
    EXPECT_FALSE(f.Code->TryFullLength().has_value());

    // An entry without '=' has an empty length, which the strict conversion rejects.
    f.Code->ParamList() = QStringList{QStringLiteral("Код")};
    EXPECT_THROW(f.Code->GetFullLength(), TConvertError) << "no '=': an empty length";
    f.Code->IsChangedSize = true;
    f.Code->ParamList() = QStringList{QStringLiteral("Код=x")};
    EXPECT_EQ(f.Code->GetValue(), QStringLiteral("42")) << "variable length never reads the length";
}

TEST(ComplexParam, CopyPropertyAppendsMembers)
{
    TComplexFixture f;
    TComplexParam copy;
    copy.ParamList() = QStringList{QStringLiteral("X=1")};
    // CopyProperty appends the source's members after those already present and copies the name
    // and both fill characters.
    copy.CopyProperty(*f.Code);
    EXPECT_EQ(copy.Name(), QStringLiteral("Штрихкод"));
    EXPECT_EQ(copy.ParamList(), QStringList({"X=1", "Код=5", "Имя=6"}));
    EXPECT_EQ(copy.AddChar, QChar(u'0'));
    EXPECT_EQ(copy.ReplaceChar, QChar(u'_'));
    // The copy is never put into a parameter list, so it has no owner.
    EXPECT_EQ(copy.Owner(), nullptr);
}

TEST(StrToInt, StrictConversion)
{
    EXPECT_EQ(StrToInt(QStringLiteral("12")), 12);
    EXPECT_EQ(StrToInt(QStringLiteral("  -7")), -7);
    EXPECT_EQ(StrToInt(QStringLiteral("+3")), 3);
    // Leading blanks and a sign are accepted; trailing blanks, fractions, a lone sign, empty text
    // and values past the int range all fail.
    for (const char* bad : {"", " ", "1 ", "1.5", "x", "99999999999", "-"})
        EXPECT_THROW(StrToInt(QString::fromUtf8(bad)), TConvertError) << bad;
}
