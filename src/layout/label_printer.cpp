/*
 * Maps the printer setup's enumerations to and from the names used by settings files and commands,
 * and brings a setup read from outside back into its ranges. Each name function falls back to the
 * default's name for a value outside its cases. Each parser returns false and leaves its output
 * untouched on an unknown name, so callers keep their previous value.
 */
#include "label_printer.h"

#include <algorithm>
#include <cmath>

namespace layout {

int MaxDarkness(TPrinterLanguage language)
{
    return language == TPrinterLanguage::Tspl ? 15 : 30;
}

QString LanguageName(TPrinterLanguage language)
{
    switch (language) {
    case TPrinterLanguage::Zpl:
        return QStringLiteral("ZPL");
    case TPrinterLanguage::Tspl:
        return QStringLiteral("TSPL");
    case TPrinterLanguage::SystemDriver:
        break;
    }
    return QStringLiteral("driver");
}

bool LanguageFromName(const QString& name, TPrinterLanguage& language)
{
    // Language names match ignoring case and surrounding spaces, so " tspl " reads as TSPL.
    const QString n = name.trimmed();
    if (n.compare(QLatin1String("ZPL"), Qt::CaseInsensitive) == 0)
        language = TPrinterLanguage::Zpl;
    else if (n.compare(QLatin1String("TSPL"), Qt::CaseInsensitive) == 0)
        language = TPrinterLanguage::Tspl;
    else if (n.compare(QLatin1String("driver"), Qt::CaseInsensitive) == 0)
        language = TPrinterLanguage::SystemDriver;
    else
        return false;
    return true;
}

QString MediaName(TLabelMedia media)
{
    switch (media) {
    case TLabelMedia::BlackMark:
        return QStringLiteral("mark");
    case TLabelMedia::Continuous:
        return QStringLiteral("continuous");
    case TLabelMedia::Gap:
        break;
    }
    return QStringLiteral("gap");
}

bool MediaFromName(const QString& name, TLabelMedia& media)
{
    // The name is trimmed and lowercased before comparing, so "Mark" reads as a black mark.
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("gap"))
        media = TLabelMedia::Gap;
    else if (n == QLatin1String("mark"))
        media = TLabelMedia::BlackMark;
    else if (n == QLatin1String("continuous"))
        media = TLabelMedia::Continuous;
    else
        return false;
    return true;
}

QString AfterLabelName(TAfterLabel after)
{
    switch (after) {
    case TAfterLabel::Peel:
        return QStringLiteral("peel");
    case TAfterLabel::Cut:
        return QStringLiteral("cut");
    case TAfterLabel::TearOff:
        break;
    }
    return QStringLiteral("tear");
}

bool AfterLabelFromName(const QString& name, TAfterLabel& after)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("tear"))
        after = TAfterLabel::TearOff;
    else if (n == QLatin1String("peel"))
        after = TAfterLabel::Peel;
    else if (n == QLatin1String("cut"))
        after = TAfterLabel::Cut;
    else
        return false;
    return true;
}

// A dpi not among the choices becomes 203. Darkness is clamped to the language already in the
// setup: 25 becomes 15 under TSPL and stays 25 under ZPL, while -1 stays in both.
TLabelPrinterSetup Bounded(const TLabelPrinterSetup& setup)
{
    TLabelPrinterSetup result = setup;
    if (std::find(std::begin(kDpiChoices), std::end(kDpiChoices), result.Dpi) == std::end(kDpiChoices))
        result.Dpi = 203;
    result.Darkness = std::clamp(result.Darkness, -1, MaxDarkness(result.Language));
    result.Speed = std::clamp(result.Speed, 0, kMaxSpeed);
    // A gap that is not a finite number falls back to 3 mm; a finite one is clamped to 0-30 mm.
    result.GapMm = std::isfinite(result.GapMm) ? std::clamp(result.GapMm, 0.0, kMaxGapMm) : 3.0;
    // Cutting happens every 1 to 9999 labels, so 0 becomes 1.
    result.CutEvery = std::clamp(result.CutEvery, 1, kMaxCutEvery);
    return result;
}

} // namespace layout
