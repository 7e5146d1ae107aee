/*
 * Tests how complex and calculated parameters are written to and read from XML, how boolean texts
 * are read, the file lists that hold these parameters, and constant-list files in several
 * encodings. Parse wraps ParseXml and records a test failure with the parser's error. Saved writes
 * both kinds of parameter under one Documents root, in the same layout the loading tests read
 * back. Files are written to the test environment's temporary folder.
 */
#include "domain/files/xml_values.h"
#include "domain/params/calc_param.h"
#include "domain/params/complex_param.h"
#include "domain/params/constant_param.h"
#include "domain/params/param_list.h"
#include "domain/params/param_list_files.h"
#include "support/qt_print.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace {

// On a parse error the document is still returned, so the caller's own checks report the failure
// instead of the test stopping here.
pugi::xml_document Parse(const char* xml)
{
    pugi::xml_document document;
    QString error;
    if (!ParseXml(document, QByteArray(xml), &error))
        ADD_FAILURE() << error.toStdString();
    return document;
}

// Appends ComplexParams and CalcParams under the root and lets each list write into its own node;
// the bytes are what the loaders parse.
QByteArray Saved(const TParamList& params)
{
    pugi::xml_document document;
    pugi::xml_node root = NewXmlDocument(document, "Documents");
    pugi::xml_node complex = root.append_child("ComplexParams");
    params.SaveComplexParamToXML(complex);
    pugi::xml_node calc = root.append_child("CalcParams");
    params.SaveCalcParamToXML(calc);
    return XmlDocumentBytes(document);
}

} // namespace

TEST(ParamXml, ElementsRoundTripWithEveryValue)
{
    TParamList params;
    params.SetConstantParamAsText(QStringLiteral("Код=42\r\n"));
    auto* code = params.Add<TComplexParam>(QStringLiteral("Штрих код"));
    // The repeated "Код=5" checks that both order and duplicates survive.
    code->ParamList() = QStringList{QStringLiteral("Код=5"), QStringLiteral("Имя=6"), QStringLiteral("Код=5")};
    // A blank fill character could be lost if the reader trimmed text, so it is checked
    // explicitly.
    code->AddChar = u' ';
    code->ReplaceChar = u' ';
    code->IsReplaceBadChar = true;
    auto* calc = params.Add<TCalcParam>(QStringLiteral("Картинка"));
    // Leading and trailing spaces in the true value, and an empty false value, must come back
    // exactly.
    calc->SetTrueValue(QStringLiteral("  да.bmp "));
    calc->SetFalseValue(QString());
    // The condition holds quotes and the characters <, & and >, which must be escaped when written
    // and restored when read.
    calc->SetCondition(QStringLiteral("([Код] = \"<&>\") or ([Имя] = 2)"));

    const QByteArray bytes = Saved(params);
    pugi::xml_document document;
    ASSERT_TRUE(ParseXml(document, bytes, nullptr));
    TParamList loaded;
    // Loading into a fresh list shows that nothing is taken from the saved one.
    loaded.LoadComplexParamFromXML(document.document_element().child("ComplexParams"));
    loaded.LoadCalcParamFromXML(document.document_element().child("CalcParams"));

    ASSERT_EQ(loaded.ComplexList().size(), 1u);
    const auto* code2 = static_cast<const TComplexParam*>(loaded.ComplexList()[0]);
    EXPECT_EQ(code2->Name(), code->Name());
    EXPECT_EQ(code2->ParamList(), code->ParamList()) << "order and duplicates kept";
    EXPECT_EQ(code2->AddChar, QChar(u' ')) << "a blank fill character survives";
    EXPECT_EQ(code2->ReplaceChar, QChar(u' '));
    EXPECT_TRUE(code2->IsReplaceBadChar);
    EXPECT_FALSE(code2->IsChangedSize);

    ASSERT_EQ(loaded.CalculateList().size(), 1u);
    const auto* calc2 = static_cast<const TCalcParam*>(loaded.CalculateList()[0]);
    EXPECT_EQ(calc2->Name(), calc->Name());
    EXPECT_EQ(calc2->TrueValue(), calc->TrueValue());
    EXPECT_EQ(calc2->FalseValue(), QString());
    EXPECT_EQ(calc2->Condition(), calc->Condition());
    // The or-expression is read as two conditions.
    EXPECT_EQ(calc2->Conditions().Count(), 2);
    // Loading makes the loading list the owner.
    EXPECT_EQ(calc2->Owner(), &loaded);

    // Every element is written, also when empty, booleans as Y/N.
    const QString text = QString::fromUtf8(bytes);
    for (const char* element : {"<FalseValue", "<IsChangedSize>N</IsChangedSize>", "<IsReplaceBadChar>Y</IsReplaceBadChar>"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(element))) << element;
}

TEST(ParamXml, DefaultsForMissingElementsAndBooleans)
{
    // B sits inside a Group element and is still found. A's Params text mixes CRLF, CR and LF line
    // endings.
    const pugi::xml_document document = Parse(
        "<Documents><ComplexParams>"
        "<ComplexParam><Name>A</Name><Params>X=1\r\nY=2\rZ=3\n</Params><IsChangedSize>yes</IsChangedSize>"
        "<IsReplaceBadChar>1</IsReplaceBadChar></ComplexParam>"
        "<Group><ComplexParam><Name>B</Name><ReplaceChar></ReplaceChar><AddChar>*</AddChar>"
        "<IsChangedSize>0</IsChangedSize><IsReplaceBadChar>true</IsReplaceBadChar></ComplexParam></Group>"
        "</ComplexParams><CalcParams>"
        "<CalcParam><Name>Первый</Name><Condition>[X] &gt; 1</Condition></CalcParam>"
        "<CalcParam><TrueValue>t</TrueValue></CalcParam>"
        "<CalcParam><Name>Третий</Name></CalcParam>"
        "</CalcParams></Documents>");
    TParamList params;
    // X is defined before the load, so the condition [X] > 1 can link to it while it is read
    // (checked at the end).
    params.SetConstantParamAsText(QStringLiteral("X=5\r\n"));
    params.LoadComplexParamFromXML(document.document_element().child("ComplexParams"));
    params.LoadCalcParamFromXML(document.document_element().child("CalcParams"));
    // A missing node loads nothing, so the count stays 3.
    params.LoadCalcParamFromXML(document.document_element().child("Missing"));

    ASSERT_EQ(params.ComplexList().size(), 2u) << "elements at any depth";
    const auto* a = static_cast<const TComplexParam*>(params.ComplexList()[0]);
    EXPECT_EQ(a->ParamList(), QStringList({"X=1", "Y=2", "Z=3"}));
    EXPECT_TRUE(a->IsChangedSize);
    EXPECT_FALSE(a->IsReplaceBadChar) << "\"1\" is not a boolean text";
    // Without AddChar and ReplaceChar elements, the defaults '0' and '_' apply.
    EXPECT_EQ(a->AddChar, QChar(u'0'));
    EXPECT_EQ(a->ReplaceChar, QChar(u'_'));
    const auto* b = static_cast<const TComplexParam*>(params.ComplexList()[1]);
    // An empty ReplaceChar element also falls back to '_'.
    EXPECT_EQ(b->ReplaceChar, QChar(u'_'));
    EXPECT_EQ(b->AddChar, QChar(u'*'));
    EXPECT_FALSE(b->IsChangedSize);
    EXPECT_TRUE(b->IsReplaceBadChar);

    ASSERT_EQ(params.CalculateList().size(), 3u);
    // The second calculated parameter has no Name element and gets "Noname2".
    EXPECT_EQ(params.CalculateList()[1]->Name(), QStringLiteral("Noname2"));
    // X is 5, so the condition holds and the value is the true value, which is empty because that
    // element is missing.
    EXPECT_EQ(params.CalculateList()[0]->GetValue(), QString()) << "true value missing: empty";
    const auto* first = static_cast<const TCalcParam*>(params.CalculateList()[0]);
    EXPECT_EQ(first->Conditions().Item(0).Param, params.ParamByName(QStringLiteral("X"))) << "linked while reading";
}

TEST(ParamXml, BooleanTexts)
{
    struct Case { const char* Text; bool Default; bool Result; };
    // Y, yes, T and true read as true, and N, no, F and false read as false, whatever the default.
    // Any other text, including "1", "0" and an empty one, returns the default.
    const Case cases[] = {
        {"Y", false, true}, {"yes", false, true}, {"T", false, true}, {"true", false, true},
        {"N", true, false}, {"no", true, false}, {"F", true, false}, {"false", true, false},
        {"1", false, false}, {"1", true, true}, {"0", true, true}, {"", true, true}, {"x", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadXmlBool(QString::fromUtf8(c.Text), c.Default), c.Result) << c.Text;
}

TEST(ParamListFiles, CalcAndComplexListsSaveAndLoad)
{
    const QString folder = TTestEnvironment::TempFolder();
    TParamList program;
    program.SetConstantParamAsText(QStringLiteral("Цвет=Белый\r\n"));

    // The list is given the program's parameters, so conditions loaded into it can link to "Цвет".
    TCalcParamList calcs(&program);
    auto calc = std::make_unique<TCalcParam>(QStringLiteral("Белый?"));
    calc->SetCondition(QStringLiteral("([Цвет] = Белый)"));
    calc->SetTrueValue(QStringLiteral("white.png"));
    calcs.Items().push_back(std::move(calc));
    ASSERT_TRUE(calcs.SaveToFile(folder + QStringLiteral("/calc.xml")));

    TCalcParamList loaded(&program);
    ASSERT_TRUE(loaded.LoadFromFile(folder + QStringLiteral("/calc.xml")));
    ASSERT_EQ(loaded.Items().size(), 1u);
    // Цвет is "Белый", so the condition holds and GetValue gives the true value.
    EXPECT_EQ(loaded.Items()[0]->GetValue(), QStringLiteral("white.png")) << "terms link to the program's parameters";
    const QString text = QString::fromUtf8(ReadTestFile(folder + QStringLiteral("/calc.xml")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Document>")) && text.contains(QStringLiteral("<CalcParams>")) &&
                text.contains(QStringLiteral("<Param>")));

    // A missing file or a file without the list leaves the list as it was.
    ASSERT_TRUE(loaded.LoadFromFile(folder + QStringLiteral("/none.xml")));
    // A file holding only ComplexParams loads successfully and leaves the calculated list as it
    // was.
    WriteTestFile(folder + QStringLiteral("/other.xml"), "<Document><ComplexParams/></Document>");
    ASSERT_TRUE(loaded.LoadFromFile(folder + QStringLiteral("/other.xml")));
    EXPECT_EQ(loaded.Items().size(), 1u);
    // Broken XML returns false with an error text, and the list keeps its item.
    WriteTestFile(folder + QStringLiteral("/broken.xml"), "<Document><CalcParams>");
    QString error;
    EXPECT_FALSE(loaded.LoadFromFile(folder + QStringLiteral("/broken.xml"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(loaded.Items().size(), 1u);

    // This list has no owning parameter list, so its loaded items have a null owner.
    TComplexParamList complexes;
    auto code = std::make_unique<TComplexParam>(QStringLiteral("Код"));
    code->ParamList() = QStringList{QStringLiteral("Цвет=3")};
    code->AddChar = u'0';
    code->ReplaceChar = u'-';
    complexes.Items().push_back(std::move(code));
    ASSERT_TRUE(complexes.SaveToFile(folder + QStringLiteral("/complex.xml")));
    TComplexParamList complexesLoaded;
    ASSERT_TRUE(complexesLoaded.LoadFromFile(folder + QStringLiteral("/complex.xml")));
    ASSERT_EQ(complexesLoaded.Items().size(), 1u);
    EXPECT_EQ(complexesLoaded.Items()[0]->ReplaceChar, QChar(u'-'));
    EXPECT_EQ(complexesLoaded.Items()[0]->Owner(), nullptr);
}

TEST(ParamListFiles, ConstantFileKeepsItsEncoding)
{
    const QString folder = TTestEnvironment::TempFolder();
    const QString text = QStringLiteral("Кромка=ПВХ\r\n");
    // Each case pairs an encoding with the bytes that the rewritten file must start with.
    struct Case { TTextEncoding Encoding; QByteArray Start; };
    const Case cases[] = {
        {teAnsi, QByteArray("\xCA\xF0", 2)},
        {teUtf8, QByteArray("\xEF\xBB\xBF", 3)},
        {teUtf16LE, QByteArray("\xFF\xFE", 2)},
        {teUtf16BE, QByteArray("\xFE\xFF", 2)},
    };
    for (const Case& c : cases) {
        // Each encoding gets its own file, named by the enum's number.
        const QString file = folder + QStringLiteral("/const%1.txt").arg(c.Encoding);
        // Reading must detect the encoding from the bytes and report it in read.Encoding.
        WriteTestFile(file, TCodePages::Encode(text, c.Encoding));
        TConstantListText read;
        ASSERT_TRUE(ReadConstantListFile(file, read));
        EXPECT_EQ(read.Text, text);
        EXPECT_EQ(read.Encoding, c.Encoding);
        // After text is added, writing back must use the encoding that was read, as the check on
        // the file's first bytes shows.
        read.Text += QStringLiteral("Цвет=Белый\r\n");
        ASSERT_TRUE(WriteConstantListFile(file, read));
        EXPECT_TRUE(ReadTestFile(file).startsWith(c.Start)) << c.Encoding;
        TConstantListText again;
        ASSERT_TRUE(ReadConstantListFile(file, again));
        EXPECT_EQ(again.Text, read.Text);
    }
}
