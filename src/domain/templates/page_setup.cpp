/*
 * Turns a template's sheet values into the text fields of the page-setup dialog and back again.
 * The constructor loads the printer and paper lists and fills the fields. The dialog then calls
 * ChooseSize, SetPortrait, TypeWidth and TypeHeight as the person works, and FUpdating keeps the
 * size handler from running while the code fills fields itself. Refusal checks the fields before
 * OK, and Accept turns them back into a TParamTavka with rounding and clamping. ApplyStock fills
 * every field from a catalogue stock, and Matches tells whether the fields still hold what that
 * stock would give.
 */
#include "page_setup.h"

#include "../common/system_locale.h"
#include "../files/localization.h"
#include "layout/document_limits.h"
#include "layout/layout_values.h"
#include "layout/print_layout.h"
#include "template_document.h"

#include <algorithm>
#include <cmath>

using layout::TPrinterService;

std::optional<double> ReadFieldNumber(const QString& text)
{
    return layout::ParseFloat(text);
}

QString FormatMillimetres(double value)
{
    // Whole values print without decimals: 210 gives "210", while 63.5 gives "63,50" under a
    // locale whose separator is a comma.
    if (value == std::floor(value))
        return QString::number(static_cast<long long>(value));
    return TSystemLocale::Locale().toString(value, 'f', 2);
}

QString FormatMargin(double value)
{
    // The margin is first rounded to tenths, so 2.54 shows as "2,5" under a comma locale and 5.04
    // shows as "5".
    const double tenths = MarginTenths(value);
    if (tenths == std::floor(tenths))
        return QString::number(static_cast<long long>(tenths));
    return TSystemLocale::Locale().toString(tenths, 'f', 1);
}

TPageSetupModel::TPageSetupModel(const TParamTavka& current, double labelWidthMm, double labelHeightMm)
{
    FUpdating = true;
    // A printer installed a moment ago is offered too.
    TPrinterService::Forget();
    Printers = TPrinterService::Printers();
    // indexOf gives -1 when the current printer is not in the list, and PrinterIndex is then left
    // at -1.
    PrinterIndex = static_cast<int>(Printers.indexOf(TPrinterService::CurrentPrinter()));
    Sizes = TPrinterService::PaperSizes(TPrinterService::CurrentPrinter());
    // If the template's paper code is not listed, index 0 (the custom size) is kept; if the code
    // is listed twice, the last one wins.
    SizeIndex = 0;
    for (size_t i = 0; i < Sizes.size(); ++i) {
        if (Sizes[i].Code == current.Page.Size)
            SizeIndex = static_cast<int>(i);
    }
    WidthText = QString::number(current.Page.Width);
    HeightText = QString::number(current.Page.Height);
    Portrait = current.Page.Orient == 0;
    MarginLeftText = FormatMargin(current.Page.Margin.Left);
    MarginTopText = FormatMargin(current.Page.Margin.Top);
    MarginRightText = FormatMargin(current.Page.Margin.Right);
    MarginBottomText = FormatMargin(current.Page.Margin.Bottom);
    // The gaps use the locale's default formatting, while ApplyStock rounds them to hundredths
    // first.
    DxText = TSystemLocale::Locale().toString(current.dx);
    DyText = TSystemLocale::Locale().toString(current.dy);
    LabelWidthText = FormatMillimetres(labelWidthMm);
    LabelHeightText = FormatMillimetres(labelHeightMm);
    FUpdating = false;
}

void TPageSetupModel::ChoosePrinter(int index)
{
    // An index out of range is ignored and leaves both the printer and PrinterIndex unchanged.
    if (index < 0 || index >= Printers.size())
        return;
    PrinterIndex = index;
    TPrinterService::SetPrinter(Printers[index]);
}

void TPageSetupModel::ChooseSize(int index)
{
    if (index < 0 || index >= static_cast<int>(Sizes.size()))
        return;
    SizeIndex = index;
    // The handler runs only when the person changes the size, not while the constructor or
    // ApplyStock fills the fields.
    if (!FUpdating)
        SizeHandler();
}

void TPageSetupModel::SetPortrait(bool portrait)
{
    if (Portrait == portrait)
        return;
    Portrait = portrait;
    if (!FUpdating)
        SizeHandler();
}

void TPageSetupModel::TypeWidth(const QString& text)
{
    WidthText = text;
    // Index 0 is the custom size, so any typed width switches the list to custom.
    if (!FUpdating)
        SizeIndex = 0;
}

void TPageSetupModel::TypeHeight(const QString& text)
{
    HeightText = text;
    if (!FUpdating)
        SizeIndex = 0;
}

void TPageSetupModel::ApplyStock(const TStockPageSetup& stock)
{
    FUpdating = true;
    // Index 0 stays when the stock is custom (256) or its standard code is not in this printer's
    // list.
    SizeIndex = 0;
    for (size_t i = 0; i < Sizes.size(); ++i) {
        if (stock.PaperSize != 256 && Sizes[i].Code == stock.PaperSize)
            SizeIndex = static_cast<int>(i);
    }
    // Orientation comes from the stock's own sheet, so a square sheet counts as portrait.
    Portrait = stock.PageWidth <= stock.PageHeight;
    // The page size is written directly and the size handler is not run, so the stock's width and
    // height are kept as given.
    WidthText = FormatMillimetres(stock.PageWidth);
    HeightText = FormatMillimetres(stock.PageHeight);
    MarginLeftText = FormatMargin(stock.MarginLeft);
    MarginTopText = FormatMargin(stock.MarginTop);
    MarginRightText = FormatMargin(stock.MarginRight);
    MarginBottomText = FormatMargin(stock.MarginBottom);
    // Gaps and label size are rounded to hundredths before formatting, so 2.9973 becomes 3.00 and
    // shows as "3". This is also the value Matches compares against.
    DxText = FormatMillimetres(std::round(stock.Dx * 100) / 100);
    DyText = FormatMillimetres(std::round(stock.Dy * 100) / 100);
    LabelWidthText = FormatMillimetres(std::round(stock.LabelWidth * 100) / 100);
    LabelHeightText = FormatMillimetres(std::round(stock.LabelHeight * 100) / 100);
    FUpdating = false;
}

bool TPageSetupModel::Matches(const TStockPageSetup& stock) const
{
    // Applies the stock to a copy and compares each field as a number within 0.005, so "3" and
    // "3,00" match. A field that cannot be read, on either side, means no match, and the printer
    // is not compared.
    TPageSetupModel filled = *this;
    filled.ApplyStock(stock);
    const auto same = [](const QString& a, const QString& b) {
        const std::optional<double> x = ReadFieldNumber(a);
        const std::optional<double> y = ReadFieldNumber(b);
        return x && y && std::fabs(*x - *y) < 0.005;
    };
    return filled.SizeIndex == SizeIndex && filled.Portrait == Portrait && same(filled.WidthText, WidthText) &&
           same(filled.HeightText, HeightText) && same(filled.MarginLeftText, MarginLeftText) &&
           same(filled.MarginTopText, MarginTopText) && same(filled.MarginRightText, MarginRightText) &&
           same(filled.MarginBottomText, MarginBottomText) && same(filled.DxText, DxText) && same(filled.DyText, DyText) &&
           same(filled.LabelWidthText, LabelWidthText) && same(filled.LabelHeightText, LabelHeightText);
}

void TPageSetupModel::SizeHandler()
{
    FUpdating = true;
    // SizeIndex must index Sizes, and the header places the custom size first.
    const int code = Sizes[static_cast<size_t>(SizeIndex)].Code;
    const double w = ReadFieldNumber(WidthText).value_or(0);
    const double h = ReadFieldNumber(HeightText).value_or(0);
    double paperWidth = 0;
    double paperHeight = 0;
    // With the custom size chosen, each call exchanges the two fields, so width 100 and height 50
    // become width 50 and height 100. This happens both when switching orientation and when
    // choosing the custom size from the list.
    if (code == 256) {
        // The custom size is handed over as paper width h and height w:
        // the two fields exchange their values.
        paperWidth = h;
        paperHeight = w;
    } else {
        QSizeF size = TPrinterService::SizeOfCode(code);
        // Falls back to the list's own size when the printer service gives no size for the code.
        if (size.isEmpty())
            size = Sizes[static_cast<size_t>(SizeIndex)].SizeMm;
        // Landscape transposes the portrait size, so 210 × 297 becomes 297 × 210.
        if (!Portrait)
            size.transpose();
        paperWidth = size.width();
        paperHeight = size.height();
    }
    WidthText = FormatMillimetres(paperWidth);
    HeightText = FormatMillimetres(paperHeight);
    FUpdating = false;
}

QChar TPageSetupModel::FilterKey(QChar key, bool gapField)
{
    const QChar separator = TSystemLocale::DecimalSeparator();
    // Gap fields accept either '.' or ',' and turn it into the locale's separator; other fields
    // take only the locale's own separator.
    if (gapField && (key == u'.' || key == u','))
        key = separator;
    // Only ASCII digits pass, so digits from other scripts are refused.
    if (key.isDigit() && key.unicode() < 128)
        return key;
    if (key == u'\b' || key == u'\r' || key == u'\n' || key == separator)
        return key;
    return QChar();
}

QString TPageSetupModel::Refusal() const
{
    // Reports the first field whose number exceeds the document limit. A field that cannot be read
    // passes this check and is dealt with below or by Accept.
    for (const QString* field : {&WidthText, &HeightText, &MarginLeftText, &MarginTopText, &MarginRightText,
                                 &MarginBottomText, &DxText, &DyText, &LabelWidthText, &LabelHeightText}) {
        const std::optional<double> value = ReadFieldNumber(*field);
        if (value && std::fabs(*value) > layout::kMaxDocumentMm)
            return _("Значение %s мм вне допустимых пределов: от -10000 до 10000 мм", {field->trimmed()});
    }
    const std::optional<double> labelWidth = ReadFieldNumber(LabelWidthText);
    const std::optional<double> labelHeight = ReadFieldNumber(LabelHeightText);
    if (!labelWidth || !labelHeight || *labelWidth <= 0 || *labelHeight <= 0)
        return _("Ширина и высота тавки должны быть больше нуля");
    const double labelWidthMm = *labelWidth;
    const double labelHeightMm = *labelHeight;
    // The label with the sheet's margins must fit the sheet.
    const TParamTavka sheet = Accept();
    const double needWidth = labelWidthMm + sheet.Page.Margin.Left + sheet.Page.Margin.Right;
    const double needHeight = labelHeightMm + sheet.Page.Margin.Top + sheet.Page.Margin.Bottom;
    if (needWidth > sheet.Page.Width || needHeight > sheet.Page.Height)
        return _("Тавка %s x %s мм с полями листа не помещается на лист %s x %s мм",
                 {FormatMillimetres(labelWidthMm), FormatMillimetres(labelHeightMm),
                  FormatMillimetres(sheet.Page.Width), FormatMillimetres(sheet.Page.Height)});
    const double dx = ReadFieldNumber(DxText).value_or(0);
    const double dy = ReadFieldNumber(DyText).value_or(0);
    // With a width of 50, a dx of -50 is refused, but -49.9 is allowed.
    if (labelWidthMm > 0 && dx <= -labelWidthMm)
        return _("Отступ между тавками по оси X должен быть больше минус ширины тавки (-%s мм): иначе тавки лягут одна на другую",
                 {FormatMillimetres(labelWidthMm)});
    if (labelHeightMm > 0 && dy <= -labelHeightMm)
        return _("Отступ между тавками по оси Y должен быть больше минус высоты тавки (-%s мм): иначе тавки лягут одна на другую",
                 {FormatMillimetres(labelHeightMm)});
    // Every position of the sheet is listed (the calibration's test sheet
    // draws each one): a sheet of thousands of tiny labels is no stock.
    const layout::TSheetGrid grid = layout::SheetGridOf(SheetOf(sheet), labelWidthMm, labelHeightMm);
    // The grid is computed from the same rounded sheet, so the count matches what will later be
    // drawn.
    if (grid.Count() > layout::kMaxLabelsPerSheet)
        return _("На листе поместится тавок: %s (%s × %s), а допускается не больше %s. Увеличьте тавку или отступы между тавками",
                 {QString::number(grid.Count()), QString::number(grid.Columns), QString::number(grid.Rows),
                  QString::number(layout::kMaxLabelsPerSheet)});
    return QString();
}

double TPageSetupModel::LabelWidthMm() const
{
    // A field that cannot be read gives 0, and negative values are raised to 0.
    return std::clamp(ReadFieldNumber(LabelWidthText).value_or(0), 0.0, layout::kMaxDocumentMm);
}

double TPageSetupModel::LabelHeightMm() const
{
    return std::clamp(ReadFieldNumber(LabelHeightText).value_or(0), 0.0, layout::kMaxDocumentMm);
}

TParamTavka TPageSetupModel::Accept() const
{
    // Fractional millimetres of the paper (sizes defined in inches) go to
    // the nearest whole millimetre, margins to the nearest tenth; the
    // limits keep every value a whole number can hold.
    auto whole = [](const QString& text, int fallback) {
        const std::optional<double> value = ReadFieldNumber(text);
        // Rounds half away from zero, so 215.9 gives 216. Clamping first keeps the value within
        // what an int can hold, and a field that cannot be read takes the fallback.
        return value ? static_cast<int>(std::lround(std::clamp(*value, -layout::kMaxDocumentMm, layout::kMaxDocumentMm)))
                     : fallback;
    };
    auto margin = [](const QString& text) {
        const std::optional<double> value = ReadFieldNumber(text);
        // A margin that cannot be read becomes 0.
        return value ? MarginTenths(std::clamp(*value, -layout::kMaxDocumentMm, layout::kMaxDocumentMm)) : 0.0;
    };
    TParamTavka result;
    result.Page.Orient = Portrait ? 0 : 1;
    // SizeIndex must be a valid index into Sizes.
    result.Page.Size = Sizes[static_cast<size_t>(SizeIndex)].Code;
    result.Page.Width = whole(WidthText, 80);
    result.Page.Height = whole(HeightText, 80);
    result.Page.Margin.Left = margin(MarginLeftText);
    result.Page.Margin.Top = margin(MarginTopText);
    result.Page.Margin.Right = margin(MarginRightText);
    result.Page.Margin.Bottom = margin(MarginBottomText);
    // Gaps keep their fractions and are only clamped; a gap that cannot be read becomes 0.
    result.dx = std::clamp(ReadFieldNumber(DxText).value_or(0), -layout::kMaxDocumentMm, layout::kMaxDocumentMm);
    result.dy = std::clamp(ReadFieldNumber(DyText).value_or(0), -layout::kMaxDocumentMm, layout::kMaxDocumentMm);
    // Takes whichever printer is current now, which ChoosePrinter may already have changed.
    result.PrinterName = TPrinterService::CurrentPrinter();
    return result;
}
