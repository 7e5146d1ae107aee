#pragma once

#include "copies_columns.h"
#include "label_printer_settings.h"
#include "printer_calibration.h"

#include <QString>

namespace pugi { class xml_node; }

// What "Сохранить шаблон" does: save with a dialog (wmPrint) or save the
// template a host asked to edit and tell the host (wmEditShablon).
enum TWorkMode { wmNone, wmPrint, wmEditShablon };

// The program's options, read from and written to "TavkaSettings.xml"
// (the "DesignParam" element) together with the stored parameters.
class TOprionProgram
{
public:
    // Sets the initial values and creates the per-user folder.
    TOprionProgram();

    TWorkMode FWorkMode = wmPrint;
    bool FEmbeddedMode = false;
    QString FAppDataPath;
    QString FEditedShablon;
    qint32 FExtProgramHandle = 0;
    QString FExportSettingCSV;
    qint32 FActiveTabWindow = 0; // 0 label window, 1 data window
    QString FCurrentLanguage = QStringLiteral("ru");
    QString FPrintDataDefaultFolder;

    // Kept for the main window and the designer, which read and set them.
    int FScaleIndex = 2;
    int FGridStepIndex = 2;
    int FWindowWidth = 1024;
    int FWindowHeight = 720;
    int FWindowState = 0; // 0 normal, 1 minimised, 2 maximised

    // The code pages standing for the Windows ANSI and OEM code pages;
    // empty: those of the interface language.
    QString FAnsiCodePage;
    QString FOemCodePage;
    // The page "Видеоматериалы" opens in the desktop's browser.
    QString FVideoUrl = QString::fromUtf8(kDefaultVideoUrl);
    // The token the archiver program expects after "/SN=" (a setting, not
    // a constant of the program).
    QString FArchiverToken = QString::fromUtf8(kDefaultArchiverToken);

    // The print journal: empty for the SQLite file in the settings folder,
    // a "postgresql://user@host/db" address for a shop's server, "off" for
    // none; the days a run is kept.
    QString FJournalDatabase;
    int FJournalDays = 730;
    // The printers' calibrations (printing only, never exports).
    std::vector<TPrinterCalibration> FPrinterCalibrations;
    const TPrinterCalibration* CalibrationOf(const QString& printer) const;
    // Replaces the printer's calibration, or adds it.
    void SetCalibration(const TPrinterCalibration& calibration);
    // The printers spoken to in their own language (ZPL, TSPL), beside
    // their calibrations.
    std::vector<TLabelPrinterSettings> FLabelPrinters;
    // The person's choices of the copies column, per set of columns.
    TCopiesColumnChoices FCopiesColumns;

    static constexpr const char* kDefaultVideoUrl = "https://www.youtube.com/results?search_query=%D0%A2%D0%9E%D0%A0%D0%95%D0%9B-%D0%A2%D0%B0%D0%B2%D0%BA%D0%B0";
    static constexpr const char* kDefaultArchiverToken = "00000000";

    QString ExePath() const;
    QString GetSettingPath() const;
    QString GetTavkaFileSettings() const;
    QString GetFormFileSettings() const;
    // The journal's SQLite file in the settings folder.
    QString GetJournalFile() const;
    void SetWorkMode(TWorkMode mode) { FWorkMode = mode; }

    // The options of a "DesignParam" element; missing elements give their
    // defaults (the window size keeps its current value). What was not
    // taken, in words, goes to refused.
    void ReadDesignParam(const pugi::xml_node& designParam, QStringList* refused = nullptr);
    // Appends a "DesignParam" element with every option.
    void WriteDesignParam(pugi::xml_node& root) const;

    // Sets the ANSI and OEM code pages from the options or the language.
    void ApplyCodePages() const;
};
