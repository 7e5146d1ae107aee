/*
 * Builds a one-page prepared report for a label printer's test label. It creates a layout report
 * with a data page and one report page sized to the label. That page holds an edge frame, three
 * text lines, a Code 128 barcode and a millimetre ruler. The report is then laid out on a sheet of
 * the same size and paired with a source of one row and no values. Add places each view from
 * millimetres in report units, and AddText turns a placed view into a one-line memo with a fixed
 * font.
 */
#include "test_label.h"

#include "layout_objects.h"
#include "units.h"

#include <algorithm>

namespace layout {

namespace {

// One label without variables.
class TNoValues : public TLabelSource
{
public:
    // One row, so the layout places the label exactly once.
    int RowCount() const override { return 1; }
    // Every variable lookup fails, so nothing is filled in from data.
    bool Value(int, const QString&, QString&) const override { return false; }
};

template <typename T>
T* Add(TReportPage& page, const QString& name, double left, double top, double width, double height)
{
    auto view = std::make_unique<T>();
    view->Name = name;
    view->Left = MmToUnits(left);
    view->Top = MmToUnits(top);
    // Sizes below zero are clamped to zero, which matters on the smallest labels, where the
    // barcode's height can come out negative.
    view->Width = MmToUnits(std::max(0.0, width));
    view->Height = MmToUnits(std::max(0.0, height));
    return static_cast<T*>(page.AddChild(std::move(view)));
}

TMemoView* AddText(TReportPage& page, const QString& name, double top, double width, double height, const QString& text)
{
    // The memo is inset 1 mm on each side: left 1, width less 2.
    auto* memo = Add<TMemoView>(page, name, 1, top, width - 2, height);
    memo->Text = text;
    // With expressions off, the printer's name and the setup text are printed as given.
    memo->AllowExpressions = false;
    memo->WordWrap = false;
    memo->ParentFont = false;
    memo->Font.Name = QStringLiteral("DejaVu Sans");
    // The font height is 60 % of the line's height in report units, kept within 6..20, and stored
    // negated.
    memo->Font.Height = -std::clamp(static_cast<int>(MmToUnits(height) * 0.6), 6, 20);
    return memo;
}

} // namespace

TPreparedReport MakeTestLabel(const TTestLabel& label)
{
    // Both sides are at least 10 mm. At 10 mm high, line is 10/7 ≈ 1.43 and the barcode's height
    // 10 − 4.29 − 6 < 0, which Add clamps to 0.
    const double w = std::max(10.0, label.WidthMm);
    const double h = std::max(10.0, label.HeightMm);
    auto report = std::make_unique<TLayoutReport>();
    report->Children.push_back(std::make_unique<TDataPage>());
    auto page = std::make_unique<TReportPage>();
    page->Name = QStringLiteral("Page1");
    page->PaperWidth = w;
    page->PaperHeight = h;
    page->PaperSize = 256;
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
    page->UpdateDimensions();
    TReportPage& p = *page;
    // The label's edge, a hair inside: where it falls shows the home.
    auto* edge = Add<TShapeView>(p, QStringLiteral("Edge"), 0.2, 0.2, w - 0.4, h - 0.4);
    edge->Frame.Width = 1;
    // Three text lines take at most 5 mm each. For a 40 mm label, line = min(5, 5.71) = 5, the
    // barcode starts at 16.5 mm and is 40 − 15 − 6 = 19 mm high.
    const double line = std::min(5.0, h / 7);
    AddText(p, QStringLiteral("Title"), 1, w, line, QStringLiteral("Тавка: проверка принтера"));
    AddText(p, QStringLiteral("Printer"), 1 + line, w, line, label.Printer);
    AddText(p, QStringLiteral("Setup"), 1 + 2 * line, w, line,
            label.Setup + QStringLiteral("  ") + label.Date.toString(QStringLiteral("dd.MM.yyyy")));
    auto* barcode = Add<TBarcodeView>(p, QStringLiteral("BarCode1"), 2, 1 + 3 * line + 0.5, w - 4, h - 3 * line - 6);
    barcode->BarType = QStringLiteral("bcCode128");
    barcode->Text = QStringLiteral("TAVKA-TEST");
    barcode->AutoSize = false;
    barcode->HAlign = QStringLiteral("haCenter");
    // A millimetre ruler along the bottom edge.
    for (int mm = 1; mm < static_cast<int>(w); ++mm) {
        // A tick is 3 mm long at multiples of 10, 2 mm at multiples of 5 and 1 mm otherwise. It
        // rises from the bottom edge with zero width, so it is vertical. A 58 mm label gets ticks
        // 1..57.
        auto* tick = Add<TLineView>(p, QStringLiteral("Tick%1").arg(mm), mm, h - (mm % 10 == 0 ? 3 : mm % 5 == 0 ? 2 : 1),
                                    0, mm % 10 == 0 ? 3 : mm % 5 == 0 ? 2 : 1);
        tick->Frame.Width = 1;
    }
    report->Children.push_back(std::move(page));

    // The sheet repeats the page's size and paper code, so one label fills one sheet.
    TSheet sheet;
    sheet.PaperSize = 256;
    sheet.Width = w;
    sheet.Height = h;
    TPreparedReport prepared;
    prepared.AddItem(TPrintLayout::Build(*report, sheet), std::make_shared<TNoValues>());
    return prepared;
}

} // namespace layout
