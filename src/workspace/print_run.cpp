// The print run: the print queue from the tasks and the table, the print
// report of each template, and preview, silent print, image and PDF export.

#include "tavka_workspace.h"

#include "output_messages.h"

#include "user_interface.h"
#include "domain/common/atomic_file.h"
#include "domain/files/localization.h"
#include "domain/files/log.h"
#include "domain/files/program_options.h"
#include "domain/files/xml_values.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/templates/template_document.h"
#include "layout/label_job.h"
#include "layout/printer_service.h"
#include "layout/report_output.h"
#include "layout/test_label.h"
#include "layout/units.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <cmath>
#include <functional>
#include <tuple>

namespace {

// Millimetres rounded half to even, as the size check counts them.
int RoundedMillimetres(double units)
{
    return static_cast<int>(std::nearbyint(units / layout::kUnitsPerMm));
}

} // namespace

QString TTavkaWorkspace::TemplateForRecord(int record, const TParamTag* templateParam,
                                          const std::function<bool(const QString&)>& isFile) const
{
    QString name;
    if (templateParam) {
        name = templateParam->GetValues(record);
        if (!isFile(name))
            name = FOptionProgram->ExePath() + name;
    }
    // A row's template that is not there falls back to the open template;
    // one never saved (no file yet) is the template in memory, the label
    // as the person designed it.
    if (name.isEmpty() || !isFile(name)) {
        if (FShablonFile.isEmpty())
            return FShablonFile;
        name = FShablonFile;
    }
    if (name.isEmpty() || !isFile(name)) {
        name = QStringLiteral("TavkiShab.tv");
        if (!isFile(name) && isFile(QStringLiteral("TavkiShab.tvx")))
            name = QStringLiteral("TavkiShab.tvx");
    }
    return name;
}

bool TTavkaWorkspace::ReloadTemplateParams(const QString& fileName, QString* error)
{
    if (QFileInfo(fileName).suffix().toLower() == QLatin1String("tvx") && QFileInfo(fileName).isFile()) {
        QByteArray bytes;
        TParsedShablon parsed;
        QString reason;
        // The same checks as opening it: a template that cannot be read
        // ends the run before anything prints.
        if (!ReadWholeFile(fileName, bytes, &reason) || !ParseShablonDocument(bytes, parsed, &reason)) {
            if (error)
                *error = _("Не удалось открыть шаблон %s: %s", {fileName, reason});
            return false;
        }
        const pugi::xml_node dataParams = parsed.Root.child("DataParams");
        if (dataParams)
            ReplaceStoredParams(dataParams);
    }
    FTable->RefreshTavkaVariable();
    return true;
}

bool TTavkaWorkspace::LoadPrintQueue(QString* error)
{
    FPrintQueue.Clear();
    const TParamTag* templateParam = FParams->ParamByName(_("Шаблон тавки"));
    QString previous;
    bool started = false;
    std::shared_ptr<TPrintQueueItem> item;
    // Per item, the slot of each column that names a parameter.
    std::vector<std::pair<int, const TParamTag*>> snapshot;

    auto startItem = [&](const QString& shablon) {
        item = FPrintQueue.AddItem();
        item->ShablonFileName = shablon;
        for (int c = 0; c < FTable->ColumnCount(); ++c) {
            const TDataColumn* column = FTable->Column(c);
            if (!column->Caption.isEmpty() && column != FTable->Copies())
                item->AddColumn(column->Caption);
        }
        snapshot.clear();
        for (int c = 0; c < FTable->ColumnCount(); ++c) {
            const TDataColumn* column = FTable->Column(c);
            const int slot = item->ColumnSlot(column->Caption);
            if (const TParamTag* param = FParams->ParamByName(column->Caption); param && slot >= 0)
                snapshot.emplace_back(slot, param);
        }
    };
    // Thousands of records name the same few templates: each file is
    // looked for once in a run.
    QHash<QString, bool> files;
    auto isFile = [&files](const QString& name) {
        auto known = files.constFind(name);
        if (known == files.constEnd())
            known = files.insert(name, !name.isEmpty() && QFileInfo(name).isFile());
        return known.value();
    };
    auto templateChange = [&](int record) {
        const QString shablon = TemplateForRecord(record, templateParam, isFile);
        if (!started || shablon != previous) {
            if (!ReloadTemplateParams(shablon, error))
                return false;
            templateParam = FParams->ParamByName(_("Шаблон тавки"));
            startItem(shablon);
            previous = shablon;
            started = true;
        }
        return true;
    };
    auto addLabels = [&](int count, int record) {
        // Values are computed again for every copy.
        for (int copy = 0; copy < count; ++copy) {
            const int row = item->AddRow();
            item->SetRowRecord(row, record);
            for (const auto& [slot, param] : snapshot) {
                if (param->TranslationFollowsValue())
                    item->SetCell(row, slot, param->GetValue());
                else
                    item->SetCell(row, slot, param->GetValue(), param->GetValueTranslate());
            }
        }
    };

    // Records the data check found errors in, when the person chose to
    // print the others.
    auto skipped = [this](int record) {
        return FPrintSkipsErrorRecords && record < static_cast<int>(FErrorRecords.size()) &&
               FErrorRecords[static_cast<size_t>(record)];
    };
    if (!FPrintTasks.IsEmpty()) {
        for (const TPrintTask& task : FPrintTasks.Tasks()) {
            const int record = task.Position - 1;
            if (record < 0 || record >= FTable->RecordCount() || skipped(record))
                continue;
            FParams->SetCurrentIndex(record);
            if (!templateChange(record)) {
                FPrintQueue.Clear();
                return false;
            }
            FParams->SetCurrentIndex(record);
            addLabels(task.Copies, record);
        }
        return true;
    }
    FParams->SetCurrentIndex(0);
    const int rows = FTable->ShownRowCount();
    for (int row = 0; row < rows; ++row) {
        const int record = FTable->RecordAtRow(row);
        if (skipped(record))
            continue;
        if (!templateChange(record)) {
            FPrintQueue.Clear();
            return false;
        }
        FParams->SetCurrentIndex(record);
        // An empty count prints one label; one that is no count the data
        // check has named (its record is left out or nothing prints).
        int copies = 0;
        if (FTable->RecordCopies(record, copies))
            addLabels(copies, record);
    }
    return true;
}

bool TTavkaWorkspace::ViewFinalReport(layout::TPreparedReport& report)
{
    // The template cache of this run, by full path: two templates of one
    // name in different folders keep their own layouts.
    QHash<QString, std::shared_ptr<const layout::TPrintLayout>> cache;
    // What the journal keeps of each template: the document as it printed
    // (the label in memory, edits not yet saved included).
    QHash<QString, TJournalTemplate> documents;
    report.Clear();
    FRunJournalSource = TJournalRunSource();
    QString error;
    if (!LoadPrintQueue(&error)) {
        ReportProblem(error);
        return false;
    }
    for (int i = 0; i < FPrintQueue.Count(); ++i) {
        const QString& shablon = FPrintQueue.Item(i)->ShablonFileName;
        const QString key = QFileInfo(shablon).absoluteFilePath();
        if (cache.contains(key))
            continue;
        // Another template takes the current one's place: unsaved changes
        // of the label are asked about first.
        const bool other = shablon != FShablonFile && QFileInfo(shablon).isFile();
        if (other && FInteractive && !FUI.MayReplaceShablon()) {
            FPrintQueue.Clear();
            FRunCancelled = true;
            return false;
        }
        // A template that exists but cannot be read ends the run (it was
        // reported); one that is not there prints with the open template.
        if (other && !OpenShablonFile(shablon, true, i == 0)) {
            FPrintQueue.Clear();
            return false;
        }
        if (auto built = layout::TPrintLayout::Build(*FShablon, SheetOf(ParamTavka))) {
            cache.insert(key, built);
            documents.insert(key, TJournalTemplate{shablon, ShablonDocumentBytes(*FShablon, ParamTavka, false, *FParams,
                                                                                      FOptionProgram->ExePath()),
                                                            {}});
        }
    }
    for (int i = 0; i < FPrintQueue.Count(); ++i) {
        const auto& item = FPrintQueue.Item(i);
        const QString key = QFileInfo(item->ShablonFileName).absoluteFilePath();
        const auto layout = cache.value(key);
        if (!layout)
            continue;
        report.AddItem(layout, item);
        FRunJournalSource.ItemTemplates.push_back(documents.value(key));
    }
    FRunJournalSource.DataFile = FDataFile;
    FRunJournalSource.Filter = FFilterText;
    return true;
}

bool TTavkaWorkspace::SetPrinter(const QString& printerName)
{
    return layout::TPrinterService::SetPrinter(printerName);
}

layout::TPrintCalibration TTavkaWorkspace::CalibrationFor(const QString& printer) const
{
    layout::TPrintCalibration calibration;
    if (const TPrinterCalibration* known = FOptionProgram->CalibrationOf(printer)) {
        calibration.OffsetX = known->OffsetX;
        calibration.OffsetY = known->OffsetY;
        calibration.ScaleX = known->ScaleX;
        calibration.ScaleY = known->ScaleY;
    }
    return calibration;
}

layout::TLabelPrinterSetup TTavkaWorkspace::LabelPrinterSetup(const QString& printer) const
{
    const TLabelPrinterSettings* known = FindLabelPrinter(FOptionProgram->FLabelPrinters, printer);
    return known ? known->Setup : layout::TLabelPrinterSetup();
}

void TTavkaWorkspace::SetLabelPrinterSetup(const QString& printer, const layout::TLabelPrinterSetup& setup)
{
    StoreLabelPrinter(FOptionProgram->FLabelPrinters, {printer.trimmed(), layout::Bounded(setup)});
}

QString TTavkaWorkspace::PrinterLanguageText(const QString& printer) const
{
    const layout::TLabelPrinterSetup setup = LabelPrinterSetup(printer);
    if (!setup.SpeaksLanguage())
        return QString();
    return QStringLiteral("%1, %2 dpi").arg(layout::LanguageName(setup.Language)).arg(setup.Dpi);
}

layout::TOutputResult TTavkaWorkspace::PrintOnPrinter(const layout::TPreparedReport& report, const QString& printer,
                                                       const layout::TPrintChoices& choices,
                                                       const layout::TProgress& progress)
{
    layout::TPrintChoices calibrated = choices;
    calibrated.Calibration = CalibrationFor(printer);
    const layout::TLabelPrinterSetup setup = LabelPrinterSetup(printer);
    if (!setup.SpeaksLanguage())
        return layout::PrintReport(report, printer, QStringLiteral("labels"), progress, calibrated);
    return layout::PrintLabelJob(report, printer, setup, calibrated.Calibration, QStringLiteral("labels"), progress, {},
                                 std::max(1, choices.Copies));
}

layout::TOutputResult TTavkaWorkspace::PrintTestLabel(const QString& printer, const layout::TLabelPrinterSetup& setup,
                                                       double widthMm, double heightMm)
{
    layout::TTestLabel test;
    test.WidthMm = widthMm;
    test.HeightMm = heightMm;
    test.Printer = printer;
    test.Setup = setup.SpeaksLanguage() ? QStringLiteral("%1, %2 dpi").arg(layout::LanguageName(setup.Language)).arg(setup.Dpi)
                                        : QString();
    test.Date = QDate::currentDate();
    const layout::TPreparedReport report = layout::MakeTestLabel(test);
    if (!setup.SpeaksLanguage()) {
        layout::TPrintChoices choices;
        choices.Calibration = CalibrationFor(printer);
        return layout::PrintReport(report, printer, QStringLiteral("test label"), {}, choices);
    }
    return layout::PrintLabelJob(report, printer, setup, CalibrationFor(printer), QStringLiteral("test label"));
}

TTavkaWorkspace::TPrintRunResult TTavkaWorkspace::ActionShowPreviewExecute()
{
    // A run uses its tasks once, whatever ends it: the next run prints all
    // rows unless a command sets tasks again.
    struct TClearTasks
    {
        TPrintTasks& Tasks;
        bool& SkipsErrorRecords;
        int& StartPosition;
        ~TClearTasks()
        {
            Tasks.Clear();
            SkipsErrorRecords = false;
            StartPosition = 1;
        }
    } clearTasks{FPrintTasks, FPrintSkipsErrorRecords, FStartPosition};

    if (GetIsErrorExists())
        return prDataErrors;
    if (FTable->ShownRowCount() == 0)
        return prNothingToPrint;

    if (const layout::TReportPage* label = FShablon->FirstReportPage()) {
        const TPageParam& page = ParamTavka.Page;
        // Margins have tenths, the sheet whole millimetres: it needs the
        // whole millimetre at or above the sum.
        const auto needed = [](double mm) { return static_cast<qint64>(std::ceil(mm - 1e-9)); };
        const qint64 fullWidth = needed(RoundedMillimetres(label->Width) + page.Margin.Left + page.Margin.Right);
        const qint64 fullHeight = needed(RoundedMillimetres(label->Height) + page.Margin.Top + page.Margin.Bottom);
        if (page.Width < fullWidth || page.Height < fullHeight) {
            const QString message =
                _("Размер страницы с учетом отступов должен быть больше или равен %d x %d мм", {int(fullWidth), int(fullHeight)});
            if (!FSilentMode) {
                FUI.ErrBox(message);
                return prPageTooSmall;
            }
            AddToLog(message);
        }
    }

    const bool grouped = FTable->GroupedByError();
    FTable->SetGroupedByError(false);
    struct TCleanUp
    {
        TTavkaWorkspace& W;
        bool Grouped;
        ~TCleanUp()
        {
            W.FTable->SetGroupedByError(Grouped);
            emit W.TableStateChanged();
        }
    } cleanUp{*this, grouped};

    layout::TPreparedReport report;
    FRunCancelled = false;
    if (!ViewFinalReport(report))
        return FRunCancelled ? prCancelled : prTemplateUnreadable;
    if (FStartPosition > 1 && report.ItemCount() > 0) {
        // A partly used sheet: the first positions stay empty. A position
        // past the sheet's is refused, not wrapped onto the next sheet.
        const int perSheet = layout::TPreparedReport::LabelsPerSheet(report.Layout(0));
        if (FStartPosition > perSheet) {
            ReportProblem(_("Начальная позиция %d за пределами листа: тавок на листе — %d", {FStartPosition, perSheet}));
            return prStartBeyondSheet;
        }
        report.Restart(FStartPosition);
    }
    if (report.PageCount() == 0) {
        // Tasks that name no record ("/PRINT_NEXT" before any "/N=").
        const QString message = _("Нечего печатать: задание печати не называет ни одной записи таблицы");
        AddToLog(message);
        if (!FSilentMode)
            FUI.MsgBox(message);
        return prNothingToPrint;
    }

    return OutputPreparedReport(report);
}

TTavkaWorkspace::TPrintRunResult TTavkaWorkspace::OutputPreparedReport(const layout::TPreparedReport& report)
{
    if (!FSilentMode) {
        // The preview journals what the person prints or exports from it.
        FUI.ShowPreview(report);
        return prPrinted;
    }
    // Every file the commands asked for, each a run of the journal; the
    // printer only when none was asked for (image export before printing,
    // as always).
    struct TOutput
    {
        std::function<layout::TOutputResult()> Write;
        TJournalOutput Journal;
    };
    std::vector<TOutput> outputs;
    if (FExportToImageMode) {
        outputs.push_back({[&] { return layout::ExportImages(report, FExportImageDir, QStringLiteral("label"), FExportImageExt, 300, true); },
                           {QStringLiteral("images"), FExportImageDir, FExportImageExt + QStringLiteral(" 300 dpi")}});
    }
    if (!FExportPdfFile.isEmpty()) {
        outputs.push_back({[&] { return layout::ExportPdf(report, FExportPdfFile, QStringLiteral("labels")); },
                           {QStringLiteral("pdf"), QFileInfo(FExportPdfFile).absoluteFilePath(), QString()}});
    }
    // Files in a printer's language, for a printer fed another way.
    for (const auto& [path, language, kind] :
         {std::tuple{FExportZplFile, layout::TPrinterLanguage::Zpl, QStringLiteral("zpl")},
          std::tuple{FExportTsplFile, layout::TPrinterLanguage::Tspl, QStringLiteral("tspl")}}) {
        if (path.isEmpty())
            continue;
        layout::TLabelPrinterSetup setup;
        setup.Language = language;
        setup.Dpi = FExportDpi;
        const QString file = path;
        outputs.push_back({[&report, setup, file] { return layout::ExportLabelJob(report, setup, file); },
                           {kind, QFileInfo(file).absoluteFilePath(), QStringLiteral("%1 dpi").arg(FExportDpi)}});
    }
    if (outputs.empty()) {
        // A reprint goes where its template prints, as the first print did.
        const QString printer = FPrinterName.trimmed().isEmpty() ? ReprintPrinter(FRunJournalSource) : FPrinterName;
        outputs.push_back({[&report, printer, this] { return PrintOnPrinter(report, printer); },
                           {QStringLiteral("printer"), printer, PrinterLanguageText(printer)}});
    }

    QStringList failures;
    for (const TOutput& each : outputs) {
        const layout::TOutputResult output = each.Write();
        for (const layout::TRenderIssue& issue : output.Issues)
            AddToLog(issue.ObjectName + QStringLiteral(": ") + issue.Message);
        // One that failed leaves the others to be written.
        if (!output.Ok)
            failures.append(_("Ошибка при печати: %s", {OutputFailureText(output)}));
        else
            JournalOutput(report, FRunJournalSource, each.Journal);
    }
    emit SilentOutputDone();
    for (const QString& failure : std::as_const(failures))
        ReportProblem(failure);
    return failures.isEmpty() ? prPrinted : prOutputFailed;
}

QString TTavkaWorkspace::CuttingSimulatorArguments()
{
    if (FPrintTasks.SimulationCutID() <= 0 || !FRunCSWithParam)
        return QString();
    const QString simFile = QFileInfo(FDataFile).completeBaseName() + QStringLiteral(".sim");
    const QString text = QStringLiteral("\"/SIM=%1\" /SCREEN=99 /CUT_ID=%2").arg(simFile).arg(FPrintTasks.SimulationCutID());
    FPrintTasks.SetSimulationCutID(0);
    return text;
}

void TTavkaWorkspace::RunCuttingSimulator()
{
    if (!FRunCuttingSimulator || FCuttingSimulatorApp.isEmpty())
        return;
    // Started with an argument list, never through a shell, and not waited for.
    const QStringList arguments = QProcess::splitCommand(CuttingSimulatorArguments());
    QProcess::startDetached(FCuttingSimulatorApp, arguments);
}
