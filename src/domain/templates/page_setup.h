#pragma once

#include "label_stocks.h"
#include "tavka_geometry.h"

#include "layout/printer_service.h"

#include <QStringList>

#include <optional>

#include <vector>

// The rules of the page-setup dialog ("Параметры страницы") as a model the
// dialog drives: the printer and paper size lists, the size handler that
// keeps width and height in step with size and orientation, the typing
// rules and what OK writes.
class TPageSetupModel
{
public:
    // Fills the fields from the template's values and its label's size.
    TPageSetupModel(const TParamTavka& current, double labelWidthMm, double labelHeightMm);

    QStringList Printers;
    int PrinterIndex = -1;
    std::vector<layout::TPaperSize> Sizes; // the custom size first
    int SizeIndex = 0;
    QString WidthText, HeightText;
    bool Portrait = true;
    QString MarginLeftText, MarginTopText, MarginRightText, MarginBottomText;
    QString DxText, DyText;
    // The label's own size, the layout page's.
    QString LabelWidthText, LabelHeightText;

    // Makes the printer the current printer at once (also when the dialog
    // is then cancelled); the size list stays.
    void ChoosePrinter(int index);
    // Size and orientation changes run the size handler.
    void ChooseSize(int index);
    void SetPortrait(bool portrait);
    // Typing into width or height selects the custom size.
    void TypeWidth(const QString& text);
    void TypeHeight(const QString& text);

    // The keys a field takes: digits, Backspace, Enter and the decimal
    // separator; the gap fields first turn '.' and ',' into the separator.
    // Nothing (a null character) when the key is refused.
    static QChar FilterKey(QChar key, bool gapField);

    // Why OK must not close the dialog: a number beyond 10 m, a label size
    // that is not a positive number, a label that does not fit the sheet
    // within its margins, or a gap that would put a label entirely over its
    // neighbour (a gap of minus the label's size or less). Empty when the
    // fields are acceptable.
    QString Refusal() const;

    // A stock of the catalogue fills the fields: the paper (its standard
    // size when it has one), margins, gaps and the label's size.
    void ApplyStock(const TStockPageSetup& stock);
    // Whether the fields are those the stock fills them with.
    bool Matches(const TStockPageSetup& stock) const;

    // What OK writes: the sheet, and the label's size in millimetres.
    TParamTavka Accept() const;
    double LabelWidthMm() const;
    double LabelHeightMm() const;

private:
    void SizeHandler();

    bool FUpdating = false;
};

// A field's number: '.' and ',' both decimal separators, blanks ignored;
// nothing when it is not a number.
std::optional<double> ReadFieldNumber(const QString& text);
// A whole number without decimals, any other value with two.
QString FormatMillimetres(double value);
// A margin to the tenth of a millimetre it is kept to: "5", "0,5".
QString FormatMargin(double value);
