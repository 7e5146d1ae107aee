#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The label stock catalogue: sheets of labels and thermal rolls with their
// geometry, so that the page setup is chosen rather than typed. It is read
// from "LabelStocks.xml" in the program folder, the person's own file of
// that name in the settings folder, and the rectangular sheet products of
// gLabels' templates where they are installed.
struct TLabelStock
{
    QString Name;
    QString Maker; // gLabels' brand, for finding it
    QString Code;  // gLabels' part, for finding it
    bool Roll = false;
    int PaperSize = 256; // a standard paper's code, 256 custom
    double PageWidth = 0, PageHeight = 0; // mm
    double LabelWidth = 0, LabelHeight = 0;
    double MarginLeft = 0, MarginTop = 0;
    double PitchX = 0, PitchY = 0; // from one label's left (top) to the next one's
    int Columns = 1, Rows = 1;

    // What the list shows (and the search looks through).
    QString Title() const;
};

// The stocks of one catalogue file ("<LabelStocks><Stock .../></LabelStocks>");
// false with the reason when it cannot be read. A missing file is empty.
// A stock with a number that is none, or is beyond its range (sizes and
// pitches above 0 up to 10 m, margins within 10 m, up to 1000 columns and
// 10,000 rows), is left out, and why is added to refused.
bool ReadLabelStocks(const QString& file, std::vector<TLabelStock>& stocks, QString* error = nullptr,
                     QStringList* refused = nullptr);
// Adds the stock to a catalogue file, or replaces one of the same name.
bool SaveLabelStock(const QString& file, const TLabelStock& stock, QString* error = nullptr);
// The rectangular products of gLabels' template files in a folder (those
// whose numbers are beyond the ranges above are left out).
void ReadGlabelsTemplates(const QString& folder, std::vector<TLabelStock>& stocks);
// Where gLabels keeps its templates on this system.
QStringList GlabelsTemplateFolders();
// A gLabels length ("63.5mm", "8.5in", "612pt", "2cm", a bare number in
// points) in millimetres; 0 when it is not one or is beyond 10 m.
double GlabelsLength(const QString& text);

// The whole catalogue: the program folder's stocks, the person's own, then
// gLabels' products. What could not be read, in words, goes to problems.
std::vector<TLabelStock> LabelStockCatalogue(QStringList* problems = nullptr);
// The person's own catalogue file (in the settings folder).
QString UserLabelStockFile();

// The page setup a stock gives, in the page setup's own terms: the sheet
// (margins to a tenth of a millimetre) and a label that the sheet's columns take
// exactly. A label that fills its column exactly does not count as
// fitting, so the label is made a hair (under 0.3 mm) narrower and shorter
// and the gaps take the difference: the labels stand where the stock has
// them.
struct TStockPageSetup
{
    int PaperSize = 256;
    double PageWidth = 0, PageHeight = 0;
    double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    double Dx = 0, Dy = 0;
    double LabelWidth = 0, LabelHeight = 0;
};
TStockPageSetup PageSetupOf(const TLabelStock& stock);
