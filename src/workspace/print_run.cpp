// The print run: the print queue from the tasks and the table, the print
// report of each template, and preview, silent print, image and PDF export.

#include "tavka_workspace.h"

#include "user_interface.h"
#include "domain/common/atomic_file.h"
#include "domain/files/localization.h"
#include "domain/files/log.h"
#include "domain/files/program_options.h"
#include "domain/files/xml_values.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/templates/template_document.h"
#include "layout/printer_service.h"
#include "layout/report_output.h"
#include "layout/units.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <cmath>

namespace {

layout::TSheet SheetOf(const TParamTavka& param)
{
    layout::TSheet sheet;
    sheet.Landscape = param.Page.Orient == 1;
    sheet.PaperSize = param.Page.Size;
    sheet.Width = param.Page.Width;
    sheet.Height = param.Page.Height;
    sheet.MarginLeft = param.Page.Margin.Left;
    sheet.MarginTop = param.Page.Margin.Top;
    sheet.MarginRight = param.Page.Margin.Right;
    sheet.MarginBottom = param.Page.Margin.Bottom;
    sheet.Dx = param.dx;
    sheet.Dy = param.dy;
    return sheet;
}

// Millimetres rounded half to even, as the size check counts them.
int RoundedMillimetres(double units)
{
    return static_cast<int>(std::nearbyint(units / layout::kUnitsPerMm));
}

} // namespace

QString TTavkaWorkspace::TemplateForRecord(int record, const TParamTag* templateParam) const
{
    QString name;
    if (templateParam) {
        name = templateParam->GetValues(record);
        if (!QFileInfo(name).isFile())
            name = FOptionProgram->ExePath() + name;
    }
    // A row's template that is not there falls back to the open template.
    if ((name.isEmpty() || !QFileInfo(name).isFile()) && !FShablonFile.isEmpty())
        name = FShablonFile;
    if (name.isEmpty() || !QFileInfo(name).isFile()) {
        name = QStringLiteral("TavkiShab.tv");
        if (!QFileInfo(name).isFile() && QFileInfo(QStringLiteral("TavkiShab.tvx")).isFile())
            name = QStringLiteral("TavkiShab.tvx");
    }
    return name;
}

void TTavkaWorkspace::ReloadTemplateParams(const QString& fileName)
{
    if (QFileInfo(fileName).suffix().toLower() == QLatin1String("tvx")) {
        QByteArray bytes;
        pugi::xml_document document;
        if (ReadWholeFile(fileName, bytes) && ParseXml(document, bytes, nullptr)) {
            const pugi::xml_node dataParams = document.document_element().child("DataParams");
            if (dataParams)
                ReplaceStoredParams(dataParams);
        }
    }
    FTable->RefreshTavkaVariable();
}

void TTavkaWorkspace::LoadPrintQueue()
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
    auto templateChange = [&](int record) {
        const QString shablon = TemplateForRecord(record, templateParam);
        if (!started || shablon != previous) {
            ReloadTemplateParams(shablon);
            templateParam = FParams->ParamByName(_("Шаблон тавки"));
            startItem(shablon);
            previous = shablon;
            started = true;
        }
    };
    auto addLabels = [&](int count) {
        // Values are computed again for every copy.
        for (int copy = 0; copy < count; ++copy) {
            const int row = item->AddRow();
            for (const auto& [slot, param] : snapshot)
                item->SetCell(row, slot, param->GetValue(), param->GetValueTranslate());
        }
    };

    if (!FPrintTasks.IsEmpty()) {
        for (const TPrintTask& task : FPrintTasks.Tasks()) {
            const int record = task.Position - 1;
            if (record < 0 || record >= FTable->RecordCount())
                continue;
            FParams->SetCurrentIndex(record);
            templateChange(record);
            FParams->SetCurrentIndex(record);
            addLabels(task.Copies);
        }
        return;
    }
    FParams->SetCurrentIndex(0);
    const int rows = FTable->ShownRowCount();
    for (int row = 0; row < rows; ++row) {
        const int record = FTable->RecordAtRow(row);
        templateChange(record);
        FParams->SetCurrentIndex(record);
        // An empty or unreadable copy count prints one label.
        bool ok = false;
        const int copies = FTable->CellText(record, FTable->Copies()).trimmed().toInt(&ok);
        addLabels(ok ? copies : 1);
    }
}

bool TTavkaWorkspace::ViewFinalReport(layout::TPreparedReport& report)
{
    // The template cache of this run, by full path: two templates of one
    // name in different folders keep their own layouts.
    QHash<QString, std::shared_ptr<const layout::TPrintLayout>> cache;
    LoadPrintQueue();
    for (int i = 0; i < FPrintQueue.Count(); ++i) {
        const QString& shablon = FPrintQueue.Item(i)->ShablonFileName;
        const QString key = QFileInfo(shablon).absoluteFilePath();
        if (cache.contains(key))
            continue;
        if (shablon != FShablonFile && !OpenShablonFile(shablon, true, i == 0) && QFileInfo(shablon).isFile())
            continue; // unreadable: reported; its labels are skipped
        if (auto built = layout::TPrintLayout::Build(*FShablon, SheetOf(ParamTavka)))
            cache.insert(key, built);
    }
    report.Clear();
    for (int i = 0; i < FPrintQueue.Count(); ++i) {
        const auto& item = FPrintQueue.Item(i);
        const auto layout = cache.value(QFileInfo(item->ShablonFileName).absoluteFilePath());
        if (!layout)
            continue;
        report.AddItem(layout, item);
    }
    return report.PageCount() > 0;
}

bool TTavkaWorkspace::SetPrinter(const QString& printerName)
{
    return layout::TPrinterService::SetPrinter(printerName);
}

TTavkaWorkspace::TPrintRunResult TTavkaWorkspace::ActionShowPreviewExecute()
{
    if (GetIsErrorExists())
        return prDataErrors;
    if (FTable->ShownRowCount() == 0)
        return prNothingToPrint;

    if (const layout::TReportPage* label = FShablon->FirstReportPage()) {
        const TPageParam& page = ParamTavka.Page;
        const int fullWidth = RoundedMillimetres(label->Width) + page.Margin.Left + page.Margin.Right;
        const int fullHeight = RoundedMillimetres(label->Height) + page.Margin.Top + page.Margin.Bottom;
        if (page.Width < fullWidth || page.Height < fullHeight) {
            const QString message =
                _("Размер страницы с учетом отступов должен быть больше или равен %d x %d мм", {fullWidth, fullHeight});
            if (!FSilentMode) {
                FUI.ErrBox(message);
                return prPageTooSmall;
            }
            AddToLog(message);
        }
    }

    const bool grouped = FTable->GroupedByError();
    FTable->SetGroupedByError(false);
    TPrintRunResult result = prPrinted;
    struct TCleanUp
    {
        TTavkaWorkspace& W;
        bool Grouped;
        ~TCleanUp()
        {
            W.FTable->SetGroupedByError(Grouped);
            W.FPrintTasks.Clear();
            emit W.TableStateChanged();
            emit W.DesignerReloadRequested();
        }
    } cleanUp{*this, grouped};

    layout::TPreparedReport report;
    ViewFinalReport(report);

    layout::TOutputResult output;
    const QString printer = FPrinterName.trimmed().isEmpty() ? layout::TPrinterService::CurrentPrinter() : FPrinterName;
    if (FSilentMode && FExportToImageMode)
        output = layout::ExportImages(report, FExportImageDir, QStringLiteral("label"), FExportImageExt, 300, true);
    else if (FSilentMode && !FExportPdfFile.isEmpty())
        output = layout::ExportPdf(report, FExportPdfFile, QStringLiteral("labels"));
    else if (FSilentMode)
        output = layout::PrintReport(report, printer, QStringLiteral("labels"));
    else
        FUI.ShowPreview(report);
    for (const layout::TRenderIssue& issue : output.Issues)
        AddToLog(issue.ObjectName + QStringLiteral(": ") + issue.Message);
    if (!output.Ok) {
        ReportProblem(_("Ошибка при печати %s", {output.Error}));
        result = prOutputFailed;
    }
    return result;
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
