// The program settings file "TavkaSettings.xml": stored parameters and
// options, read at start-up and written at the end.

#include "tavka_workspace.h"

#include "domain/common/system_locale.h"

#include "user_interface.h"
#include "domain/common/atomic_file.h"
#include "domain/files/label_printer_settings.h"
#include "domain/files/localization.h"
#include "domain/files/printer_calibration.h"
#include "domain/files/program_options.h"
#include "domain/files/xml_values.h"
#include "domain/params/complex_param.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

// Keeps an unreadable settings file under a new name beside it, so that the
// parameters stored in it can still be recovered by hand.
QString SetAside(const QString& file)
{
    // The new name keeps the directory, the complete base name and the suffix, and puts
    // ".damaged-" and a timestamp between them. For example, TavkaSettings.xml becomes
    // TavkaSettings.damaged-yyyyMMdd-HHmmss.xml, with the current date and time filled in.
    const QFileInfo info(file);
    const QString aside = info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + u'.' +
                          info.suffix();
    // If the rename fails, the result is an empty string. The caller then shows the message that
    // names no new file.
    return QFile::rename(file, aside) ? aside : QString();
}

// The options of a settings file; what was not taken (a calibration edited
// by hand beyond its limits) is said.
void ReadOptions(TOprionProgram& options, const pugi::xml_node& design, const QString& file, TUserInterface& ui)
{
    // Each entry that ReadDesignParam puts into refused becomes one line of a single message. An
    // empty list shows nothing.
    QStringList refused;
    options.ReadDesignParam(design, &refused);
    if (!refused.isEmpty())
        ui.ErrBox(_("В файле настроек %s не всё принято:\n%s", {file, refused.join(u'\n')}));
}

} // namespace

// The settings are loaded first because the language and code pages come from the options they
// hold. The fixed column titles are retranslated last, because LoadParamTavka created those
// columns before the language was set.
void TTavkaWorkspace::Startup()
{
    LoadParamTavka();
    TLocalization::SetLanguage(FOptionProgram->FCurrentLanguage);
    // Dates and numbers as the interface language writes them.
    TSystemLocale::SetLocale(TSystemLocale::ForLanguage(FOptionProgram->FCurrentLanguage));
    FOptionProgram->ApplyCodePages();
    FTable->RetranslateFixedColumns();
}

void TTavkaWorkspace::LoadParamTavka()
{
    // The fixed columns are added before anything is read, so they exist even when the file is
    // missing or unreadable.
    FTable->AddFixedColumns();

    const QString file = FOptionProgram->GetTavkaFileSettings();
    pugi::xml_document document;
    bool read = false;
    // A missing file is not an error. The read stays false, no message is shown, and the program
    // keeps its defaults.
    if (QFileInfo::exists(file)) {
        QByteArray bytes;
        QString error;
        // The steps short-circuit, so each one runs only if the previous one succeeded, and error
        // holds the first failure. The complex parameter lengths are checked before anything is
        // applied, so a rejected file changes nothing in memory.
        read = ReadWholeFile(file, bytes, &error) && ParseXml(document, bytes, &error) &&
               CheckComplexParamLengths(document.document_element().child("ComplexParams"), &error);
        // The unreadable file is moved from the settings path so that its contents stay
        // recoverable under the new name.
        if (!read) {
            const QString aside = SetAside(file);
            FUI.ErrBox(aside.isEmpty()
                           ? _("Не удалось прочитать файл настроек %s: %s\nПрограмма работает с настройками по умолчанию.",
                               {file, error})
                           : _("Не удалось прочитать файл настроек %s: %s\nФайл сохранён под именем %s, программа работает с настройками по умолчанию.",
                               {file, error, aside}));
        }
    }

    if (read) {
        const pugi::xml_node root = document.document_element();
        // The parameter list is emptied and the fixed parameters are put back before the stored
        // sections are loaded.
        FParams->ClearAll();
        FTable->AddFixedParams();
        FParams->SetConstantParamAsText(XmlText(root, "ConstantParams"));
        FParams->LoadComplexParamFromXML(root.child("ComplexParams"));
        FParams->LoadCalcParamFromXML(root.child("CalcParams"));
        // DesignParam is optional; when it is absent, the options keep their current values.
        if (const pugi::xml_node design = root.child("DesignParam"))
            ReadOptions(*FOptionProgram, design, file, FUI);
    } else if (FParams->FixedList().empty()) {
        // Without a settings file (the first start) the row number is still
        // a parameter labels can show.
        FTable->AddFixedParams();
    }
    // This runs in both branches, so the stored parameter columns and variables are rebuilt
    // whether or not the file was read.
    FTable->AddStoredParamColumns();
    FTable->RefreshTavkaVariable();
}

// A new document is built with the root element Documents. It holds the same sections
// LoadParamTavka reads: ConstantParams, ComplexParams and CalcParams, followed by the options that
// WriteDesignParam writes.
bool TTavkaWorkspace::SaveParamTavka(const QString& fileName)
{
    pugi::xml_document document;
    pugi::xml_node root = NewXmlDocument(document, "Documents");
    WriteXmlText(root, "ConstantParams", FParams->GetConstantParamAsText());
    pugi::xml_node complex = root.append_child("ComplexParams");
    FParams->SaveComplexParamToXML(complex);
    pugi::xml_node calc = root.append_child("CalcParams");
    FParams->SaveCalcParamToXML(calc);
    FOptionProgram->WriteDesignParam(root);

    QString error;
    // On failure, the person is told the file name and the reason, and false is returned.
    if (WriteFileAtomically(fileName, XmlDocumentBytes(document), &error))
        return true;
    FUI.ErrBox(_("Не удалось сохранить файл настроек %s: %s", {fileName, error}));
    return false;
}

bool TTavkaWorkspace::SaveLabelPrinterSetup(const QString& printer, const layout::TLabelPrinterSetup& setup)
{
    // The setup is stored in memory first. What is written is the value read back through
    // LabelPrinterSetup, filed under the trimmed printer name.
    SetLabelPrinterSetup(printer, setup);
    const TLabelPrinterSettings settings{printer.trimmed(), LabelPrinterSetup(printer)};
    // In the file, only the label printer entry inside DesignParam is replaced.
    return UpdateSettingsFile([&settings](pugi::xml_node& designParam) { ReplaceLabelPrinter(designParam, settings); });
}

bool TTavkaWorkspace::SavePrinterCalibration(const TPrinterCalibration& calibration)
{
    FOptionProgram->SetCalibration(calibration);
    return UpdateSettingsFile(
        [&calibration](pugi::xml_node& designParam) { ReplacePrinterCalibration(designParam, calibration); });
}

bool TTavkaWorkspace::UpdateSettingsFile(const std::function<void(pugi::xml_node& designParam)>& change)
{
    const QString file = FOptionProgram->GetTavkaFileSettings();
    // With no file on disk there is nothing to merge into, so the full current settings are
    // written instead.
    if (!QFileInfo::exists(file))
        return SaveParamTavka(file);
    // The file as it is now, with only this entry replaced: what another
    // process wrote there stays, and the other options changed in this one
    // are written at its end as before.
    QByteArray bytes;
    QString error;
    pugi::xml_document document;
    // Success is judged only by error staying empty. The read and parse steps are relied on to
    // fill error whenever they fail, and a root element other than Documents sets it here.
    if (ReadWholeFile(file, bytes, &error) && ParseXml(document, bytes, &error) &&
        QString::fromUtf8(document.document_element().name()) != QLatin1String("Documents"))
        error = _("это не файл настроек программы");
    if (error.isEmpty()) {
        pugi::xml_node root = document.document_element();
        pugi::xml_node design = root.child("DesignParam");
        // A file without DesignParam gets one appended at the end of its root.
        if (!design)
            design = root.append_child("DesignParam");
        // The change edits only the design node; every other part of the document is written back
        // as it was read.
        change(design);
        if (WriteFileAtomically(file, XmlDocumentBytes(document), &error))
            return true;
    }
    FUI.ErrBox(_("Не удалось сохранить файл настроек %s: %s", {file, error}));
    return false;
}

bool TTavkaWorkspace::LoadSettingsFile(const QString& fileName)
{
    QByteArray bytes;
    QString error;
    pugi::xml_document document;
    // The whole file is checked before anything changes, so a rejected file leaves the parameters,
    // the options and the program's own settings file untouched.
    if (!ReadWholeFile(fileName, bytes, &error) || !ParseXml(document, bytes, &error) ||
        !CheckComplexParamLengths(document.document_element().child("ComplexParams"), &error)) {
        FUI.ErrBox(_("Не удалось прочитать файл настроек %s: %s", {fileName, error}));
        return false;
    }
    if (QString::fromUtf8(document.document_element().name()) != QLatin1String("Documents")) {
        FUI.ErrBox(_("Не удалось прочитать файл настроек %s: %s", {fileName, _("это не файл настроек программы")}));
        return false;
    }
    const QString target = FOptionProgram->GetTavkaFileSettings();
    // Absolute paths are compared so that loading the program's own settings file does not rewrite
    // it. Otherwise the original bytes, not a reserialized document, are copied to the settings
    // path.
    if (QFileInfo(fileName).absoluteFilePath() != QFileInfo(target).absoluteFilePath() &&
        !WriteFileAtomically(target, bytes, &error)) {
        FUI.ErrBox(_("Не удалось сохранить файл настроек %s: %s", {target, error}));
        return false;
    }
    const pugi::xml_node root = document.document_element();
    // The stored parameters and options are replaced only after the copy succeeded, so memory
    // matches the settings file on disk.
    ReplaceStoredParams(root);
    if (const pugi::xml_node design = root.child("DesignParam"))
        ReadOptions(*FOptionProgram, design, fileName, FUI);
    emit SettingsChanged();
    emit TableStateChanged();
    return true;
}
