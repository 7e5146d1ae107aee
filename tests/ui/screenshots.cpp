// Writes a picture of every window and dialog of the program, to look at:
//   tavka_screenshots <folder> [language]
// (QT_SCALE_FACTOR=2 for the 200 % pictures). Not a test: a tool.

#include "support/test_environment.h"
#include "ui/data_page/data_page.h"
#include "ui/designer/designer_scene.h"
#include "ui/designer/designer_window.h"
#include "ui/designer/object_editors.h"
#include "ui/designer/page_setup_dialog.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/calc_params_dialog.h"
#include "ui/dialogs/complex_params_dialog.h"
#include "ui/dialogs/constant_params_dialog.h"
#include "ui/dialogs/csv_export_dialog.h"
#include "ui/dialogs/field_position_editor.h"
#include "ui/dialogs/message_service.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/dialogs/universal_selector.h"
#include "ui/main_window/main_window.h"
#include "ui/designer/calibration_dialog.h"
#include "ui/designer/label_printer_dialog.h"
#include "ui/dialogs/sheet_choice_dialog.h"
#include "ui/dialogs/text_import_dialog.h"
#include "ui/journal/journal_window.h"
#include "domain/templates/label_stocks.h"
#include "domain/templates/template_document.h"
#include "ui/preview/preview_window.h"
#include "domain/files/program_options.h"
#include "domain/files/program_paths.h"
#include "domain/params/calc_param.h"
#include "domain/params/complex_param.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "layout/layout_objects.h"
#include "layout/print_layout.h"
#include "workspace/tavka_workspace.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QHeaderView>
#include <QTreeView>
#include <QLineEdit>
#include <QMenu>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QFile>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Output folder for every picture; main sets it from the first argument before any Save.
QString gFolder;

void Save(QWidget* widget, const QString& name)
{
    // Pending events are handled first so the latest change is laid out and painted in the grab.
    // The file is <folder>/<name>.png, for example screenshots/main-data.png when no arguments are
    // given.
    QApplication::processEvents();
    widget->grab().save(gFolder + u'/' + name + QStringLiteral(".png"));
}

// Shows a dialog, pictures it, closes it.
void Picture(QWidget* dialog, const QString& name)
{
    // For dialogs built on the stack and shown without exec, so show returns at once and
    // processEvents lets them lay out before the grab.
    dialog->show();
    QApplication::processEvents();
    Save(dialog, name);
    dialog->close();
}

// Pictures the next modal window a call opens, then closes it.
void PictureModal(const QString& name, const std::function<void()>& open)
{
    // The timer is set before open runs, because open stays in the modal window's loop until that
    // window closes. About 300 ms later, inside that loop, the active modal widget is pictured and
    // closed, which lets open return. If no modal window is up by then, nothing is saved.
    QTimer::singleShot(300, [name] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            Save(modal, name);
            modal->close();
        }
    });
    open();
}

} // namespace

int main(int argc, char** argv)
{
    // A large screen, so that at 200 % (QT_SCALE_FACTOR=2) no dialog is
    // squeezed to two thirds of a small one.
    QTemporaryDir screen;
    // The offscreen platform with a 2560 by 1600 screen at 96 dpi is set only when no platform was
    // chosen. It must be in the environment before QApplication is built. The config file lives in
    // the temporary dir screen, which is declared before app and so outlives it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QString config = screen.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": 2560, "height": 1600,
                           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    }
    QApplication app(argc, argv);
    // Arguments are the output folder (default screenshots) and the interface language (default
    // ru).
    gFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    const QString language = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("ru");
    QDir().mkpath(gFolder);
    // Program paths are set before the main window exists, so its settings and data go to a
    // temporary app data folder.
    TTestEnvironment::Init(argc, argv);
    TProgramPaths::SetExePath(QStringLiteral(TAVKA_BIN_DIR));
    const QString appData = TTestEnvironment::TempFolder();
    TProgramPaths::SetAppDataPath(appData);
    // Settings are written before the main window reads them, so it starts at 1280 by 800 in the
    // chosen language, which fills %1.
    WriteTestFile(appData + QStringLiteral("/TavkaSettings.xml"),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Documents><DesignParam><ScaleIndex>0</ScaleIndex>"
                                 "<GridStepIndex>2</GridStepIndex><Width>1280</Width><Height>800</Height><Language>%1</Language>"
                                 "</DesignParam></Documents>").arg(language).toUtf8());

    TfrmMainTavka window;
    // The startup command loads the example data file; the runner hands command text to the
    // workspace.
    window.SetStartupCommandText(QStringLiteral("/DATAFILE=" TAVKA_SOURCE_DIR "/examples/parts.tav\r"));
    window.SetCommandRunner([&window](const QString& text) { window.Workspace().ReadParamExecuting(text); });
    window.resize(1280, 800);
    window.show();
    // Repeated event processing gives the startup command and the first layout time to finish
    // before any picture.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    TTavkaWorkspace& workspace = window.Workspace();
    window.ShowWorkWindow(TfrmMainTavka::wwLabel);
    Save(&window, QStringLiteral("main-label"));
    window.Designer().Scene().SelectNames({QStringLiteral("PartName")});
    window.Designer().InspectorAction()->setChecked(true);
    Save(&window, QStringLiteral("main-label-inspector"));
    // A part sketch too small for its sizes: the inspector says so.
    window.Designer().Scene().SelectNames({QStringLiteral("PartSketch")});
    // ShowSizes is set through the designer, so one undo on its stack restores the sketch for the
    // pictures after.
    window.Designer().SetAttribute(QStringLiteral("ShowSizes"), QStringLiteral("True"), QString());
    Save(&window, QStringLiteral("main-label-inspector-sketch"));
    window.Designer().UndoStack().undo();
    window.Designer().InspectorAction()->setChecked(false);
    // cbShowData is found only as a QWidget, so it is checked through its property.
    window.Designer().findChild<QWidget*>(QStringLiteral("cbShowData"))->setProperty("checked", true);
    Save(&window, QStringLiteral("main-label-data"));
    window.ShowWorkWindow(TfrmMainTavka::wwData);
    Save(&window, QStringLiteral("main-data"));
    // The check may end with a message (in English the Russian default
    // template names parameters that are called otherwise).
    PictureModal(QStringLiteral("message-check"), [&workspace] { workspace.ActionShowErrorDataExecute(); });
    Save(&window, QStringLiteral("main-data-checked"));
    // A Code 128 of the part number without transliteration: the part
    // numbers begin with a Cyrillic letter, the check groups their rows.
    {
        // The barcode is on the template's first report page only for the two error pictures; it
        // is taken back out so the clean check and all later pictures see the template without it.
        auto barcode = std::make_unique<layout::TBarcodeView>();
        barcode->Name = QStringLiteral("BarCode1");
        barcode->BarType = QStringLiteral("bcCode128");
        barcode->Expression = QStringLiteral("[ID детали]");
        barcode->Width = barcode->Height = 40;
        layout::TLayoutObject* added = workspace.Shablon().FirstReportPage()->AddChild(std::move(barcode));
        PictureModal(QStringLiteral("message-check-errors"), [&workspace] { workspace.ActionShowErrorDataExecute(); });
        Save(&window, QStringLiteral("main-data-errors"));
        workspace.Shablon().FirstReportPage()->TakeChild(added);
        PictureModal(QStringLiteral("message-check-clean"), [&workspace] { workspace.ActionShowErrorDataExecute(); });
    }

    // Each menu is popped at the top-left corner and grabbed while open, then hidden.
    for (const char* menu : {"FileMenu", "ViewMenu", "LanguageMenu", "HelpMenu"}) {
        auto* popup = window.findChild<QMenu*>(QString::fromLatin1(menu));
        popup->popup(QPoint(0, 0));
        Save(popup, QStringLiteral("menu-") + QString::fromLatin1(menu));
        popup->hide();
    }

    {
        // These dialogs live on the stack inside this scope and are pictured non-modally, so each
        // is destroyed at the scope's end.
        TfrmSetting settings(workspace, &window);
        Picture(&settings, QStringLiteral("dialog-settings"));
        TfrmAbout about(&window);
        Picture(&about, QStringLiteral("dialog-about"));
        TfrmPageSetup page(workspace.ParamTavka, 80, 50, &window);
        page.SetWorkspace(&workspace);
        Picture(&page, QStringLiteral("dialog-page-setup"));
        // A template with a file of its own and no unsaved edits: OK writes it.
        page.SetWrittenFile(workspace.ShablonFile());
        Picture(&page, QStringLiteral("dialog-page-setup-writes"));
        // The person's catalogue with a stock edited into a number that is none.
        WriteTestFile(UserLabelStockFile(), "<LabelStocks><Stock Name=\"Лист 3 × 8\" LabelWidth=\"70\" LabelHeight=\"37\" "
                                            "Columns=\"1e10\"/></LabelStocks>");
        {
            // The stock file is written before this dialog is built so that it reads the edited
            // stock, and it is removed right after so later dialogs see the usual catalogue.
            TfrmPageSetup refused(workspace.ParamTavka, 80, 50, &window);
            refused.SetWorkspace(&workspace);
            Picture(&refused, QStringLiteral("dialog-page-setup-stock-refused"));
        }
        QFile::remove(UserLabelStockFile());
        layout::TTestSheet sheet;
        sheet.Sheet = SheetOf(workspace.ParamTavka);
        sheet.LabelWidth = 80;
        sheet.LabelHeight = 50;
        // A stored calibration for the PDF printer, so the calibration dialog shows values.
        workspace.OptionProgram().SetCalibration({QStringLiteral("PDF"), 1.5, -2, 100, 101});
        TCalibrationDialog calibration(workspace, sheet, &window);
        Picture(&calibration, QStringLiteral("dialog-calibration"));
        {
            // A ZPL setup stored under the PDF printer name for the label printer dialog; after
            // the picture it is reset to a default-built setup.
            layout::TLabelPrinterSetup zebra;
            zebra.Language = layout::TPrinterLanguage::Zpl;
            zebra.Darkness = 20;
            zebra.After = layout::TAfterLabel::Cut;
            zebra.CutEvery = 10;
            zebra.Address = QStringLiteral("socket://192.168.1.50:9100");
            workspace.SetLabelPrinterSetup(QStringLiteral("PDF"), zebra);
            TLabelPrinterDialog labelPrinter(workspace, QStringLiteral("PDF"), 58, 40, &window);
            Picture(&labelPrinter, QStringLiteral("dialog-label-printer"));
            workspace.SetLabelPrinterSetup(QStringLiteral("PDF"), {});
        }
        TSheetChoiceDialog sheets(QStringLiteral("заказы.xlsx"), {{QStringLiteral("Заказ 101"), 40}, {QStringLiteral("Заказ 102"), 12}},
                                  &window);
        Picture(&sheets, QStringLiteral("dialog-sheet-choice"));
        // A windows-1251 CSV file of another program, as it loads.
        const QByteArray csvBytes = QStringEncoder("windows-1251").encode(QStringLiteral(
            "Заказ;Деталь;Материал;Длина;Ширина;Кол-во\r\nЗ-102;Бок левый;ЛДСП Egger H1145;2380;600;2\r\n"
            "З-102;Полка;ЛДСП Egger H1145;1162;580;4\r\nЗ-103;Дверь;МДФ 19 белый;716;396;2\r\n"));
        // The dialog gets the raw windows-1251 bytes and the format DetectCsvFormat finds in them,
        // as a loaded file would.
        TTextImportDialog textImport(QStringLiteral("заказ.csv"), csvBytes, DetectCsvFormat(csvBytes), &window);
        Picture(&textImport, QStringLiteral("dialog-text-import"));
        // Constants are given as name=value lines separated by CR LF.
        TfrmConstantParams constants(workspace, QStringLiteral("Цех=Сборка\r\nКромка по умолчанию=ПВХ 2мм\r\n"), &window);
        Picture(&constants, QStringLiteral("dialog-constants"));
        // A calculated and a complex parameter of the example data.
        std::vector<std::unique_ptr<TCalcParam>> calcs;
        // Two calculated parameters, each owned by the workspace's parameter list before they are
        // applied; the second picks an image file name by its condition.
        calcs.push_back(std::make_unique<TCalcParam>(QStringLiteral("Длинная")));
        calcs.back()->SetOwner(&workspace.Params());
        calcs.back()->SetCondition(QStringLiteral("([Длина детали] > 1500) and ([Материал] <> ХДФ белый)"));
        calcs.back()->SetTrueValue(QStringLiteral("Длинная деталь"));
        calcs.back()->SetFalseValue(QStringLiteral(""));
        calcs.push_back(std::make_unique<TCalcParam>(QStringLiteral("Кромка есть")));
        calcs.back()->SetOwner(&workspace.Params());
        calcs.back()->SetCondition(QStringLiteral("([Кромка L1 обозн.] <> ) or ([Кромка W1 обозн.] <> )"));
        calcs.back()->SetTrueValue(QStringLiteral("кромка.png"));
        calcs.back()->SetFalseValue(QStringLiteral("пусто.png"));
        workspace.ApplyCalcParams(calcs);
        std::vector<std::unique_ptr<TComplexParam>> complexes;
        // A complex parameter listing three fields as name=number, with '0' as AddChar and '_' as
        // ReplaceChar.
        complexes.push_back(std::make_unique<TComplexParam>(QStringLiteral("Код детали")));
        complexes.back()->AddChar = u'0';
        complexes.back()->ReplaceChar = u'_';
        complexes.back()->ParamList() = QStringList{QStringLiteral("Номер заказа=6"), QStringLiteral("Длина детали=5"),
                                                    QStringLiteral("Ширина детали=5")};
        workspace.ApplyComplexParams(complexes);
        workspace.SetFocusedRecord(0);
        TfrmCalcParams calcList(workspace, &window);
        Picture(&calcList, QStringLiteral("dialog-calc-params"));
        // The editor opens on the first calculated parameter and stays open across three pictures,
        // so Picture, which closes its dialog, isn't used here.
        TfrmEditCalcparam calcEditor(workspace, *static_cast<TCalcParam*>(workspace.Params().CalculateList().front()),
                                     false, {}, &window);
        calcEditor.show();
        Save(&calcEditor, QStringLiteral("dialog-calc-editor"));
        // An unfinished condition ending after '=', with focus in the edit, makes the completion
        // list values.
        calcEditor.ConditionEdit()->setText(QStringLiteral("([Материал] = "));
        calcEditor.ConditionEdit()->setFocus();
        calcEditor.ShowCompletion();
        Save(&calcEditor, QStringLiteral("dialog-calc-editor-values"));
        // An unfinished word instead makes the completion list parameter names.
        calcEditor.ConditionEdit()->setText(QStringLiteral("([Длина детали] > 700) and (кром"));
        calcEditor.ShowCompletion();
        Save(&calcEditor, QStringLiteral("dialog-calc-editor-names"));
        calcEditor.close();
        TfrmComplexParams complexList(workspace, &window);
        Picture(&complexList, QStringLiteral("dialog-complex-params"));
        TfrmEditComplParam complexEditor(workspace, static_cast<TComplexParam*>(workspace.Params().ComplexList().front()),
                                         {}, &window);
        Picture(&complexEditor, QStringLiteral("dialog-complex-editor"));

        TfrmExportToCSV csv(workspace, &window);
        csv.FileEdit()->setText(QDir::homePath() + QStringLiteral("/детали.csv"));
        csv.TitleBox()->setChecked(true);
        Picture(&csv, QStringLiteral("dialog-csv-export"));
        QList<TfrmFieldPositionEditor::TColumn> columns;
        // Only columns with a caption are offered, each paired with its column index.
        for (int c = 0; c < workspace.Table().ColumnCount(); ++c) {
            if (!workspace.Table().Column(c)->Caption.isEmpty())
                columns.append({workspace.Table().Column(c)->Caption, c});
        }
        // The field editor works on the header of the export dialog's grid.
        TfrmFieldPositionEditor fields(*csv.Grid()->header(), columns, &window);
        Picture(&fields, QStringLiteral("dialog-csv-columns"));
        TfrmUniversalSelector archive(TfrmUniversalSelector::twCheckList, QStringLiteral("Выберите данные для экспорта"),
                                      {{QStringLiteral("Параметры тавки"), 1, false}, {QStringLiteral("Шаблон тавки"), 2, false},
                                       {QStringLiteral("Данные для тавки"), 3, false}},
                                      &window);
        Picture(&archive, QStringLiteral("dialog-archive-choice"));

        TfrmEditPostParam entry(QStringLiteral("Цех"), QStringLiteral("Сборка"), false, {}, &window);
        Picture(&entry, QStringLiteral("dialog-constant-entry"));
        TfrmUniversalSelector selector(TfrmUniversalSelector::twCheckList, QStringLiteral("Фильтр: Материал"),
                                       {{QStringLiteral("ЛДСП Egger H1145"), {}, true}, {QStringLiteral("ХДФ белый"), {}, false}},
                                       &window);
        Picture(&selector, QStringLiteral("dialog-selector"));
        TMemoEditor memo(QStringLiteral("Заказ [Номер заказа]"), {QStringLiteral("Номер заказа"), QStringLiteral("Материал")}, &window);
        Picture(&memo, QStringLiteral("dialog-memo-editor"));
        // The template's PartBarcode object is cast to a barcode view for its editor.
        auto* barcode = static_cast<layout::TBarcodeView*>(workspace.Shablon().FindObject(QStringLiteral("PartBarcode")));
        TBarcodeEditor barcodeEditor(*barcode, {QStringLiteral("ID детали")}, &window);
        Picture(&barcodeEditor, QStringLiteral("dialog-barcode-editor"));
        layout::TPictureView picture;
        TPictureEditor pictureEditor(picture, {QStringLiteral("Материал")}, &window);
        Picture(&pictureEditor, QStringLiteral("dialog-picture-editor"));
    }
    PictureModal(QStringLiteral("message-question"), [] { TDialogs::MsgDlgYesNo(QStringLiteral("Закрыть программу?")); });
    PictureModal(QStringLiteral("message-data-changed"), [&workspace] {
        // The table is marked modified so MayDropTableEdits has edits to ask about, and unmarked
        // after so nothing later asks again.
        workspace.Table().SetModified(true);
        workspace.MayDropTableEdits();
        workspace.Table().SetModified(false);
    });
    PictureModal(QStringLiteral("message-error"), [] {
        TDialogs::ErrBox(QStringLiteral("Не удалось открыть шаблон /home/цех/шаблоны/деталь.tvx: the value \"1e300\" of Left is outside the range this program accepts"));
    });
    PictureModal(QStringLiteral("message-info"), [] { TDialogs::MsgBox(QStringLiteral("Создан файл /opt/tavka/TavkaHelp.txt")); });

    // The preview of the example data.
    workspace.Table().SetGroupedByError(false);
    layout::TPreparedReport report;
    workspace.ViewFinalReport(report);
    TPreviewWindow preview(report, workspace, &window);
    preview.resize(1200, 800);
    preview.show();
    QApplication::processEvents();
    Save(&preview, QStringLiteral("preview"));
    preview.Find(QStringLiteral("З-102-17"));
    Save(&preview, QStringLiteral("preview-found"));
    // The print journal after the example went to PDF.
    preview.ExportPdfTo(QDir::temp().filePath(QStringLiteral("tavka-screenshot.pdf")));
    preview.close();
    TJournalWindow journal(workspace, &window);
    journal.show();
    QApplication::processEvents();
    Save(&journal, QStringLiteral("journal"));
    // The journal is searched for a part number, and the first label it shows is selected for the
    // second picture.
    journal.Search(QStringLiteral("З-103-12"));
    journal.SelectLabels({journal.ShownLabels().front()});
    QApplication::processEvents();
    Save(&journal, QStringLiteral("journal-found"));
    journal.close();

    // The person's own columns: "Кол-во" gives the copies.
    const QString own = appData + QStringLiteral("/заказ.tav");
    // A UTF-8 file with a byte order mark and tab-separated columns, where the quantity column
    // carries the copies.
    WriteTestFile(own, QStringLiteral("\uFEFFЗаказ\tДеталь\tМатериал\tДлина\tШирина\tКол-во\r\n"
                                      "З-102\tБок левый\tЛДСП Egger H1145\t2380\t600\t2\r\n"
                                      "З-102\tПолка\tЛДСП Egger H1145\t1162\t580\t4\r\n"
                                      "З-103\tДверь\tМДФ 19 белый\t716\t396\t2\r\n").toUtf8());
    workspace.ReloadDataFile(own);
    window.ShowWorkWindow(TfrmMainTavka::wwData);
    Save(&window, QStringLiteral("main-data-copies-column"));
    // The header's menu on another column: "Копии из этого столбца".
    {
        QTreeView* grid = window.DataPage().Grid();
        // Index of the width column, whose header menu is pictured.
        const int column = workspace.Table().IndexOfColumn(workspace.Table().FindColumnByName(QStringLiteral("Ширина")));
        // The timer is armed before the signal so that the popup opened by the header's handler is
        // grabbed and closed.
        QTimer::singleShot(300, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                Save(popup, QStringLiteral("menu-column-header"));
                popup->close();
            }
        });
        // The point is 5 pixels inside that column's section, in header viewport coordinates.
        emit grid->header()->customContextMenuRequested(QPoint(grid->header()->sectionViewportPosition(column) + 5, 5));
    }
    return 0;
}
