#pragma once

#include "domain/print/print_queue.h"
#include "domain/print/print_tasks.h"
#include "domain/templates/embedded_images.h"
#include "domain/templates/tavka_geometry.h"
#include "journal/journal_types.h"
#include "layout/label_printer.h"
#include "layout/report_output.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDataTable;
class TParamTag;
class TCalcParam;
class TComplexParam;
struct TPrinterCalibration;
namespace pugi { class xml_node; }
namespace layout {
struct TPrintCalibration;
class TBarcodeView;
class TLayoutReport;
class TPartSketchView;
class TPreparedReport;
} // namespace layout
class TOprionProgram;
class TParamList;
class TPrintJournal;
class TUserInterface;
struct TTableActionState;
struct TTableFooter;

// The heart of the program: owns every long-lived object (the parameter
// list, the data table with its view and parameter panel, the copy buffer)
// and performs the operations. It has no widgets: the same workspace runs
// under the main window, in batch mode and in tests, and talks to the
// person only through TUserInterface.
class TTavkaWorkspace : public QObject
{
    Q_OBJECT

public:
    explicit TTavkaWorkspace(TUserInterface& ui, QObject* parent = nullptr);
    ~TTavkaWorkspace() override;

    TUserInterface& UI() const { return FUI; }
    TParamList& Params() const { return *FParams; }
    TDataTable& Table() const { return *FTable; }
    TOprionProgram& OptionProgram() const { return *FOptionProgram; }

    // ---- start-up and settings --------------------------------------------
    // The start-up sequence without windows: the settings file is read,
    // the interface language and its code pages are set.
    void Startup();
    // Reads the program settings file: fixed columns, stored parameters,
    // options. A file that cannot be read is set aside under a new name
    // (reported), and the program goes on with the built-in defaults.
    void LoadParamTavka();
    // Writes the program settings file (through a temporary file).
    bool SaveParamTavka(const QString& fileName);
    // "Загрузить" of the settings dialog: the file replaces the program
    // settings file and its stored parameters and options are taken; data
    // and template stay. A file that is not a settings file is reported
    // and changes nothing.
    bool LoadSettingsFile(const QString& fileName);

    // The one guard of every operation (command texts, actions, print
    // runs): an error that nothing handled (a value that cannot be
    // computed, memory running out, any exception) abandons the operation,
    // is reported (error box, or the log in silent mode) and the program
    // goes on. False when the operation was abandoned.
    bool RunOperation(const std::function<void()>& operation);
    // An action the person started from a window, under the same guard.
    // Silent mode, which a host's commands set for the process, does not
    // cover it: its messages and its preview show in the window.
    bool RunPersonsAction(const std::function<void()>& action);

    // The copy buffer: one line per copied record.
    const QStringList& BufferRecord() const { return FBufferRecord; }
    // The label data file last loaded; clearing the table keeps it.
    const QString& DataFile() const { return FDataFile; }
    void SetDataFile(const QString& path) { FDataFile = path; }

    // ---- record operations (selected records are given top to bottom) --
    int NewRecord();
    void CopyRecords(const std::vector<int>& selectedRecords);
    // Pastes the buffer before the focused record (-1: at the end) and
    // empties the buffer, also when the paste fails part-way.
    std::vector<int> PasteRecords(int focusedRecord);
    // Asks first; false when the person said no.
    bool DeleteRecords(const std::vector<int>& selectedRecords);
    bool ClearAllData();
    void ClearData();
    void DeleteDuplicates();

    // ---- data and constant parameters (the parameter panel) ---------------
    // "Добавить параметр": a data parameter with its column (refused with a
    // message when the name is in use). False when nothing was added.
    bool AddDataParam(const QString& name);
    // "Переименовать параметр": the parameter, its column and its panel
    // entry take the new name (refused when the name is in use, the
    // unchanged name included).
    bool RenameDataParam(const QString& name, const QString& newName);
    // "Удалить параметр": asks first; the parameter, its column and its
    // panel entry go.
    bool ActionDelParamExecute(const QString& name);
    void DeleteDataParam(const QString& name);
    // The constant parameters from the dialog's text; every constant gets a
    // shown column.
    void ApplyConstantParams(const QString& text);
    // The calculated / complex parameters of their list dialogs replace the
    // program's ones (copies are taken, in order) and their columns are
    // built again.
    void ApplyCalcParams(const std::vector<std::unique_ptr<TCalcParam>>& params);
    void ApplyComplexParams(const std::vector<std::unique_ptr<TComplexParam>>& params);

    // ---- label data --------------------------------------------------------
    // Loads a label data file or tab-separated text file into the table. A
    // missing file is looked for below the print-data default folder; the
    // current file is not read again. A file that cannot be read is
    // reported and changes nothing. False when nothing was loaded.
    bool OpenDataFile(const QString& path);
    // The same, but the file is read again even when it is the one in the
    // table (a person chose it: it may have changed since).
    bool ReloadDataFile(const QString& path);
    // Writes the rows the view lists, in its order.
    bool SaveTavkaDataToFile(const QString& path);
    // Before the table is replaced or the program ends: unsaved edits of
    // the table are asked about ("Данные изменены. Сохранить в файл?").
    // "Да" saves every record to the current data file when it is a label
    // data file (.tav), else to a name asked for. False when the person
    // cancelled or the save did not happen: nothing may be dropped then.
    // Nobody to ask: true.
    bool MayDropTableEdits();
    // Imports a dBase III table. False when nothing or not all was read.
    bool OpenDataFileDBF(const QString& path);
    // The cutting module's 74 standard parameters as empty data columns.
    void LoadStandartCuttingParam();
    // The question of a new template: take the standard parameters?
    void AskStandartCuttingParam();
    void ActionLoadDataFromFileExecute();
    void ActionLoadFromTXTExecute();
    void ActionLoadFromDBFExecute();
    void ActionLoadFromSheetExecute();
    void ActionLoadFromCSVExecute();
    // The sheet the next workbook loads ("/SHEET="): empty for the first.
    QString FSheetName;

    // ---- the copies ---------------------------------------------------------
    // The data column the copies come from, by name; empty when the copies
    // column's own cells give them ("TAVCopies" of the file, or typed).
    QString CopiesColumn() const;
    // Makes a data column give the copies (empty: none does); a person's
    // choice is remembered for the table's set of columns and taken again
    // when data of that set load. False when the data have no such column.
    bool SetCopiesColumn(const QString& name, bool remember);
    void ActionSaveDataToFileExecute();

    // ---- the parameter archive ------------------------------------------
    struct TArchiveContent
    {
        bool Settings = false; // "TavkaSettings.xml" with the stored parameters
        bool Shablon = false;  // the current template, when it has a file
        bool Data = false;     // "Data.tav" and the templates its rows name
    };
    // Writes the chosen parts into a zip file through the working folder;
    // entries of other names in an existing archive stay. Reported either
    // way; false when nothing was written.
    bool ExportParameterArchive(const QString& zipPath, const TArchiveContent& content);
    // Takes a set-up from a zip file: settings, templates ("*.tv*", opened
    // when there is exactly one) and data. Everything is extracted and
    // checked before anything changes, and put in place all together; a
    // damaged archive is reported and changes nothing. Entries outside the
    // top level or that are links are skipped with a log line.
    bool ImportParameterArchive(const QString& zipPath);

    // ---- the current template ------------------------------------------
    // The layout the designer edits; its first report page is the label.
    layout::TLayoutReport& Shablon() const { return *FShablon; }
    const QString& ShablonFile() const { return FShablonFile; }
    TParamTavka ParamTavka;
    TEmbededImageList& EmbededImageList() { return FEmbededImageList; }
    // The main window's caption for the current template.
    const QString& Caption() const { return FCaption; }
    // Whether a person answers questions (false in batch mode and while a
    // template is edited for a host).
    bool Interactive() const { return FInteractive; }
    void SetInteractive(bool interactive) { FInteractive = interactive; }

    // Opens a .tv, .tvx or .tsb template into the current template. A file
    // that does not exist changes nothing; one that cannot be read is
    // reported and changes nothing either.
    bool OpenShablonFile(const QString& fileName, bool reLoadDesigner, bool reloadParamTavka);
    // Writes the current template (.tvx: extended). Never into a .tsb file.
    bool SaveShablonToFile(const QString& fileName);
    // An empty 80 x 80 mm label with the new-template sheet.
    void NewShablon();
    // "TavkiShab.tv" (else "TavkiShab.tvx") from the program folder, else a
    // new template.
    void OpenDefaultShablon();
    // Points the label's picture objects at the data file's "Pictures".
    void SetPictureViewParam();
    // Takes the page setup the dialog confirmed (the sheet and the label's
    // size) and, when saveFile, saves the template file when there is one;
    // true when the file was written.
    bool ApplyPageSetup(const TParamTavka& param, double labelWidthMm, double labelHeightMm, bool saveFile = true);
    // The file a page setup is written into: the template's own, when it
    // is there and not of the older format (empty otherwise).
    QString PageSetupFile() const;
    void ActionNewShablonExecute();
    void ActionOpenShablonExecute();
    bool ActionSaveShablonExecute();
    // What the save dialog proposes: the template's own file (as a .tv
    // beside an older-format one); empty for a template never saved.
    QString ProposedShablonFile() const;

    // ---- data check and print run ------------------------------------------
    // How the next print comes out (set by the commands of a host).
    bool FSilentMode = false;
    QString FPrinterName;
    TPrintTasks FPrintTasks;
    bool FRunCuttingSimulator = false;
    bool FRunCSWithParam = true;
    QString FCuttingSimulatorApp;
    bool FExportToImageMode = false;
    QString FExportImageDir;
    QString FExportImageExt = QStringLiteral(".bmp");
    // Silent output as one PDF file (empty: none).
    QString FExportPdfFile;
    // Silent output in a label printer's language into a file (empty:
    // none), at this resolution.
    QString FExportZplFile;
    QString FExportTsplFile;
    int FExportDpi = 203;
    // The first label's position on the first sheet ("/START_POS=",
    // 1-based, across then down); for the run it comes with.
    int FStartPosition = 1;
    TPrintQueue FPrintQueue;
    // A complex parameter's member longer than its length (a warning).
    bool FIsComplexError = false;
    // A barcode whose module is narrower than a label printer's dot (a
    // warning handled like the complex one).
    bool FIsNarrowBarcode = false;
    // The last data check found errors (not warnings only), or could not
    // finish (a value that cannot be computed): printing must not go on.
    bool FDataErrorsFound = false;
    bool FDataCheckFailed = false;
    // The last check found a parameter the label uses missing.
    bool FParamMissing = false;
    // The records the last check found errors in (by record index), and
    // whether the person chose to print the others (for one run).
    std::vector<char> FErrorRecords;
    bool FPrintSkipsErrorRecords = false;

    // Every parameter the label names exists; true when one was missing
    // (it was reported).
    bool CheckParamInLabel();
    // The barcode elements of the label page, in element order.
    std::vector<layout::TBarcodeView*> FindAllBarcode() const;
    // The part sketches of the label page, in element order.
    std::vector<const layout::TPartSketchView*> FindAllPartSketches() const;
    // "Проверить правильность данных": writes each record's result into
    // the error column and groups the view by it when something was found;
    // says what it found (before a print the question of the print does).
    void ActionShowErrorDataExecute(bool beforePrint = false);
    // Elements outside the label: their descriptions, one per line; true
    // when there are any. The names go to the designer's selection.
    bool ErrorInvalidSizeElem(QString& list, QStringList* names = nullptr);
    // The check before printing; true when printing must not go on.
    bool GetIsErrorExists();
    // What the barcode editor warns of: a character of the parameter's
    // values in the table that the kind cannot encode, and the
    // transliterated form when that one would encode ("[TV:Name]").
    struct TBarcodeDataProblem
    {
        QString Message; // empty: the values encode
        QString Transliterated;
    };
    TBarcodeDataProblem BarcodeDataProblem(const QString& kindName, const QString& expression, bool calcCheckSum);

    enum TPrintRunResult {
        prPrinted,        // previewed, printed or exported
        prNothingToPrint, // the view shows no row
        prDataErrors,     // the check stopped the run
        prPageTooSmall,
        prOutputFailed,
        prTemplateUnreadable, // a row's template could not be read: nothing printed
        prCancelled,          // the person kept the unsaved label: nothing printed
        prUnknownLabels,      // a reprint named labels the journal does not hold
        prJournalUnreadable,  // a reprint could not read the journal
        prStartBeyondSheet,   // "/START_POS=" past the first sheet's positions
    };
    // Fills the print queue from the tasks (or all shown rows) and the
    // data table, one item per run of rows sharing a template. False, with
    // the reason (naming the file), when a row's template cannot be read.
    bool LoadPrintQueue(QString* error = nullptr);
    // The prepared labels of the whole queue, each template built once.
    // False when a template of the queue could not be read (reported).
    bool ViewFinalReport(layout::TPreparedReport& report);
    // "Предварительный просмотр" and the end of a command text that asks
    // for a print: check, build, then preview or (silent) print, export.
    TPrintRunResult ActionShowPreviewExecute();
    // Makes an installed printer current (name compared without case).
    bool SetPrinter(const QString& printerName);
    // The printer's calibration as printing applies it (none when the
    // printer has none).
    layout::TPrintCalibration CalibrationFor(const QString& printer) const;
    // The printer's own language and set-up (the system driver's when it
    // has none); storing the driver's defaults forgets it.
    layout::TLabelPrinterSetup LabelPrinterSetup(const QString& printer) const;
    void SetLabelPrinterSetup(const QString& printer, const layout::TLabelPrinterSetup& setup);
    // The set-up the person confirmed: kept, and written into the settings
    // file at once, so that another process (a host's batch run) prints
    // with it and it outlives a crash. Only this printer's entry of the
    // file changes. False when the file could not be written (said).
    bool SaveLabelPrinterSetup(const QString& printer, const layout::TLabelPrinterSetup& setup);
    // The same for a printer's calibration the person confirmed.
    bool SavePrinterCalibration(const TPrinterCalibration& calibration);
    // Prints on the printer as it is set up: in its own language with its
    // calibration as the label home, or through its driver.
    layout::TOutputResult PrintOnPrinter(const layout::TPreparedReport& report, const QString& printer,
                                         const layout::TPrintChoices& choices = {}, const layout::TProgress& progress = {});
    // How the journal names a print on the printer ("ZPL, 203 dpi"; empty
    // for the system driver).
    QString PrinterLanguageText(const QString& printer) const;
    // The label printer's test label, of the label's size (millimetres),
    // on the printer as the set-up would have it.
    layout::TOutputResult PrintTestLabel(const QString& printer, const layout::TLabelPrinterSetup& setup,
                                         double widthMm, double heightMm);
    // The arguments the cutting simulator gets after a command text.
    QString CuttingSimulatorArguments();
    // Starts the cutting simulator when the commands asked for it.
    void RunCuttingSimulator();

    // ---- the print journal ------------------------------------------------
    // Where a finished output went, as the journal keeps it.
    struct TJournalOutput
    {
        QString Kind;    // "printer", "pdf", "images"
        QString Target;  // the printer, the file or the folder
        QString Options; // copies, duplex, image format
    };
    // What the journal needs of a prepared run beyond its labels: the
    // template each report item printed with, the data it came from, and
    // the labels it repeats when it is a reprint.
    struct TJournalRunSource
    {
        std::vector<TJournalTemplate> ItemTemplates;
        QString DataFile;
        QString Filter;
        QString ReprintOf;
        // A reprint's printer when none is named: the one its template
        // prints on (of its first labels, as a run takes its first
        // template's page setup), when that is installed.
        QString Printer;
    };
    // The journal, opened on first use (runs older than the days to keep
    // are pruned then); nothing, with the reason, when it is switched off
    // or cannot be opened.
    TPrintJournal* Journal(QString* error = nullptr);
    // The journal's place was changed: the next use opens it there.
    void ReopenJournal();
    // The journal's place by the options: switched off, a server, or the
    // SQLite file in the settings folder.
    TJournalPlace JournalPlace() const;
    // Journals a finished output. The print is never affected: a journal
    // that cannot be written is logged and said once.
    void JournalOutput(const layout::TPreparedReport& report, const TJournalRunSource& source, const TJournalOutput& output);
    // The journal source of the run last prepared (the preview keeps it).
    const TJournalRunSource& RunJournalSource() const { return FRunJournalSource; }
    // Prepares labels of the journal for printing again: their templates
    // and values as they printed. False with the reason; missing ids are
    // given back.
    bool PrepareReprint(const std::vector<qint64>& ids, layout::TPreparedReport& report, TJournalRunSource& source,
                        std::vector<qint64>& missing, QString* error);
    // "/REPRINT=": the labels printed again, silently to the run's output
    // or in the preview.
    TPrintRunResult ReprintLabels(const std::vector<qint64>& ids);
    // Where a reprint goes without a printer named: its template's printer,
    // else the current one.
    QString ReprintPrinter(const TJournalRunSource& source) const;
    // The journal could not be written this session.
    bool JournalFailed() const { return FJournalFailures > 0; }

    // ---- commands -------------------------------------------------------
    struct TCommandResult
    {
        bool CloseRequested = false; // "/CLOSE" or "/STOP": end after the text
        bool Stopped = false;        // "/N=" with an empty range ended the text
        bool FileProblems = false;   // a data file or template could not be used
        bool Printed = false;        // the text asked for a print
        bool Abandoned = false;      // an error abandoned the text (reported)
        bool BadArgument = false;    // a command's argument was refused (reported)
        TPrintRunResult PrintResult = prPrinted;
        bool JournalNotWritten = false; // labels went out that the journal does not hold (logged)
    };
    // Splits, orders and performs the commands of one text; a print the
    // text asks for runs at its end.
    TCommandResult ReadParamExecuting(const QString& text);
    // The commands of the last text, in the order they ran.
    const QStringList& RunParams() const { return FRunParams; }
    // The next label number of "/PRINT_NEXT".
    qint32 FNumStart = 0;
    // Whether the person may sort and filter the table ("/NOMOVE_DATA").
    bool MoveData() const { return FMoveData; }
    void SetMoveData(bool moveData);
    // Writes "TavkaHelp.txt" into the program folder.
    bool SaveHelp();
    static QByteArray HelpFileBytes();
    // Its lines (the program's own Russian text).
    static QStringList HelpLines();

    // The record the data window has focused (-1: none): the designer shows
    // its values when asked to.
    int FocusedRecord() const { return FFocusedRecord; }
    void SetFocusedRecord(int record);
    // A label variable's value for a record, as printing answers it ("Дата
    // печати", the "TV:" prefix, parameters); false when unknown.
    bool RecordValue(int record, const QString& name, QString& value) const;

    TTableActionState TableActions(const std::optional<int>& selectedPanelTag = std::nullopt) const;
    TTableFooter Footer(int focusedRecord) const;

signals:
    // Actions, status line and grid should be refreshed.
    void TableStateChanged();
    // The designer should show the current template anew.
    void DesignerReloadRequested();
    void CaptionChanged(const QString& caption);
    // The window should show a work window: 0 the label, 1 the data.
    void WorkWindowRequested(int window);
    // The designer should select these objects of the label.
    void DesignerSelectionRequested(const QStringList& names);
    // A template edited for a host was saved: tell the host, then close.
    void HostTemplateSaved();
    void MoveDataChanged(bool moveData);
    // A silent print or export was handed over: the window steps aside.
    void SilentOutputDone();
    // The stored parameters or options were replaced.
    void SettingsChanged();
    void FocusedRecordChanged(int record);

private:
    // The settings file as it is on disk, with the change made in its
    // DesignParam, written whole; the whole settings when there is no file
    // yet. False when it could not be written (said).
    bool UpdateSettingsFile(const std::function<void(pugi::xml_node& designParam)>& change);
    // "Pictures" beside the loaded data file (empty without one).
    QString PictureFolder() const;
    void SetCaption(const QString& caption);
    // A save target that is an older-format file: a new name asked for
    // (empty when refused or cancelled).
    QString ReplaceOldShablonTarget(const QString& fileName);
    // The save dialog of a template, on the template's own file; another
    // file that exists is replaced only when the person says so (else the
    // dialog comes back). Empty when cancelled.
    QString AskShablonSaveName();
    // Copies the program-folder templates the data rows name into a folder.
    void SaveAllShablonOnDataFile(const QString& folder);
    // The constant, complex and calculated parameters of a template's
    // "DataParams" element replace the stored ones.
    void ReplaceStoredParams(const pugi::xml_node& dataParams);
    // After a load: the copies column the person chose for this set of
    // columns, else "TAVCopies" of the file, else a column of a common
    // name ("Кол-во", "Qty" ...).
    void ChooseCopiesColumn(bool fileHasCopies);
    QStringList DataColumnNames() const;
    // Writes every record (storage order) to a label data file; said when
    // it fails.
    bool SaveAllRecords(const QString& path);
    // A record as the person finds it in the grid: its row number and its
    // first values.
    QString RecordReference(int record) const;
    // The records the last check found errors in, as the grid lists them
    // (those a filter hides last).
    std::vector<int> ErrorRecordsInGridOrder() const;
    // A CSV or .txt file: as found for a host, through the person's choice
    // of code page and delimiter in the window.
    bool ReadDelimitedFile(const QString& path, QByteArray& bytes, QString* error, bool* cancelled);
    // A spreadsheet or CSV file as a label data file's bytes; false with
    // the reason, or cancelled (the person chose no sheet).
    bool ReadSheetFile(const QString& path, QByteArray& bytes, QString* error, bool* cancelled);
    // A message of a check or a print: the log in silent mode, else an
    // error box.
    void ReportProblem(const QString& text);
    // The template a record prints with; isFile says whether a file is
    // there (a run asks it once per name).
    QString TemplateForRecord(int record, const TParamTag* templateParam,
                              const std::function<bool(const QString&)>& isFile) const;
    bool ReloadTemplateParams(const QString& fileName, QString* error);

    TUserInterface& FUI;
    std::unique_ptr<TOprionProgram> FOptionProgram;
    std::unique_ptr<TParamList> FParams;
    std::unique_ptr<TDataTable> FTable;
    QStringList FBufferRecord;
    QString FDataFile;
    std::unique_ptr<layout::TLayoutReport> FShablon;
    QString FShablonFile;
    TEmbededImageList FEmbededImageList;
    QString FCaption;
    bool FInteractive = true;
    QStringList FRunParams;
    bool FMoveData = true;
    int FFocusedRecord = -1;
    // The person cancelled the run at the question about the unsaved label.
    bool FRunCancelled = false;
    // Commands of a host are running: nobody is asked which sheet.
    bool FRunningCommands = false;
    // The next open reads the file though it is the one in the table.
    bool FReloadRequested = false;
    // The loaded file had "TAVCopies" (part of the set of columns the
    // copies column choice is remembered for).
    bool FFileHasCopies = false;
    // The silent output or the preview of a prepared report.
    TPrintRunResult OutputPreparedReport(const layout::TPreparedReport& report);
    void SayJournalFailure(const QString& reason);

    std::unique_ptr<TPrintJournal> FJournal;
    TJournalRunSource FRunJournalSource;
    QString FFilterText;
    int FJournalFailures = 0;
    bool FJournalFailureSaid = false;
    qint64 FJournalOpenFailedAt = 0; // ms since the epoch
    QString FJournalOpenError;
};
