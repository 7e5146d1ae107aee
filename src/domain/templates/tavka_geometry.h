#pragma once

#include <QString>

namespace pugi { class xml_node; }

// The sheet around the labels of a template: paper, orientation, margins
// (whole millimetres) and the gaps between labels.
struct TPageMargin
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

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
void WriteTavkaParam(const TParamTavka& param, pugi::xml_node& root);
// The gaps of a "TavkaParam" element (1.0 when missing).
void ReadTavkaGaps(const pugi::xml_node& tavkaParam, TParamTavka& param);
// The page values of "PageParam" (the document defaults for missing
// elements; a stored size 281 is read as 256). The printer name is
// returned, not applied.
QString ReadPageParam(const pugi::xml_node& tavkaParam, TParamTavka& param);
