#include "domain/templates/page_setup.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace {

TParamTavka Sheet(int size, int width, int height, int orient = 0)
{
    TParamTavka param;
    param.Page.Size = size;
    param.Page.Width = width;
    param.Page.Height = height;
    param.Page.Orient = orient;
    param.Page.Margin = {5, 6, 7, 8};
    param.dx = 1.5;
    return param;
}

int IndexOfCode(const TPageSetupModel& model, int code)
{
    for (size_t i = 0; i < model.Sizes.size(); ++i)
        if (model.Sizes[i].Code == code)
            return static_cast<int>(i);
    return -1;
}

} // namespace

TEST(PageSetup, TheSizeHandlerKeepsWidthAndHeightInStep)
{
    TPageSetupModel custom(Sheet(256, 100, 50), 80, 50);
    EXPECT_EQ(custom.SizeIndex, 0);
    custom.SetPortrait(false);
    EXPECT_EQ(custom.WidthText, QStringLiteral("50"));
    EXPECT_EQ(custom.HeightText, QStringLiteral("100"));
    custom.SetPortrait(true);
    EXPECT_EQ(custom.WidthText, QStringLiteral("100"));
    EXPECT_EQ(custom.HeightText, QStringLiteral("50"));

    TPageSetupModel a4(Sheet(9, 210, 297), 80, 50);
    ASSERT_EQ(a4.Sizes[static_cast<size_t>(a4.SizeIndex)].Code, 9);
    a4.SetPortrait(false);
    EXPECT_EQ(a4.WidthText, QStringLiteral("297")) << "a standard size turns with the orientation";
    a4.SetPortrait(true);
    a4.ChooseSize(0);
    EXPECT_EQ(a4.WidthText, QStringLiteral("297")) << "choosing the custom size exchanges the fields";
    EXPECT_EQ(a4.HeightText, QStringLiteral("210"));

    const int letter = IndexOfCode(a4, 1);
    ASSERT_GE(letter, 0);
    a4.ChooseSize(letter);
    EXPECT_EQ(a4.WidthText, QStringLiteral("215,90")) << "inch sizes show two decimals";
    EXPECT_EQ(a4.Accept().Page.Width, 216) << "stored to the nearest millimetre";

    TPageSetupModel unknown(Sheet(777, 210, 297), 80, 50);
    EXPECT_EQ(unknown.SizeIndex, 0) << "a size the printer lacks shows as custom";
}

TEST(PageSetup, TypingAndWhatOkWrites)
{
    TPageSetupModel model(Sheet(9, 210, 297), 80, 50);
    model.TypeWidth(QStringLiteral("2101"));
    EXPECT_EQ(model.SizeIndex, 0) << "typing a size selects the custom size";

    EXPECT_EQ(TPageSetupModel::FilterKey(u'7', false), QChar(u'7'));
    EXPECT_TRUE(TPageSetupModel::FilterKey(u'x', false).isNull());
    EXPECT_EQ(TPageSetupModel::FilterKey(u'.', true), QChar(u',')) << "the gaps take the locale's separator";
    EXPECT_TRUE(TPageSetupModel::FilterKey(u'.', false).isNull());
    EXPECT_EQ(TPageSetupModel::FilterKey(u',', false), QChar(u','));

    model.WidthText.clear();
    model.HeightText = QStringLiteral("abc");
    model.MarginLeftText.clear();
    model.MarginTopText = QStringLiteral(" 1 2 ");
    model.DxText = QStringLiteral("2.5");
    model.DyText = QStringLiteral("x");
    model.SetPortrait(false);
    model.WidthText.clear();
    model.HeightText = QStringLiteral("abc");
    const TParamTavka accepted = model.Accept();
    EXPECT_EQ(accepted.Page.Orient, 1);
    EXPECT_EQ(accepted.Page.Size, 256);
    EXPECT_EQ(accepted.Page.Width, 80);
    EXPECT_EQ(accepted.Page.Height, 80);
    EXPECT_EQ(accepted.Page.Margin.Left, 0);
    EXPECT_EQ(accepted.Page.Margin.Top, 12);
    EXPECT_EQ(accepted.Page.Margin.Bottom, 8);
    EXPECT_DOUBLE_EQ(accepted.dx, 2.5);
    EXPECT_DOUBLE_EQ(accepted.dy, 0);
}

TEST(PageSetup, GapsThatStackLabelsAndAbsurdSizesAreRefused)
{
    TPageSetupModel model(Sheet(9, 210, 297), 80, 50);
    struct Case { const char* Field; const char* Value; bool Refused; };
    const Case cases[] = {
        {"dx", "-2", false}, {"dx", "-80", true}, {"dx", "-90", true}, {"dy", "-49,5", false},
        {"dy", "-50", true}, {"width", "10001", true}, {"margin", "-20000", true}, {"width", "9999", false},
        {"label", "58", false}, {"label", "0", true}, {"label", "abc", true}, {"label", "211", true},
    };
    for (const Case& c : cases) {
        TPageSetupModel edited = model;
        const QString value = QString::fromLatin1(c.Value);
        if (QByteArray(c.Field) == "dx")
            edited.DxText = value;
        else if (QByteArray(c.Field) == "dy")
            edited.DyText = value;
        else if (QByteArray(c.Field) == "width")
            edited.WidthText = value;
        else if (QByteArray(c.Field) == "label")
            edited.LabelWidthText = value;
        else
            edited.MarginLeftText = value;
        EXPECT_EQ(!edited.Refusal().isEmpty(), c.Refused) << c.Field << " " << c.Value;
    }
}
