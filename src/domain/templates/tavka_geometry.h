#pragma once

#include <QString>

namespace pugi { class xml_node; }

// The sheet around the labels of a template: paper, orientation, margins
// (millimetres to a tenth: a stock's 0.5 mm margin is kept) and the gaps
// between labels.
struct TPageMargin
{
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};
// A margin as the sheet keeps it: to the nearest tenth of a millimetre.
double MarginTenths(double millimetres);

struct TPageParam
{
    int Orient = 0;   // 0 portrait, 1 landscape
    int Size = 9;     // paper size code, 256 custom
    int Width = 210;  // mm
    int Height = 297; // mm
    TPageMargin Margin;
};

struct TParamTavka
{
    double dx = 0; // mm between labels of a row
    double dy = 0; // mm below each label
    TPageParam Page;
    QString PrinterName;

    // A template document without the element.
    static TParamTavka DocumentDefaults(const QString& currentPrinter);
    // A new template.
    static TParamTavka NewShablonDefaults(const QString& currentPrinter);
};

// Every number of a "TavkaParam" element (gaps, sheet size, margins) is
// finite and within the document limits (10 m); false with the value named
// otherwise.
bool CheckTavkaParamNumbers(const pugi::xml_node& tavkaParam, QString* error);

// "TavkaParam": DX, DY and PageParam, every value written every time.
// The margins are whole millimetres there, as earlier versions read them;
// a margin with tenths has its exact value beside ("MarginTopExact").
void WriteTavkaParam(const TParamTavka& param, pugi::xml_node& root);
// The gaps of a "TavkaParam" element (1.0 when missing).
void ReadTavkaGaps(const pugi::xml_node& tavkaParam, TParamTavka& param);
// The page values of "PageParam" (the document defaults for missing
// elements; a stored size 281 is read as 256; an exact margin counts where
// it rounds to its whole one, which an earlier version may have changed
// alone). The printer name is returned, not applied.
QString ReadPageParam(const pugi::xml_node& tavkaParam, TParamTavka& param);
