// The current template: opening, saving and starting templates, the older
// format, page setup and the pictures of extended templates.

#include "tavka_workspace.h"

#include "user_interface.h"
#include "domain/common/atomic_file.h"
#include "domain/files/localization.h"
#include "domain/files/program_options.h"
#include "domain/files/xml_values.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/templates/template_document.h"
#include "domain/templates/tsb_reader.h"
#include "layout/layout_objects.h"
#include "layout/printer_service.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The caption used when no template file is open; ShablonCaption builds on it.
QString ProgramCaption()
{
    return _("ТОРЕЛ-Тавка 10");
}

// Only the file's name shows, not its folder: "D:/work/box.tvx" gives the program caption, two
// spaces, the template label and "box.tvx".
QString ShablonCaption(const QString& fileName)
{
    return ProgramCaption() + QStringLiteral("  ") + _("Шаблон: ") + QFileInfo(fileName).fileName();
}

// The data page goes into Children first and the label page second; the label is 80 by 80 with all
// four margins at zero.
std::unique_ptr<layout::TLayoutReport> EmptyLabel()
{
    auto report = std::make_unique<layout::TLayoutReport>();
    auto data = std::make_unique<layout::TDataPage>();
    data->Name = QStringLiteral("Data");
    report->Children.push_back(std::move(data));
    auto page = std::make_unique<layout::TReportPage>();
    page->Name = QStringLiteral("Тавка");
    page->PaperSize = 256;
    page->PaperWidth = page->PaperHeight = 80;
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
    // Called after width, height and margins are all set, as ApplyPageSetup does after it changes
    // the size.
    page->UpdateDimensions();
    report->Children.push_back(std::move(page));
    return report;
}

} // namespace

void TTavkaWorkspace::SetCaption(const QString& caption)
{
    FCaption = caption;
    emit CaptionChanged(caption);
}

// The page defaults follow whatever printer is current at the time. Clearing the file name makes
// ProposedShablonFile and PageSetupFile empty until the template is saved under a name.
void TTavkaWorkspace::NewShablon()
{
    ParamTavka = TParamTavka::NewShablonDefaults(layout::TPrinterService::CurrentPrinter());
    FShablon = EmptyLabel();
    FShablonFile.clear();
    SetCaption(ProgramCaption());
    emit DesignerReloadRequested();
}

// TavkiShab.tv is looked for before TavkiShab.tvx, and only the first one that exists is tried.
void TTavkaWorkspace::OpenDefaultShablon()
{
    const QString folder = FOptionProgram->ExePath();
    for (const char* name : {"TavkiShab.tv", "TavkiShab.tvx"}) {
        const QString path = folder + QLatin1String(name);
        if (QFileInfo(path).isFile()) {
            if (OpenShablonFile(path, true, true))
                return;
            // A .tv that exists but fails to open (OpenShablonFile reported it) does not fall back
            // to the .tvx: a new template is made instead.
            break;
        }
    }
    NewShablon();
}

// A missing file returns false without a message, while a file that cannot be read or parsed is
// reported. An older-format file is converted and leaves the caption as it was. Other templates
// always take their gaps, but take their page setup and printer only when reloadParamTavka is set.
bool TTavkaWorkspace::OpenShablonFile(const QString& fileName, bool reLoadDesigner, bool reloadParamTavka)
{
    if (!QFileInfo::exists(fileName))
        return false;
    QByteArray bytes;
    QString error;
    // Everything is read and checked before the current template changes:
    // a file that cannot be read leaves the template as it was.
    if (!ReadWholeFile(fileName, bytes, &error)) {
        ReportProblem(_("Не удалось открыть шаблон %s: %s", {fileName, error}));
        return false;
    }

    if (IsOldShablon(fileName)) {
        std::vector<TMyText> items;
        TParamTav page;
        if (!LoadTSBFromBytes(bytes, items, page, &error)) {
            ReportProblem(_("Не удалось открыть шаблон %s: %s", {fileName, error}));
            return false;
        }
        // The conversion works on a copy, so ParamTavka is replaced only after ConvertTSBToTV has
        // produced the layout.
        TParamTavka geometry = ParamTavka;
        FShablon = ConvertTSBToTV(items, page, geometry);
        ParamTavka = geometry;
        FShablonFile = fileName;
        SetPictureViewParam();
        if (reLoadDesigner)
            emit DesignerReloadRequested();
        return true;
    }

    TParsedShablon parsed;
    if (!ParseShablonDocument(bytes, parsed, &error)) {
        ReportProblem(_("Не удалось открыть шаблон %s: %s", {fileName, error}));
        return false;
    }
    // The label page carries this name while the template is open; SaveShablonToFile renames it
    // "Page1" before writing, and the next open names it back.
    parsed.Layout->FirstReportPage()->Name = QStringLiteral("Тавка");
    const pugi::xml_node tavkaParam = parsed.Root.child("TavkaParam");
    TParamTavka geometry = ParamTavka;
    ReadTavkaGaps(tavkaParam, geometry);
    // Without reloadParamTavka, geometry keeps the current page setup and printer, and only the
    // gaps come from the file.
    if (reloadParamTavka) {
        const QString printer = ReadPageParam(tavkaParam, geometry);
        layout::TPrinterService::SetPrinter(printer);
        // Stores the name the printer service reports as current after SetPrinter, not the name as
        // the file wrote it.
        geometry.PrinterName = layout::TPrinterService::CurrentPrinter();
    }

    // Nothing of the current template changes before this point, so a parse failure above leaves
    // it whole.
    FShablon = std::move(parsed.Layout);
    FShablonFile = fileName;
    ParamTavka = geometry;

    const pugi::xml_node dataParams = parsed.Root.child("DataParams");
    // Stored parameters and embedded images come only from an extended template that has a
    // DataParams element; any other template keeps the program's stored parameters.
    if (IsExtendedShablon(fileName) && dataParams) {
        ReplaceStoredParams(dataParams);
        LoadEmbededImage(parsed.Root, FEmbededImageList);
    }
    // The layout does not store a picture folder: pictures named by a
    // parameter are looked for beside the loaded data file.
    SetPictureViewParam();
    if (reLoadDesigner)
        emit DesignerReloadRequested();
    SetCaption(ShablonCaption(fileName));
    FTable->RefreshTavkaVariable();
    return true;
}

bool TTavkaWorkspace::SaveShablonToFile(const QString& fileName)
{
    // An error box is used directly here rather than ReportProblem, so the refusal is not routed
    // to the log in silent mode.
    if (IsOldShablon(fileName)) {
        FUI.ErrBox(_("Шаблон не сохранён: файл старого формата %s не перезаписывается. Сохраните шаблон в файл .tv или .tvx.",
                     {fileName}));
        return false;
    }
    if (layout::TReportPage* page = FShablon->FirstReportPage())
        page->Name = QStringLiteral("Page1");
    // The extended form is chosen by the target's name, not by the file the template was opened
    // from.
    const QByteArray bytes = ShablonDocumentBytes(*FShablon, ParamTavka, IsExtendedShablon(fileName), *FParams,
                                                  FOptionProgram->ExePath());
    QString error;
    if (WriteFileAtomically(fileName, bytes, &error))
        return true;
    FUI.ErrBox(_("Не удалось сохранить шаблон %s: %s", {fileName, error}));
    return false;
}

// A target that is not older-format is returned unchanged. In batch mode the save is attempted
// only for its refusal message, and the result is empty. Interactively the person picks a name,
// and picking an older-format file again also gives empty.
QString TTavkaWorkspace::ReplaceOldShablonTarget(const QString& fileName)
{
    if (!IsOldShablon(fileName))
        return fileName;
    if (!FInteractive) {
        SaveShablonToFile(fileName); // refused with its message
        return QString();
    }
    const QString chosen = AskShablonSaveName();
    if (chosen.isEmpty() || IsOldShablon(chosen))
        return QString();
    return chosen;
}

// The older-format name is kept with a .tv extension in its place, for example "D:/work/a.b.tsb"
// becomes "D:/work/a.b.tv".
QString TTavkaWorkspace::ProposedShablonFile() const
{
    if (FShablonFile.isEmpty())
        return QString();
    // An older-format file is never written: its name as a template.
    if (IsOldShablon(FShablonFile)) {
        const QFileInfo old(FShablonFile);
        return old.absolutePath() + u'/' + old.completeBaseName() + QStringLiteral(".tv");
    }
    return FShablonFile;
}

QString TTavkaWorkspace::AskShablonSaveName()
{
    TFileDialogRequest request = GetParamByType(tfShablon);
    request.ProposedFile = ProposedShablonFile();
    // The dialog reopens on the last choice whenever the person declines to replace a file; only a
    // cancel or an accepted name ends the loop.
    for (;;) {
        const QString chosen = FUI.SaveFileName(request);
        if (chosen.isEmpty())
            return QString();
        // The template's own file is saved in place; any other that is
        // there is replaced only when the person says so.
        const QFileInfo target(chosen);
        // Compared by absolute path, so a relative path to the template's own file also counts as
        // its own.
        const bool own = !FShablonFile.isEmpty() && target.absoluteFilePath() == QFileInfo(FShablonFile).absoluteFilePath();
        if (own || !target.exists() ||
            FUI.MsgDlgYesNo(_("Файл %s уже существует. Заменить его?", {QDir::toNativeSeparators(chosen)})))
            return chosen;
        request.ProposedFile = chosen;
    }
}

void TTavkaWorkspace::ReplaceStoredParams(const pugi::xml_node& dataParams)
{
    // Complex and calculated parameters first, then the constants: a
    // constant whose name another parameter has is dropped.
    FParams->ClearStorageParams();
    const QString constants = XmlText(dataParams, "ConstantParams");
    FParams->LoadComplexParamFromXML(dataParams.child("ComplexParams"));
    FParams->LoadCalcParamFromXML(dataParams.child("CalcParams"));
    FTable->RefreshConstatntParamList(constants, false);
    FTable->RefreshComplexParamList(false);
    FTable->RefreshCalcParamList(false);
    // Links between calculated parameters are resolved last, once all three kinds have been
    // loaded.
    FParams->RefreshCalcParamLinks();
}

QString TTavkaWorkspace::PictureFolder() const
{
    // For a data file "D:/work/a.tav" this gives "D:/work/Pictures".
    return FDataFile.isEmpty() ? QString() : QFileInfo(FDataFile).absolutePath() + QStringLiteral("/Pictures");
}

void TTavkaWorkspace::SetPictureViewParam()
{
    // With no data file loaded, the picture objects keep whatever folder they had.
    if (FDataFile.isEmpty())
        return;
    const QString folder = PictureFolder();
    if (layout::TReportPage* page = FShablon->FirstReportPage()) {
        page->ForEach([&folder](layout::TLayoutObject& object) {
            if (object.Kind() == layout::TObjectKind::Picture)
                static_cast<layout::TPictureView&>(object).PictureFolder = folder;
        });
    }
}

bool TTavkaWorkspace::ApplyPageSetup(const TParamTavka& param, double labelWidthMm, double labelHeightMm, bool saveFile)
{
    ParamTavka = param;
    // The label size changes only when both width and height are positive; a zero keeps the old
    // size while ParamTavka is still replaced.
    if (layout::TReportPage* label = FShablon->FirstReportPage(); label && labelWidthMm > 0 && labelHeightMm > 0) {
        label->PaperWidth = labelWidthMm;
        label->PaperHeight = labelHeightMm;
        label->UpdateDimensions();
    }
    // Returns false without saving when saving is off or the template has no file on disk.
    if (!saveFile || FShablonFile.isEmpty() || !QFileInfo(FShablonFile).isFile())
        return false;
    const QString target = ReplaceOldShablonTarget(FShablonFile);
    return !target.isEmpty() && SaveShablonToFile(target);
}

QString TTavkaWorkspace::PageSetupFile() const
{
    // Unlike ApplyPageSetup, this gives empty for an older-format file instead of asking for a new
    // name.
    return !FShablonFile.isEmpty() && QFileInfo(FShablonFile).isFile() && !IsOldShablon(FShablonFile) ? FShablonFile : QString();
}

void TTavkaWorkspace::ActionNewShablonExecute()
{
    NewShablon();
    // Called after the reset, so the question is asked about the new, empty template.
    AskStandartCuttingParam();
}

void TTavkaWorkspace::ActionOpenShablonExecute()
{
    const QString fileName = FUI.OpenFileName(GetParamByType(tfShablon));
    if (!fileName.isEmpty())
        OpenShablonFile(fileName, true, true);
}

bool TTavkaWorkspace::ActionSaveShablonExecute()
{
    // In host edit mode the host's file is written with no dialog, and the caption and
    // FShablonFile stay as they were.
    if (FOptionProgram->FWorkMode == wmEditShablon) {
        // Saved for the host without a question; an older-format file is
        // never overwritten.
        if (!SaveShablonToFile(FOptionProgram->FEditedShablon))
            return false;
        emit HostTemplateSaved();
        return true;
    }
    const QString fileName = AskShablonSaveName();
    if (fileName.isEmpty())
        return false;
    // This asks a second time only when the dialog's choice was itself an older-format file.
    const QString target = ReplaceOldShablonTarget(fileName);
    if (target.isEmpty() || !SaveShablonToFile(target))
        return false;
    // The saved file is the current template's from now on.
    FShablonFile = target;
    SetCaption(ShablonCaption(target));
    return true;
}
