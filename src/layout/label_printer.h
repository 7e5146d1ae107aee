#pragma once

#include <QString>

// A label printer spoken to in its own language: how it is set up and
// what follows each label. The system driver is the default; ZPL and TSPL
// printers get each page as one picture at their dots.
namespace layout {

enum class TPrinterLanguage { SystemDriver, Zpl, Tspl };
enum class TLabelMedia { Gap, BlackMark, Continuous };
enum class TAfterLabel { TearOff, Peel, Cut };

struct TLabelPrinterSetup
{
    TPrinterLanguage Language = TPrinterLanguage::SystemDriver;
    int Dpi = 203; // 203, 300 or 600
    // On the printer's own scale (ZPL 0-30, TSPL 0-15); -1 leaves the
    // printer's setting.
    int Darkness = -1;
    // Inches a second; 0 leaves the printer's setting.
    int Speed = 0;
    TLabelMedia Media = TLabelMedia::Gap;
    double GapMm = 3; // the gap or the black mark between labels
    TAfterLabel After = TAfterLabel::TearOff;
    int CutEvery = 1; // labels between cuts
    // "socket://host:port" sends straight to the printer; empty: a raw job
    // on the system's print queue of the printer's name.
    QString Address;

    bool SpeaksLanguage() const { return Language != TPrinterLanguage::SystemDriver; }
    bool operator==(const TLabelPrinterSetup&) const = default;
};

inline constexpr int kDpiChoices[] = {203, 300, 600};
// The darkest setting of the language's scale.
int MaxDarkness(TPrinterLanguage language);
inline constexpr int kMaxSpeed = 14;
inline constexpr int kMaxCutEvery = 9999;
inline constexpr double kMaxGapMm = 30;

// The names settings files and commands use: "driver", "ZPL", "TSPL";
// gap, mark, continuous; tear, peel, cut.
QString LanguageName(TPrinterLanguage language);
bool LanguageFromName(const QString& name, TPrinterLanguage& language);
QString MediaName(TLabelMedia media);
bool MediaFromName(const QString& name, TLabelMedia& media);
QString AfterLabelName(TAfterLabel after);
bool AfterLabelFromName(const QString& name, TAfterLabel& after);

// The setup's values brought into their ranges (a file edited by hand).
TLabelPrinterSetup Bounded(const TLabelPrinterSetup& setup);

} // namespace layout
