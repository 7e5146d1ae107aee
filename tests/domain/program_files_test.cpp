/*
 * Tests program settings: dialog placements kept per dialog in an XML file, the choice of ANSI and
 * OEM code pages from the interface language or explicit settings, date and number formats per
 * language, and recognition of copies columns. It also covers remembering which copies column was
 * chosen for each set of column names, including writing those choices with the options and
 * reading them back.
 */
#include "domain/common/system_locale.h"
#include "domain/files/code_pages.h"
#include "domain/files/copies_columns.h"
#include "domain/files/form_settings.h"
#include "domain/files/program_options.h"
#include "support/qt_print.h"
#include "support/test_environment.h"

#include <QDate>

#include <gtest/gtest.h>

TEST(FormSettings, DialogPlacementsRoundTripAndClear)
{
    // Before anything is saved, loading a dialog's placement gives no value.
    const QString file = TTestEnvironment::TempFolder() + QStringLiteral("/TavkaFormSettings.xml");
    EXPECT_FALSE(TFormUtil::LoadSettingControl(QStringLiteral("frmCalcParam"), file).has_value());

    TFormPlacement calc;
    calc.Width = 640;
    calc.Height = 480;
    // Placement fields are name, kind, left, top, width, height and layout bytes. This layout
    // contains a zero byte, so its length is given explicitly and must survive whole.
    calc.Controls.push_back({QStringLiteral("tvParams"), ckGridView, 0, 0, 0, 0, QByteArray("\x00\x01layout", 8)});
    calc.Controls.push_back({QStringLiteral("tlMembers"), ckTreeList, 0, 0, 200, 0, QByteArray("tree")});
    calc.Controls.push_back({QStringLiteral("pnlTop"), ckPanel, 0, 5, 600, 40, {}});
    calc.Controls.push_back({QStringLiteral("gbCondition"), ckGroupBox, 7, 8, 300, 90, {}});
    ASSERT_TRUE(TFormUtil::SaveSettingControl(QStringLiteral("frmCalcParam"), calc, file));
    TFormPlacement complex;
    complex.Width = 300;
    complex.Height = 200;
    // A second dialog is stored in the same file next to the first.
    ASSERT_TRUE(TFormUtil::SaveSettingControl(QStringLiteral("frmComplexParam"), complex, file));

    const auto loaded = TFormUtil::LoadSettingControl(QStringLiteral("frmCalcParam"), file);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->Width, 640);
    EXPECT_EQ(loaded->Height, 480);
    ASSERT_EQ(loaded->Controls.size(), 4u);
    EXPECT_EQ(loaded->Find(QStringLiteral("tvParams"))->Kind, ckGridView);
    EXPECT_EQ(loaded->Find(QStringLiteral("tvParams"))->Layout, QByteArray("\x00\x01layout", 8));
    EXPECT_EQ(loaded->Find(QStringLiteral("tlMembers"))->Kind, ckTreeList);
    EXPECT_EQ(loaded->Find(QStringLiteral("tlMembers"))->Width, 200);
    EXPECT_EQ(loaded->Find(QStringLiteral("tlMembers"))->Layout, QByteArray("tree"));
    const TControlPlacement* panel = loaded->Find(QStringLiteral("pnlTop"));
    EXPECT_EQ(panel->Kind, ckPanel);
    EXPECT_EQ(panel->Top, 5);
    EXPECT_EQ(panel->Height, 40);
    const TControlPlacement* group = loaded->Find(QStringLiteral("gbCondition"));
    EXPECT_EQ(group->Kind, ckGroupBox);
    EXPECT_EQ(group->Left, 7);
    EXPECT_EQ(group->Height, 90);

    // Saving again replaces what the dialog had.
    calc.Controls.clear();
    // Saving with no controls leaves that dialog with an empty control list.
    ASSERT_TRUE(TFormUtil::SaveSettingControl(QStringLiteral("frmCalcParam"), calc, file));
    EXPECT_TRUE(TFormUtil::LoadSettingControl(QStringLiteral("frmCalcParam"), file)->Controls.empty());
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(file)).contains(QStringLiteral("<FormSettings>")));

    // Clearing removes only frmCalcParam; frmComplexParam stays.
    TFormUtil::ClearSettingControl(QStringLiteral("frmCalcParam"), file);
    EXPECT_FALSE(TFormUtil::LoadSettingControl(QStringLiteral("frmCalcParam"), file).has_value());
    EXPECT_EQ(TFormUtil::LoadSettingControl(QStringLiteral("frmComplexParam"), file)->Width, 300);
}

TEST(CodePages, FollowTheLanguageUnlessASettingNamesThem)
{
    TOprionProgram options;
    // With no code page set, the language alone decides: "lt" gives windows-1257.
    options.FCurrentLanguage = QStringLiteral("lt");
    options.ApplyCodePages();
    EXPECT_EQ(TCodePages::AnsiName(), QByteArray("windows-1257"));
    options.FCurrentLanguage = QStringLiteral("ua");
    // An OEM code page that can be found replaces the language's.
    options.FOemCodePage = QStringLiteral("IBM437");
    options.FAnsiCodePage = QStringLiteral("no such code page");
    options.ApplyCodePages();
    EXPECT_EQ(TCodePages::AnsiName(), QByteArray("windows-1251")) << "an unknown name keeps the language's";
    EXPECT_EQ(TCodePages::OemName(), QByteArray("IBM437"));
    EXPECT_EQ(TCodePages::DecodeAnsi("\xCF\xE8\xEB\xE0"), QStringLiteral("Пила"));
    // Characters that have no code in the ANSI page are written as '?'.
    EXPECT_EQ(TCodePages::EncodeAnsi(QStringLiteral("Пила €漢")), QByteArray("\xCF\xE8\xEB\xE0 \x88?"));

    options.FCurrentLanguage = QStringLiteral("ru");
    // With both settings cleared, "ru" brings back its own OEM page.
    options.FOemCodePage.clear();
    options.FAnsiCodePage.clear();
    options.ApplyCodePages();
    EXPECT_EQ(TCodePages::OemName(), QByteArray("IBM866"));
}

TEST(SystemLocale, DatesAndNumbersFollowTheInterfaceLanguage)
{
    // The day is 13, which cannot be taken for a month, so day-month order shows in the expected
    // text.
    const QDate date(2026, 12, 13);
    struct Case { const char* Code; const char* Date; QChar Decimal; };
    for (const Case& c : {Case{"ru", "13.12.2026", u','}, Case{"en", "13/12/2026", u'.'}, Case{"", "13.12.2026", u','}}) {
        const QLocale locale = TSystemLocale::ForLanguage(QString::fromLatin1(c.Code));
        // The empty code gives the same formats as "ru".
        if (QLocale::system().language() == locale.language())
            continue; // the system's own formats for its own language
        EXPECT_EQ(locale.toString(date, QLocale::ShortFormat), QString::fromLatin1(c.Date)) << c.Code;
        EXPECT_EQ(locale.decimalPoint(), QString(c.Decimal)) << c.Code;
    }
}

TEST(CopiesColumns, CommonNamesAndChoicesPerSetOfColumns)
{
    // Matching ignores case and surrounding spaces and accepts short forms such as "Кол." and
    // "Qty".
    for (const char* name : {"Кол-во", "кол-во", "КОЛИЧЕСТВО", "Кол.", "Копии", "копий", "Qty", "QTY", "Quantity", "copies", " Qty "})
        EXPECT_TRUE(IsCommonCopiesName(QString::fromUtf8(name))) << name;
    // Longer phrases, other words and an empty name are not copies columns.
    for (const char* name : {"Кол", "Кол-во деталей", "Кол. тавок", "Количество тавок", "Copy", "TAVCopies", ""})
        EXPECT_FALSE(IsCommonCopiesName(QString::fromUtf8(name))) << name;

    TOprionProgram options;
    TCopiesColumnChoices& choices = options.FCopiesColumns;
    const QStringList parts{"Деталь", "Шт", "Кол-во"};
    // Set takes the column names, a flag for whether TAVCopies is present, and the chosen column.
    choices.Set(parts, false, QStringLiteral("Шт"));
    // An empty choice is stored and returned as an empty string, unlike a set that has no choice,
    // which returns no value.
    choices.Set({"A", "B"}, true, QString());
    EXPECT_EQ(choices.Find({"Кол-во", "Деталь", "Шт"}, false), QString("Шт")) << "a set: the order does not count";
    EXPECT_FALSE(choices.Find(parts, true).has_value()) << "beside TAVCopies it is another set";
    // A subset of the columns is a different set.
    EXPECT_FALSE(choices.Find({"Деталь", "Шт"}, false).has_value());
    EXPECT_EQ(choices.Find({"B", "A"}, true), QString()) << "the choice of none";
    choices.Set(parts, false, QStringLiteral("Кол-во"));
    EXPECT_EQ(choices.Find(parts, false), QString("Кол-во")) << "a new choice replaces the old";

    // They are kept with the options, and only the newest ones.
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Documents");
    // The choices are written under the DesignParam node that ReadDesignParam reads.
    options.WriteDesignParam(root);
    TOprionProgram read;
    read.ReadDesignParam(root.child("DesignParam"));
    EXPECT_EQ(read.FCopiesColumns.Find(parts, false), QString("Кол-во"));
    EXPECT_EQ(read.FCopiesColumns.Find({"A", "B"}, true), QString());
    // Adding kKept new sets pushes the older ones out, and the newest remain.
    for (int i = 0; i < TCopiesColumnChoices::kKept; ++i)
        read.FCopiesColumns.Set({QStringLiteral("C%1").arg(i)}, false, QStringLiteral("C%1").arg(i));
    EXPECT_FALSE(read.FCopiesColumns.Find(parts, false).has_value());
    EXPECT_EQ(read.FCopiesColumns.Find({"C99"}, false), QString("C99"));

    pugi::xml_document empty;
    pugi::xml_node none = empty.append_child("Documents");
    // Default options hold no choice and write no CopiesColumns element.
    TOprionProgram().WriteDesignParam(none);
    EXPECT_FALSE(none.child("DesignParam").child("CopiesColumns")) << "written only when there is a choice";
}
