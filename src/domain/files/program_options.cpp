/*
 * Defines the program options: file locations built on the settings folder, and reading and
 * writing the options as "DesignParam" child elements. Read and write use the same element names
 * in the same order. The printers' calibrations and label printers are handled by their own
 * readers and writers. Lookups by printer name ignore letter case, matching
 * ReplacePrinterCalibration. ApplyCodePages takes the code pages from the language unless a known
 * page is set.
 */
#include "program_options.h"

#include "code_pages.h"
#include "program_paths.h"
#include "xml_values.h"

// AppDataPath also creates the per-user folder, so it exists once the options are built.
TOprionProgram::TOprionProgram()
    : FAppDataPath(TProgramPaths::AppDataPath())
{
}

QString TOprionProgram::ExePath() const
{
    return TProgramPaths::ExePath();
}

QString TOprionProgram::GetSettingPath() const
{
    return TProgramPaths::GetSettingPath();
}

QString TOprionProgram::GetTavkaFileSettings() const
{
    // GetSettingPath ends with a separator, so plain concatenation gives the full file path.
    return GetSettingPath() + QStringLiteral("TavkaSettings.xml");
}

QString TOprionProgram::GetJournalFile() const
{
    return GetSettingPath() + QStringLiteral("PrintJournal.sqlite");
}

QString TOprionProgram::GetFormFileSettings() const
{
    return GetSettingPath() + QStringLiteral("TavkaFormSettings.xml");
}

void TOprionProgram::ReadDesignParam(const pugi::xml_node& node, QStringList* refused)
{
    // These defaults match the member initialisers, so a missing element reads back as a fresh
    // object would.
    FScaleIndex = XmlInt(node, "ScaleIndex", 2);
    FGridStepIndex = XmlInt(node, "GridStepIndex", 2);
    // The window size falls back to its current value, not to a constant, so a missing Width keeps
    // whatever was set before the call.
    FWindowWidth = XmlInt(node, "Width", FWindowWidth);
    FWindowHeight = XmlInt(node, "Height", FWindowHeight);
    FWindowState = XmlInt(node, "WindowState", 0);
    FExportSettingCSV = XmlText(node, "ExportCSVSetting");
    FEmbeddedMode = XmlBool(node, "EmbeddedMode", false);
    FActiveTabWindow = XmlInt(node, "ActiveTabOnStop", 0);
    FCurrentLanguage = XmlText(node, "Language", QStringLiteral("ru"));
    FPrintDataDefaultFolder = XmlText(node, "PrintDataDefaultFolder");
    FAnsiCodePage = XmlText(node, "AnsiCodePage");
    FOemCodePage = XmlText(node, "OemCodePage");
    FVideoUrl = XmlText(node, "VideoUrl", QString::fromUtf8(kDefaultVideoUrl));
    FArchiverToken = XmlText(node, "ArchiverToken", QString::fromUtf8(kDefaultArchiverToken));
    FJournalDatabase = XmlText(node, "JournalDatabase");
    FJournalDays = XmlInt(node, "JournalDays", 730);
    // Both readers add their reasons to the same refused list, calibrations first.
    ReadPrinterCalibrations(node, FPrinterCalibrations, refused);
    ReadLabelPrinters(node, FLabelPrinters, refused);
    FCopiesColumns.Read(node);
}

void TOprionProgram::WriteDesignParam(pugi::xml_node& root) const
{
    // Each call appends another "DesignParam" element; the caller chooses the root.
    pugi::xml_node node = root.append_child("DesignParam");
    WriteXmlInt(node, "ScaleIndex", FScaleIndex);
    WriteXmlInt(node, "GridStepIndex", FGridStepIndex);
    WriteXmlInt(node, "Width", FWindowWidth);
    WriteXmlInt(node, "Height", FWindowHeight);
    WriteXmlInt(node, "WindowState", FWindowState);
    WriteXmlText(node, "ExportCSVSetting", FExportSettingCSV);
    WriteXmlBool(node, "EmbeddedMode", FEmbeddedMode);
    WriteXmlInt(node, "ActiveTabOnStop", FActiveTabWindow);
    WriteXmlText(node, "Language", FCurrentLanguage);
    WriteXmlText(node, "PrintDataDefaultFolder", FPrintDataDefaultFolder);
    // Additions of this platform, after the elements every reader knows.
    WriteXmlText(node, "AnsiCodePage", FAnsiCodePage);
    WriteXmlText(node, "OemCodePage", FOemCodePage);
    WriteXmlText(node, "VideoUrl", FVideoUrl);
    WriteXmlText(node, "ArchiverToken", FArchiverToken);
    WriteXmlText(node, "JournalDatabase", FJournalDatabase);
    WriteXmlInt(node, "JournalDays", FJournalDays);
    // This writes nothing when there are no calibrations, leaving the element out.
    WritePrinterCalibrations(node, FPrinterCalibrations);
    WriteLabelPrinters(node, FLabelPrinters);
    FCopiesColumns.Write(node);
}

// The pointer points into FPrinterCalibrations and is valid only until that vector changes, for
// example through SetCalibration appending a new entry. The first entry whose name matches in any
// letter case is returned; nullptr if there is none.
const TPrinterCalibration* TOprionProgram::CalibrationOf(const QString& printer) const
{
    for (const TPrinterCalibration& calibration : FPrinterCalibrations) {
        if (calibration.Name.compare(printer, Qt::CaseInsensitive) == 0)
            return &calibration;
    }
    return nullptr;
}

void TOprionProgram::SetCalibration(const TPrinterCalibration& calibration)
{
    for (TPrinterCalibration& known : FPrinterCalibrations) {
        if (known.Name.compare(calibration.Name, Qt::CaseInsensitive) == 0) {
            // The whole entry is replaced, so the stored name takes the letter case of the new
            // one.
            known = calibration;
            return;
        }
    }
    FPrinterCalibrations.push_back(calibration);
}

void TOprionProgram::ApplyCodePages() const
{
    // The language's pages are set first, so an empty or unknown page name below leaves the
    // language's page in place.
    TCodePages::SetFromLanguage(FCurrentLanguage);
    // A name is used only when non-empty and known to TCodePages; otherwise the setting is
    // ignored.
    if (!FAnsiCodePage.isEmpty() && TCodePages::IsKnownCodePage(FAnsiCodePage.toLatin1()))
        TCodePages::SetAnsiName(FAnsiCodePage.toLatin1());
    if (!FOemCodePage.isEmpty() && TCodePages::IsKnownCodePage(FOemCodePage.toLatin1()))
        TCodePages::SetOemName(FOemCodePage.toLatin1());
}
