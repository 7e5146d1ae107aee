/*
 * Tests the print run of the tavka workspace: how records and their per-row templates become
 * print-queue items, which data errors and warnings stop a print or only ask first, and what a
 * silent run logs instead of showing. Each test builds a label template with the fixture helpers,
 * writes a tab-separated data file, then calls ActionShowPreviewExecute or
 * ActionShowErrorDataExecute. It then checks the run result, the error column, the scripted
 * dialogs, the log file, or the PDF and images the run wrote, read back with pdftotext, pdftoppm
 * and zbarimg. Two tests print through a CUPS queue named "PDF" and find their own job among
 * others by reading a barcode on its first page.
 */
#include "domain/files/log.h"
#include "domain/files/program_options.h"
#include "domain/files/program_paths.h"
#include "domain/params/complex_param.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/table/data_view.h"
#include "layout/layout_objects.h"
#include "layout/part_sketch.h"
#include "layout/printer_service.h"
#include "layout/units.h"
#include "support/qt_print.h"
#include "support/workspace_fixture.h"
#include "support/tools.h"
#include "support/scripted_user_interface.h"
#include "support/test_environment.h"
#include "workspace/tavka_workspace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>

#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

using namespace layout;

namespace {


// Fixture helpers that rebuild the workspace's template and data before each scenario, so one test
// can run several scenarios in turn.
class PrintRunTest : public TWorkspaceTest
{
protected:

    // A 60 x 40 mm label showing a text; 2 x 2 on a 140 x 100 mm sheet.
    void MakeLabel(const QString& text, const QString& saveAs = QString())
    {
        // NewShablon replaces the whole template, so any barcode or object from a previous call is
        // gone and AddBarcode must come after MakeLabel.
        Workspace->NewShablon();
        TReportPage* page = Workspace->Shablon().FirstReportPage();
        page->PaperWidth = 60;
        page->PaperHeight = 40;
        // The paper size is set in millimetres, and UpdateDimensions must follow so the page's
        // size in layout units matches it before objects are laid out or checked.
        page->UpdateDimensions();
        auto memo = std::make_unique<TMemoView>();
        memo->Name = QStringLiteral("Memo1");
        memo->Left = MmToUnits(2);
        memo->Top = MmToUnits(2);
        memo->Width = MmToUnits(56);
        memo->Height = MmToUnits(8);
        memo->Text = text;
        page->AddChild(std::move(memo));
        // The third and fourth values are the sheet's width and height in mm and the array holds
        // its four margins. With 5 mm margins a 140 x 100 sheet leaves 130 x 90, so 60 x 40 labels
        // fit 2 across and 2 down.
        Workspace->ParamTavka.Page = {0, 256, 140, 100, {5, 5, 5, 5}};
        Workspace->ParamTavka.dx = 0;
        Workspace->ParamTavka.dy = 0;
        if (!saveAs.isEmpty()) {
            QDir().mkpath(QFileInfo(saveAs).absolutePath());
            // An ASSERT in a helper returns only from the helper; the calling test goes on, but
            // the failure is still recorded.
            ASSERT_TRUE(Workspace->SaveShablonToFile(saveAs));
        }
    }

    // Returns the barcode as placed on the first page, where the page now owns it; later tests
    // change its width or expression through this pointer.
    TBarcodeView* AddBarcode(const QString& kind, const QString& expression, bool check = false)
    {
        auto barcode = std::make_unique<TBarcodeView>();
        barcode->Name = Workspace->Shablon().UniqueName(QStringLiteral("BarCode"));
        barcode->Left = MmToUnits(2);
        barcode->Top = MmToUnits(12);
        barcode->Width = MmToUnits(50);
        barcode->Height = MmToUnits(20);
        barcode->BarType = kind;
        barcode->Expression = expression;
        barcode->CalcCheckSum = check;
        return static_cast<TBarcodeView*>(Workspace->Shablon().FirstReportPage()->AddChild(std::move(barcode)));
    }

    void LoadData(const QString& text)
    {
        // The file starts with the UTF-8 byte-order mark so the Cyrillic headers and values are
        // read as UTF-8. Every call overwrites the same data.tav.
        WriteTestFile(Path(QStringLiteral("data.tav")), "\xEF\xBB\xBF" + text.toUtf8());
        // The data file name is cleared before opening, so opening data.tav again after it was
        // rewritten does not act on a name that is still current.
        Workspace->SetDataFile(QString());
        ASSERT_TRUE(Workspace->OpenDataFile(Path(QStringLiteral("data.tav"))));
    }

    // Collects the error column cell of each record by index from 0 to RecordCount - 1, so the
    // list follows the records as loaded, not the sorted or filtered view.
    QStringList ErrorCells() const
    {
        QStringList cells;
        for (int r = 0; r < Workspace->Table().RecordCount(); ++r)
            cells.append(Workspace->Table().CellText(r, Workspace->Table().ErrorColumn()));
        return cells;
    }
};

} // namespace

TEST_F(PrintRunTest, QueueItemsFollowTheRowsTemplates)
{
    // Two templates saved under the same file name in different folders; the second MakeLabel
    // leaves B's template in the designer.
    MakeLabel(QStringLiteral("A [Деталь]"), Path(QStringLiteral("a/label.tv")));
    MakeLabel(QStringLiteral("B [Деталь]"), Path(QStringLiteral("b/label.tv")));
    const QString a = Path(QStringLiteral("a/label.tv"));
    const QString b = Path(QStringLiteral("b/label.tv"));
    // The "Шаблон тавки" column names each row's template and TAVCopies gives its copies. Rows run
    // A, A, B, B, A, so consecutive rows with the same template share one item and a change of
    // template starts a new one.
    LoadData(QStringLiteral("Деталь\tЦвет\tШаблон тавки\tTAVCopies\r\n"
                            "Бок\tВенге\t%1\t2\r\nПолка\tБелый\t%1\t1\r\nДно\tДуб\t%2\t0\r\n"
                            "Дверь\tЯсень\t%2\t1\r\nЦоколь\tВенге\t%1\t1\r\n").arg(a, b));
    // Builds the queue from the current table, with no print tasks set yet, so every record is
    // taken.
    Workspace->LoadPrintQueue();
    TPrintQueue& queue = Workspace->FPrintQueue;
    // Item 0 holds Бок twice and Полка once (3 rows); item 1 starts at Дно, which has 0 copies,
    // and holds only Дверь; item 2 holds Цоколь.
    ASSERT_EQ(queue.Count(), 3) << "templates A, B, A give three items";
    EXPECT_EQ(queue.Item(0)->ShablonFileName, a);
    EXPECT_EQ(queue.Item(0)->RowCount(), 3) << "2 copies of Бок and 1 of Полка";
    EXPECT_EQ(queue.Item(1)->ShablonFileName, b);
    EXPECT_EQ(queue.Item(1)->RowCount(), 1) << "Дно has 0 copies: no label, but it starts the item";
    EXPECT_EQ(queue.Item(2)->RowCount(), 1);
    QString value;
    // The "TV:" prefix gives the transliterated value: Венге is read back as Venge, while the
    // plain name gives the value as stored.
    ASSERT_TRUE(queue.Item(0)->Value(0, QStringLiteral("TV:Цвет"), value));
    EXPECT_EQ(value, QStringLiteral("Venge"));
    ASSERT_TRUE(queue.Item(0)->Value(0, QStringLiteral("Цвет"), value));
    EXPECT_EQ(value, QStringLiteral("Венге"));
    ASSERT_TRUE(queue.Item(1)->Value(0, QStringLiteral("Деталь"), value));
    EXPECT_EQ(value, QStringLiteral("Дверь"));
    // A column the data file does not have is not reported by the item.
    EXPECT_FALSE(queue.Item(0)->ColumnExists(QStringLiteral("Копий")));

    // Tasks print the named records in their order, whatever the view.
    Workspace->Table().View().sort(Workspace->Table().IndexOfColumn(Workspace->Table().FindColumnByName(QStringLiteral("Деталь"))));
    // The sort changes only the view; the task string names records, and the queue built from it
    // has one item of 3 rows whose third row is Бок.
    Workspace->FPrintTasks.ParseData(QStringLiteral("2,2:1,1"), Workspace->Table().RecordCount());
    Workspace->LoadPrintQueue();
    ASSERT_EQ(queue.Count(), 1);
    ASSERT_EQ(queue.Item(0)->RowCount(), 3);
    ASSERT_TRUE(queue.Item(0)->Value(2, QStringLiteral("Деталь"), value));
    EXPECT_EQ(value, QStringLiteral("Бок"));

    // The run renders each item with its own template, though both files
    // are called label.tv.
    Workspace->FPrintTasks.Clear();
    // Cleared tasks mean the run prints the whole table again; the silent mode with an export file
    // writes a PDF instead of showing a preview.
    Workspace->FSilentMode = true;
    Workspace->FExportPdfFile = Path(QStringLiteral("out.pdf"));
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
    const QString text = RunTool(QStringLiteral("pdftotext"), {Path(QStringLiteral("out.pdf")), QStringLiteral("-")});
    // Бок has 2 copies, so its text appears twice in the extracted PDF text; each count shows
    // which template rendered which row.
    EXPECT_EQ(text.count(QStringLiteral("A Бок")), 2);
    EXPECT_EQ(text.count(QStringLiteral("B Дверь")), 1);
    EXPECT_EQ(text.count(QStringLiteral("A Цоколь")), 1);
    EXPECT_EQ(Workspace->ShablonFile(), b) << "the designer shows the last template the run opened";
    // The run consumes its tasks, so a later run does not reuse them.
    EXPECT_TRUE(Workspace->FPrintTasks.IsEmpty());
}

TEST_F(PrintRunTest, BarcodeChecksAndTheirMessages)
{
    MakeLabel(QStringLiteral("[Код]"));
    // EAN-13 with the check digit computed: 12 data digits is the full length, and the thirteenth
    // is added by the barcode.
    AddBarcode(QStringLiteral("bcCodeEAN13"), QStringLiteral("[Код]"), true);
    // Four records: 12 digits (fits), 13 digits (too long once the check digit is added), 11
    // digits and a letter, and a short "123", which the check treats as correct.
    LoadData(QStringLiteral("Код\r\n460123456789\r\n4601234567893\r\n46012345678A\r\n123\r\n"));
    Workspace->ActionShowErrorDataExecute();
    // "Корректные данные" is the text the check writes for a record without problems; the others
    // hold the symbology's own message after "Ошибка:".
    EXPECT_EQ(ErrorCells(), QStringList({"Корректные данные",
                                         "Ошибка: Длина надписи превышает максимально допустимую форматом штрихкода",
                                         "Ошибка: Данные содержат буквы, а выбранный штрихкод может содержать только цифры",
                                         "Корректные данные"}));
    EXPECT_TRUE(Workspace->Table().GroupedByError());
    // Exactly one error dialog is shown for the whole check, not one per record.
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Error), QStringList({"Найдены ошибки в данных для тавки"}));

    // Without the check digit, 13 digits pass; a second barcode that fails
    // leaves the first one's message.
    static_cast<TBarcodeView*>(Workspace->Shablon().FindObject(QStringLiteral("BarCode1")))->CalcCheckSum = false;
    // Its expression has no brackets, so this Code 128B barcode carries the literal text and never
    // varies per record.
    AddBarcode(QStringLiteral("bcCode128B"), QStringLiteral("Код"));
    // 255 sevens exceed EAN-13's length, and the first record's 13 digits now pass because no
    // check digit is added.
    LoadData(QStringLiteral("Код\r\n4601234567893\r\n%1\r\n").arg(QString(255, u'7')));
    Workspace->ActionShowErrorDataExecute();
    EXPECT_EQ(ErrorCells(), QStringList({"Корректные данные",
                                         "Ошибка: Длина надписи превышает максимально допустимую форматом штрихкода"}));
}

// A value the symbology cannot take is an error of its record, said in
// words; before a print the person may print the other records, a silent
// print stops and writes nothing.
TEST_F(PrintRunTest, BarcodesThatCannotBeMadeAreErrorsOfTheirRecords)
{
    MakeLabel(QStringLiteral("[ID детали]"));
    AddBarcode(QStringLiteral("bcCode128"), QStringLiteral("[ID детали]"));
    // The first and third IDs begin with the Cyrillic letter З, which Code 128 cannot encode; the
    // middle one is Latin.
    LoadData(QStringLiteral("ID детали\r\nЗ-101-1\r\nA-102-7\r\nЗ-101-2\r\n"));
    Workspace->ActionShowErrorDataExecute();
    const QString cannot = QStringLiteral("Ошибка: Штрихкод BarCode1: символ «З» нельзя закодировать в Code 128");
    // The message names the barcode object and the offending character, the same words for each
    // failing record.
    EXPECT_EQ(ErrorCells(), QStringList({cannot, "Корректные данные", cannot}));
    EXPECT_TRUE(Workspace->Table().GroupedByError());

    UI.Messages.clear();
    // The first preview answers No to the question, the second answers Yes; each
    // ActionShowPreviewExecute call takes the next answer.
    UI.YesNoAnswers = {false, true};
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prDataErrors) << "No prints nothing";
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Question).front(),
              QStringLiteral("Найдены ошибки в данных для тавки: записей с ошибками 2 из 3. Они не будут напечатаны.\n\r"
                             "Первая из них — строка 1 (З-101-1): Ошибка: Штрихкод BarCode1: символ «З» нельзя закодировать в Code 128\n\r"
                             "Напечатать остальные записи?"));
    EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Preview).isEmpty());
    // Answering Yes prints only the record that passed: one label on one page.
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Preview), QStringList({"1 pages, 1 labels"})) << "the rest only";

    const QString pdf = Path(QStringLiteral("never.pdf"));
    Workspace->FSilentMode = true;
    Workspace->FExportPdfFile = pdf;
    // A silent run has nobody to ask, so data errors stop it and the export file is not created.
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prDataErrors);
    EXPECT_FALSE(QFile::exists(pdf));

    // Every record failing offers nothing to print, and says why.
    Workspace->FSilentMode = false;
    LoadData(QStringLiteral("ID детали\r\nЗ-101-1\r\nЗ-101-2\r\n"));
    UI.Messages.clear();
    // With no valid record left there is nothing to offer, so the question is skipped and a single
    // error dialog carries the barcode message.
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prDataErrors);
    EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Question).isEmpty());
    ASSERT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Error).size(), 1);
    EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Error).front().contains(cannot));

    // The transliterated form encodes; a clean check says so.
    static_cast<TBarcodeView*>(Workspace->Shablon().FindObject(QStringLiteral("BarCode1")))->Expression =
        QStringLiteral("[TV:ID детали]");
    // With the "TV:" expression the barcode encodes the transliterated ID, so both records now
    // encode and the next check finds no errors.
    Workspace->FSilentMode = false;
    UI.Messages.clear();
    Workspace->ActionShowErrorDataExecute();
    EXPECT_EQ(ErrorCells(), QStringList({"Корректные данные", "Корректные данные"}));
    // A check with no errors leaves the table ungrouped and reports success as an information
    // message.
    EXPECT_FALSE(Workspace->Table().GroupedByError());
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Information), QStringList({"Ошибок не найдено"}));
}

// The question names the record of the first error as the person finds it
// in the grid: its row as sorted and filtered, and its first values shown.
TEST_F(PrintRunTest, TheFirstErrorNamesItsRowAndFirstValues)
{
    MakeLabel(QStringLiteral("[ID детали]"));
    AddBarcode(QStringLiteral("bcCode128"), QStringLiteral("[ID детали]"));
    // Two IDs cannot be encoded: Б-2-1 (second record) and З-1-3 (fourth record, whose name cell
    // is empty).
    LoadData(QStringLiteral("Заказ\tID детали\tНаименование\tДлина\r\n"
                            "A-1\tA-1-1\tБок\t700\r\n"
                            "Б-2\tБ-2-1\tОчень длинное наименование детали шкафа-купе\t600\r\n"
                            "A-1\tA-1-2\tДно\t500\r\n"
                            "A-1\tЗ-1-3\t\t400\r\n"));
    struct TCase
    {
        const char* Sort;  // the column the view sorts by (ascending), none when empty
        const char* Where; // the record of the first error as the question names it
    };
    // Unsorted, the first error is at row 2 and its long name is cut with an ellipsis. Sorted by
    // length ascending, З-1-3 (length 400) comes first at row 1, and its empty name is left out of
    // the values shown.
    const TCase cases[] = {
        {"", "строка 2 (Б-2, Б-2-1, Очень длинное наименование де…)"},
        {"Длина", "строка 1 (A-1, З-1-3, 400)"},
    };
    for (const TCase& c : cases) {
        TDataTable& table = Workspace->Table();
        // An empty Sort string means no column; sort(-1) then returns the view to the records' own
        // order.
        const TDataColumn* sort = *c.Sort ? table.FindColumnByName(QString::fromUtf8(c.Sort)) : nullptr;
        table.View().sort(sort ? table.IndexOfColumn(sort) : -1, Qt::AscendingOrder);
        UI.Messages.clear();
        // Each run answers No, so nothing prints and the question is asked again in the next case.
        UI.YesNoAnswers = {false};
        EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prDataErrors);
        const QStringList questions = UI.Texts(TScriptedUserInterface::TMessage::Question);
        ASSERT_EQ(questions.size(), 1) << c.Sort;
        // Only the part naming the row and its values is compared; the barcode message after it is
        // checked elsewhere.
        EXPECT_TRUE(questions.front().contains(QStringLiteral("Первая из них — %1: Ошибка: Штрихкод BarCode1:").arg(QString::fromUtf8(c.Where))))
            << c.Sort << " " << questions.front().toStdString();
    }
}

// Nobody sees the grid of a silent run: its log (a batch run's standard
// error) names each record with an error, the first 20, then the count of
// the rest.
TEST_F(PrintRunTest, ASilentRunLogsTheRecordsWithErrors)
{
    MakeLabel(QStringLiteral("[ID детали]"));
    AddBarcode(QStringLiteral("bcCode128"), QStringLiteral("[ID детали]"));
    QString text = QStringLiteral("ID детали\tМатериал\r\n");
    // 25 pairs of rows: A-i encodes, З-i does not, so the errors are at rows 2, 4, ..., 50.
    for (int i = 1; i <= 25; ++i)
        text += QStringLiteral("A-%1\tМДФ\r\nЗ-%1\tЛДСП\r\n").arg(i);
    LoadData(text);
    QStringList logged;
    // Captures each log message while the silent run checks the data; the echo is reset right
    // after so later tests do not append to this local list.
    SetLogEcho([&logged](const QString& message) { logged.append(message); });
    Workspace->FSilentMode = true;
    Workspace->FExportPdfFile = Path(QStringLiteral("never.pdf"));
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prDataErrors);
    SetLogEcho({});
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("never.pdf"))));
    QStringList named;
    for (const QString& line : logged) {
        if (line.startsWith(QStringLiteral("Строка ")))
            named.append(line);
    }
    // Only the first 20 failing records are named: rows 2 to 40, from З-1 to З-20.
    ASSERT_EQ(named.size(), 20);
    EXPECT_EQ(named.front(), QStringLiteral("Строка 2 (З-1, ЛДСП): Ошибка: Штрихкод BarCode1: символ «З» нельзя закодировать в Code 128"));
    EXPECT_TRUE(named.back().startsWith(QStringLiteral("Строка 40 (З-20, ЛДСП): ")));
    // The remaining 25 - 20 = 5 failing records are counted, not named.
    EXPECT_TRUE(logged.contains(QStringLiteral("Ещё записей с ошибками: 5")));
    // The named records come before the summary line in the log.
    EXPECT_LT(logged.indexOf(named.back()), logged.indexOf(QStringLiteral("Найдены ошибки в данных для тавки")));
}

// Copies that are no count are an error of their record, whichever column
// gives them: the record would print another number of labels than meant.
TEST_F(PrintRunTest, CopiesThatAreNoWholeNumberAreErrorsOfTheirRecords)
{
    MakeLabel(QStringLiteral("[Деталь]"));
    struct TCase
    {
        const char* Data;
        const char* Error; // of the second record
        const char* Preview;
    };
    // Each case uses a different copies column: TAVCopies, Кол-во and Qty. The second record's
    // value is rejected; "1,00" counts as 1 and an empty cell gives one label, so Бок's 2 plus
    // Дно's 1 make 3 labels.
    const TCase cases[] = {
        {"Деталь\tTAVCopies\r\nБок\t2\r\nПолка\tx\r\nДно\t\r\n", "Ошибка: Копии: «x» в столбце «Копий» не целое число от 0",
         "1 pages, 3 labels"},
        {"Деталь\tКол-во\r\nБок\t2\r\nПолка\t2,5\r\nДно\t1,00\r\n",
         "Ошибка: Копии: «2,5» в столбце «Кол-во» не целое число от 0", "1 pages, 3 labels"},
        {"Деталь\tQty\r\nБок\t2\r\nПолка\t-1\r\nДно\t1\r\n", "Ошибка: Копии: «-1» в столбце «Qty» не целое число от 0",
         "1 pages, 3 labels"},
    };
    for (const TCase& c : cases) {
        LoadData(QString::fromUtf8(c.Data));
        UI.Messages.clear();
        // Yes prints the records other than the one with the copies error.
        UI.YesNoAnswers = {true};
        EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted) << c.Data;
        // The message names the column "Копий" for TAVCopies, and the column's own name for the
        // others.
        EXPECT_EQ(ErrorCells().value(1), QString::fromUtf8(c.Error)) << c.Data;
        EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Preview), QStringList({QString::fromUtf8(c.Preview)}))
            << "the others, each its copies: " << c.Data;
    }
}

// A template never saved prints as designed, not as some "TavkiShab.tv"
// that happens to lie in the current folder.
TEST_F(PrintRunTest, ANeverSavedTemplatePrintsAsDesigned)
{
    // A template with different text is saved as cwd/TavkiShab.tv; it must not be picked up by the
    // run below.
    MakeLabel(QStringLiteral("Другой макет [Деталь]"), Path(QStringLiteral("cwd/TavkiShab.tv")));
    MakeLabel(QStringLiteral("Мой макет [Деталь]"));
    // The second MakeLabel has no saveAs, so the designer's template has no file name.
    ASSERT_TRUE(Workspace->ShablonFile().isEmpty());
    LoadData(QStringLiteral("Деталь\r\nБок\r\n"));
    const QString previous = QDir::currentPath();
    // The current folder is the one holding TavkiShab.tv, so a lookup relative to it would find
    // that file.
    ASSERT_TRUE(QDir::setCurrent(Path(QStringLiteral("cwd"))));
    Workspace->FSilentMode = true;
    Workspace->FExportPdfFile = Path(QStringLiteral("mine.pdf"));
    const TTavkaWorkspace::TPrintRunResult result = Workspace->ActionShowPreviewExecute();
    // The current folder is restored before the ASSERT, so a failing result does not leave the
    // process in cwd for later tests.
    QDir::setCurrent(previous);
    ASSERT_EQ(result, TTavkaWorkspace::prPrinted);
    const QString text = RunTool(QStringLiteral("pdftotext"), {Path(QStringLiteral("mine.pdf")), QStringLiteral("-")});
    // Only the designed text "Мой макет" may appear, not "Другой макет" from the file in the
    // current folder.
    EXPECT_TRUE(text.contains(QStringLiteral("Мой макет Бок"))) << text.toStdString();
    EXPECT_TRUE(Workspace->ShablonFile().isEmpty());
}

// A part sketch whose length or width is not a number is an error of its
// record, said in words.
TEST_F(PrintRunTest, PartSketchesOfSizesThatAreNotNumbersAreErrors)
{
    MakeLabel(QStringLiteral("[Деталь]"));
    // The sketch takes its length and width from columns, each evaluated per record.
    auto sketch = std::make_unique<TPartSketchView>();
    sketch->Name = QStringLiteral("Sketch1");
    sketch->Width = MmToUnits(30);
    sketch->Height = MmToUnits(20);
    sketch->LengthExpr = QStringLiteral("[Длина]");
    sketch->WidthExpr = QStringLiteral("[Ширина]");
    Workspace->Shablon().FirstReportPage()->AddChild(std::move(sketch));
    // "600,5" with a decimal comma is read as a number; "abc" and an empty cell are not.
    LoadData(QStringLiteral("Деталь\tДлина\tШирина\r\nБок\t2380\t600,5\r\nПолка\tabc\t500\r\nДно\t700\t\r\n"));
    Workspace->ActionShowErrorDataExecute();
    // The clean first record's cell stays empty here; the second and third name the sketch, the
    // dimension and its value.
    EXPECT_EQ(ErrorCells(), QStringList({"", "Ошибка: Эскиз детали Sketch1: длина «abc» не число",
                                         "Ошибка: Эскиз детали Sketch1: ширина «» не число"}));
    EXPECT_TRUE(Workspace->Table().GroupedByError());
}

TEST_F(PrintRunTest, AMissingParameterStopsTheCheck)
{
    // Деталь is a column, TV:Деталь its transliterated form and "Дата печати" a known parameter;
    // "Нет" names nothing.
    MakeLabel(QStringLiteral("[Деталь] [TV:Деталь] [Дата печати] [Нет]"));
    LoadData(QStringLiteral("Деталь\r\nБок\r\n"));
    Workspace->ActionShowErrorDataExecute();
    // The error names the parameter and the object that uses it, and the check stops there.
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Error), QStringList({"Не найден параметр Нет используемый в Memo1"}));
    // Because the check stopped, the error column is not filled and the table is not grouped.
    EXPECT_EQ(ErrorCells(), QStringList({""}));
    EXPECT_FALSE(Workspace->Table().GroupedByError());
}

TEST_F(PrintRunTest, ComplexMemberWarningsAskBeforePrinting)
{
    MakeLabel(QStringLiteral("[Код]"));
    LoadData(QStringLiteral("Заказ\r\n12345\r\n12\r\n"));
    // A complex parameter "Код" built from the Заказ column; the template's [Код] reads it.
    auto* code = Workspace->Params().Add<TComplexParam>(QStringLiteral("Код"));
    // The entry gives Заказ a length of 3, so "12345" is too long while "12" fits.
    code->ParamList() = QStringList{QStringLiteral("Заказ=3")};
    code->AddChar = u'0';
    code->ReplaceChar = u'_';
    // Without this refresh the table would not know about the parameter just added.
    Workspace->Table().RefreshComplexParamList(true);

    Workspace->ActionShowErrorDataExecute();
    // The over-long member is a warning, not an error: the record is still printed.
    EXPECT_EQ(ErrorCells()[0], QStringLiteral("Предупреждение: Длина параметра, входящего в составной параметр Код, превышает максимально допустимый размер"));
    EXPECT_TRUE(Workspace->FIsComplexError);
    EXPECT_TRUE(Workspace->Table().GroupedByError());
    EXPECT_TRUE(UI.Messages.isEmpty()) << "a warning alone shows no error box";

    // No for the first run, Yes for the second.
    UI.YesNoAnswers = {false, true};
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prDataErrors) << "No stops the print";
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Question).front(),
              QStringLiteral("Найдены ошибки в составном параметре\n\rПродолжить печать данных?"));
    // After Yes both records print, the warned one included: 2 labels.
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Preview), QStringList({"1 pages, 2 labels"}));
    // The run ungroups the table while it prints and groups it again by error afterwards.
    EXPECT_TRUE(Workspace->Table().GroupedByError()) << "the grouping comes back after the run";

    // Silent: logged, and the print goes on.
    Workspace->FSilentMode = true;
    Workspace->FExportPdfFile = Path(QStringLiteral("silent.pdf"));
    // A silent run has no one to ask, so it logs the warning and prints.
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath())).contains(QStringLiteral("Найдены ошибки в составном параметре")));
}

TEST_F(PrintRunTest, ThePageMustHoldTheLabelAndItsMargins)
{
    // MakeLabel's 60 x 40 label is then widened to 200 mm.
    MakeLabel(QStringLiteral("x"));
    Workspace->Shablon().FirstReportPage()->PaperWidth = 200;
    Workspace->Shablon().FirstReportPage()->UpdateDimensions();
    // An A4 sheet in mm with 10 mm margins: 200 + 10 + 10 = 220 mm wide is needed and 40 + 10 + 10
    // = 60 mm high, and 210 is less than 220.
    Workspace->ParamTavka.Page = {0, 9, 210, 297, {10, 10, 10, 10}};
    LoadData(QStringLiteral("A\r\n1\r\n"));
    // Interactive: the message gives the minimum page size and nothing prints.
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPageTooSmall);
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Error),
              QStringList({"Размер страницы с учетом отступов должен быть больше или равен 220 x 60 мм"}));

    Workspace->FSilentMode = true;
    Workspace->FExportPdfFile = Path(QStringLiteral("big.pdf"));
    // Silent: the same size problem is only logged, and the PDF is still written.
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath())).contains(QStringLiteral("220 x 60 мм")));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("big.pdf"))));

    // An element left of the label is outside it.
    Workspace->Shablon().FindObject(QStringLiteral("Memo1"))->Left = -1;
    QString list;
    // Returns true when some object lies outside the label and fills the list with the names, each
    // followed by "\n\r".
    EXPECT_TRUE(Workspace->ErrorInvalidSizeElem(list));
    EXPECT_EQ(list, QStringLiteral("Memo1\n\r"));

    // A 58 x 40 mm label is 219 x 151 whole units (57.94 x 39.95 mm): an
    // element drawn to its edge (35 + 5 mm) is inside, one a millimetre
    // further is not.
    layout::TReportPage* page = Workspace->Shablon().FirstReportPage();
    // The label becomes 58 x 40 mm, the case the comment above works through.
    page->PaperWidth = 58;
    page->PaperHeight = 40;
    page->UpdateDimensions();
    layout::TLayoutObject* memo = Workspace->Shablon().FindObject(QStringLiteral("Memo1"));
    memo->Left = layout::MmToUnits(8);
    memo->Width = layout::MmToUnits(50);
    memo->Top = layout::MmToUnits(35);
    memo->Height = layout::MmToUnits(5);
    // 8 + 50 mm wide and 35 + 5 mm high end on the label's right and bottom edges.
    EXPECT_FALSE(Workspace->ErrorInvalidSizeElem(list)) << list.toStdString();
    memo->Height = layout::MmToUnits(6);
    // 35 + 6 = 41 mm passes the 40 mm label.
    EXPECT_TRUE(Workspace->ErrorInvalidSizeElem(list));
}

TEST_F(PrintRunTest, SilentImagesAreNamedByPageInTheirFormat)
{
    MakeLabel(QStringLiteral("[A]"));
    // Seven records at 4 labels a page give 2 pages, so 2 image files.
    LoadData(QStringLiteral("A\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n"));
    Workspace->FSilentMode = true;
    Workspace->FExportToImageMode = true;
    Workspace->FExportImageDir = Path(QStringLiteral("images"));
    Workspace->FExportImageExt = QStringLiteral(".png");
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
    const QStringList files = QDir(Path(QStringLiteral("images"))).entryList(QDir::Files, QDir::Name);
    // Files are named by page number before the extension chosen in FExportImageExt.
    EXPECT_EQ(files, QStringList({"label.1.png", "label.2.png"})) << "4 labels per 140 x 100 mm page";
    EXPECT_TRUE(ReadTestFile(Path(QStringLiteral("images/label.1.png"))).startsWith("\x89PNG"));
    // The image is rendered at 300 dpi: 140 / 25.4 * 300 = 1653.5, so 1654 pixels wide.
    EXPECT_EQ(QImage(Path(QStringLiteral("images/label.1.png"))).width(), qRound(140 / 25.4 * 300));
}

TEST_F(PrintRunTest, CuttingSimulatorArguments)
{
    Workspace->SetDataFile(QStringLiteral("/orders/order.tav"));
    // The task string carries the cut number 12, taken from among 5 records.
    Workspace->FPrintTasks.ParseData(QStringLiteral("1,1:=12"), 5);
    // The .sim file is named from the data file's base name, order.tav giving order.sim, and
    // quoted as one argument.
    EXPECT_EQ(Workspace->CuttingSimulatorArguments(), QStringLiteral("\"/SIM=order.sim\" /SCREEN=99 /CUT_ID=12"));
    EXPECT_EQ(Workspace->FPrintTasks.SimulationCutID(), 0);
    // Reading the arguments resets the cut number to 0, so a second call returns nothing.
    EXPECT_EQ(Workspace->CuttingSimulatorArguments(), QString()) << "only the first time after a cut number";
    Workspace->FPrintTasks.SetSimulationCutID(3);
    Workspace->FRunCSWithParam = false;
    // With FRunCSWithParam off, no arguments are produced even with a cut number set.
    EXPECT_EQ(Workspace->CuttingSimulatorArguments(), QString());
}

namespace {

// The folder the cups-pdf queue "PDF" writes into; empty with the reason
// when there is no such queue or it writes into a home folder.
QString CupsPdfFolder(QString& missing)
{
    // Without a printer named "PDF" there is no queue to test; the reason is returned through
    // missing.
    if (!TPrinterService::Printers().contains(QStringLiteral("PDF"))) {
        missing = QStringLiteral("no CUPS queue \"PDF\" (cups-pdf): scripts/cups.sh starts one");
        return QString();
    }
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        // MultilineOption lets ^ match at each line start, so the first line beginning with "Out"
        // gives the folder; a commented "#Out" line does not match.
        const QRegularExpression outLine(QStringLiteral("^Out\\s+(\\S+)"), QRegularExpression::MultilineOption);
        const auto match = outLine.match(QString::fromUtf8(conf.readAll()));
        // A folder containing '$' uses a variable, such as a home folder, and cannot be read as a
        // fixed path here.
        if (match.hasMatch() && !match.captured(1).contains(u'$'))
            return match.captured(1);
    }
    // Also reached when the configuration file cannot be opened.
    missing = QStringLiteral("cups-pdf writes into a home folder; scripts/cups.sh sets its output folder");
    return QString();
}

// The queue's PDF of this test's own job: a file that was not there
// before, once the queue has nothing waiting, whose first page's barcode
// reads the code (other tests print on the same queue at the same time);
// empty when none came within 30 s.
QString QueuedPdf(const QString& out, const QStringList& before, const QString& code, const QString& scratch)
{
    // Files present before the print and files already checked are both skipped.
    QStringList looked = before;
    // 300 polls of 100 ms give the 30 s limit.
    for (int i = 0; i < 300; ++i) {
        QThread::msleep(100);
        // While lpstat lists jobs on the queue, files may still be written, so the folder is not
        // read yet.
        if (!RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), QStringLiteral("PDF")}).trimmed().isEmpty())
            continue;
        for (const QString& name : QDir(out).entryList({QStringLiteral("*.pdf")})) {
            const QString path = out + u'/' + name;
            // A zero-size file is still being written and is looked at again on a later poll,
            // since it is not yet added to looked.
            if (looked.contains(name) || QFileInfo(path).size() == 0)
                continue;
            looked.append(name);
            // Each PDF's first page gets its own image name in the test's scratch folder.
            const QString png = scratch + QStringLiteral("/queued-") + QFileInfo(name).completeBaseName();
            // With -singlefile, pdftoppm writes only page 1 to png plus ".png", at 200 dpi so
            // zbarimg can read the bars.
            RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                                 QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                                                 QStringLiteral("-l"), QStringLiteral("1"), path, png});
            // The file is this test's job when any barcode on that page contains the code.
            if (RunTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png + QStringLiteral(".png")})
                    .contains(code))
                return path;
        }
    }
    // No matching file came within the 30 s.
    return QString();
}

} // namespace

TEST_F(PrintRunTest, SilentPrintOnACupsQueue)
{
    // In CI the queue is part of the set-up: a missing queue is a failure
    // there, never a quiet skip.
    QString missing;
    // On CI the missing queue fails the test; elsewhere it is skipped with the reason.
    const QString out = CupsPdfFolder(missing);
    if (out.isEmpty()) {
        if (qgetenv("CI") == "true")
            FAIL() << missing.toStdString();
        GTEST_SKIP() << missing.toStdString();
    }
    MakeLabel(QStringLiteral("Заказ [N]"));
    AddBarcode(QStringLiteral("bcCode128B"), QStringLiteral("[N]"));
    // Five records at 4 labels a page give 2 pages, which pdfinfo checks below.
    LoadData(QStringLiteral("N\r\nZAKAZ-1\r\nZAKAZ-2\r\nZAKAZ-3\r\nZAKAZ-4\r\nZAKAZ-5\r\n"));
    Workspace->FSilentMode = true;
    Workspace->FPrinterName = QStringLiteral("PDF");
    // Taken before the print so the new PDF can be told from earlier ones.
    const QStringList before = QDir(out).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
    const QString pdf = QueuedPdf(out, before, QStringLiteral("ZAKAZ-1"), Folder);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF with our labels from the queue in " << out.toStdString();
    // pdfinfo reports the page count of the queued file as "Pages:" followed by spaces and the
    // number.
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));
}

TEST_F(PrintRunTest, AValueThatCannotBeComputedStopsThePrintAndTheProgramGoesOn)
{
    MakeLabel(QStringLiteral("[Код]"));
    LoadData(QStringLiteral("Материал\r\nДСП\r\nМДФ\r\n"));
    auto* code = Workspace->Params().Add<TComplexParam>(QStringLiteral("Код"));
    // The entry's size is "x", which is not an integer, so computing the parameter fails for every
    // record.
    code->ParamList() = QStringList{QStringLiteral("Материал=x")};
    Workspace->Table().RefreshComplexParamList(true);

    // The same failure is checked once interactive and once silent; messages are cleared each
    // time.
    for (bool silent : {false, true}) {
        UI.Messages.clear();
        Workspace->FSilentMode = silent;
        Workspace->FExportPdfFile = Path(QStringLiteral("never.pdf"));
        TTavkaWorkspace::TPrintRunResult result = TTavkaWorkspace::prPrinted;
        // RunOperation returns true here: the failure inside the print is handled as a data error
        // and the operation itself completes.
        EXPECT_TRUE(Workspace->RunOperation([&] { result = Workspace->ActionShowPreviewExecute(); }));
        EXPECT_EQ(result, TTavkaWorkspace::prDataErrors) << "silent " << silent;
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("never.pdf"))));
        EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Preview).isEmpty());
        if (!silent) {
            EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Error).join(u'|').contains(QStringLiteral("'x' is not a valid integer value")));
        }
    }
    // The log holds the conversion message from the runs above, silent or not.
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath())).contains(QStringLiteral("'x' is not a valid integer value")));

    // Any other error an operation meets is reported and abandons only it.
    Workspace->FSilentMode = false;
    UI.Messages.clear();
    // An exception from the operation makes RunOperation return false and shows its message in an
    // error dialog.
    EXPECT_FALSE(Workspace->RunOperation([] { throw std::runtime_error("disk on fire"); }));
    // A thrown value that is no exception class is caught too and gives its own dialog, so two
    // errors in all.
    EXPECT_FALSE(Workspace->RunOperation([] { throw 42; }));
    const QStringList errors = UI.Texts(TScriptedUserInterface::TMessage::Error);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("disk on fire")));
}

TEST_F(PrintRunTest, ARowWhoseTemplateCannotBeReadEndsTheRunBeforeAnythingPrints)
{
    MakeLabel(QStringLiteral("A [Деталь]"), Path(QStringLiteral("a.tv")));
    // An unreadable template, written under both extensions; the loop tries each one.
    WriteTestFile(Path(QStringLiteral("broken.tv")), "<TavkaDocumnet><TfrxReport>");
    WriteTestFile(Path(QStringLiteral("broken.tvx")), "<TavkaDocumnet><TfrxReport>");
    // The first row uses the readable a.tv and the second the broken file, so any early output
    // would show in part.pdf.
    for (const char* broken : {"broken.tv", "broken.tvx"}) {
        LoadData(QStringLiteral("Деталь\tШаблон тавки\r\nБок\t%1\r\nДно\t%2\r\n").arg(Path(QStringLiteral("a.tv")),
                                                                                 Path(QString::fromLatin1(broken))));
        UI.Messages.clear();
        Workspace->FSilentMode = true;
        Workspace->FExportPdfFile = Path(QStringLiteral("part.pdf"));
        EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prTemplateUnreadable) << broken;
        // The templates are all read before rendering, so the readable row does not print either.
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("part.pdf")))) << "nothing prints, not even the readable rows";
        EXPECT_TRUE(QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath())).contains(QString::fromLatin1(broken)));
        EXPECT_TRUE(UI.Messages.isEmpty()) << "silent: the log, never a dialog";
    }
}

TEST_F(PrintRunTest, TasksAreClearedWhateverStopsTheRun)
{
    MakeLabel(QStringLiteral("[Деталь]"));
    LoadData(QStringLiteral("Деталь\r\nБок\r\nДно\r\nПолка\r\n"));
    // The check stops the run (an element outside the label) ...
    Workspace->Shablon().FindObject(QStringLiteral("Memo1"))->Left = -10;
    // Tasks for 3 records, set before a run that the outside Memo1 stops.
    Workspace->FPrintTasks.ParseData(QStringLiteral("2,1"), 3);
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prDataErrors);
    EXPECT_TRUE(Workspace->FPrintTasks.IsEmpty());
    // ... and so does an empty view.
    Workspace->Shablon().FindObject(QStringLiteral("Memo1"))->Left = 0;
    // A filter that rejects every record leaves the view empty.
    Workspace->Table().View().SetRecordFilter([](int) { return false; });
    Workspace->FPrintTasks.ParseData(QStringLiteral("2,1"), 3);
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prNothingToPrint);
    EXPECT_TRUE(Workspace->FPrintTasks.IsEmpty());
    // Removing the filter returns all three records to the view.
    Workspace->Table().View().SetRecordFilter({});
    // The next preview prints every row, not the stale range.
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
    // With the tasks cleared, the next run prints all 3 records.
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Preview), QStringList({"1 pages, 3 labels"}));
}

TEST_F(PrintRunTest, TasksThatNameNoRecordAreNothingToPrint)
{
    MakeLabel(QStringLiteral("[Деталь]"));
    LoadData(QStringLiteral("Деталь\r\nБок\r\n"));
    Workspace->FSilentMode = true;
    Workspace->FExportPdfFile = Path(QStringLiteral("next.pdf"));
    // The command runs in the silent mode set above; with one record loaded it finds nothing to
    // print and logs that.
    const auto result = Workspace->ReadParamExecuting(QStringLiteral("/PRINT_NEXT"));
    EXPECT_EQ(result.PrintResult, TTavkaWorkspace::prNothingToPrint);
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath())).contains(QStringLiteral("Нечего печатать")));
}

TEST_F(PrintRunTest, WhatStopsAPrintAndWhatPrints)
{
    // A barcode the data cannot fill stops a silent print: nothing is written.
    MakeLabel(QStringLiteral("[Код]"));
    // Without the check digit, 13 digits fit EAN-13; the second record has letters and Cyrillic.
    AddBarcode(QStringLiteral("bcCodeEAN13"), QStringLiteral("[Код]"));
    LoadData(QStringLiteral("Код\r\n4601234567893\r\nНЕ ЦИФРЫ\r\n"));
    Workspace->FSilentMode = true;
    Workspace->FExportPdfFile = Path(QStringLiteral("stopped.pdf"));
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prDataErrors);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("stopped.pdf"))));

    // An element outside the label stops an interactive print at once.
    MakeLabel(QStringLiteral("[Деталь]"));
    // An 8 mm high memo at 39 mm ends at 47 mm on a 40 mm label.
    Workspace->Shablon().FindObject(QStringLiteral("Memo1"))->Top = MmToUnits(39);
    LoadData(QStringLiteral("Деталь\tЦвет\r\nБок\tБелый\r\nДно\tВенге\r\nПолка\tБелый\r\nДверь\tБелый\r\n"));
    Workspace->FSilentMode = false;
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prDataErrors);
    EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Preview).isEmpty());

    // A filtered and sorted table prints only the shown rows, in their order.
    Workspace->Shablon().FindObject(QStringLiteral("Memo1"))->Top = 0;
    // The filter keeps Бок, Полка and Дверь, the rows whose Цвет is Белый.
    Workspace->ReadParamExecuting(QStringLiteral("/FILTER=Цвет=Белый"));
    TDataTable& table = Workspace->Table();
    table.View().sort(table.IndexOfColumn(table.FindColumnByName(QStringLiteral("Деталь"))), Qt::DescendingOrder);
    Workspace->ParamTavka.Page = {0, 256, 70, 200, {5, 5, 5, 5}}; // one label a row: text in print order
    Workspace->FSilentMode = true;
    Workspace->FExportPdfFile = Path(QStringLiteral("shown.pdf"));
    ASSERT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
    const QString text = RunTool(QStringLiteral("pdftotext"), {Path(QStringLiteral("shown.pdf")), QStringLiteral("-")});
    // The PDF text is split on whitespace, so each label's single word is one part.
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Descending by Деталь gives Полка, Дверь, Бок: only the filtered rows, in the view's order.
    EXPECT_EQ(parts, QStringList({"Полка", "Дверь", "Бок"}));
}

// Objects outside the label: a batch run refuses (the objects named,
// nothing written), a host's silent print in a running instance logs them
// and prints as it always has, a person is told and nothing prints.
TEST_F(PrintRunTest, ObjectsOutsideTheLabelStopABatchRunAndThePersonButNotAHost)
{
    struct Case
    {
        const char* Name;
        bool Silent;
        bool Interactive;
        TTavkaWorkspace::TPrintRunResult Result;
        bool Written;
        bool Logged;
        bool Said;
    };
    // Silent and not interactive is a batch run; silent and interactive is a host's silent print
    // in a running instance; interactive and not silent is a person at the screen.
    const Case cases[] = {
        {"batch run", true, false, TTavkaWorkspace::prDataErrors, false, true, false},
        {"a host's silent print", true, true, TTavkaWorkspace::prPrinted, true, true, false},
        {"the person", false, true, TTavkaWorkspace::prDataErrors, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeLabel(QStringLiteral("[Деталь]"));
        // 8 mm high from 35 mm down a 40 mm label: into the next one.
        Workspace->Shablon().FindObject(QStringLiteral("Memo1"))->Top = MmToUnits(35);
        LoadData(QStringLiteral("Деталь\r\nБок\r\nДно\r\n"));
        // The log is deleted each time so it holds only this case's run.
        QFile::remove(TProgramPaths::LogFilePath());
        UI.Messages.clear();
        const QString pdf = Path(QStringLiteral("outside %1.pdf").arg(QString::fromUtf8(c.Name)));
        Workspace->FSilentMode = c.Silent;
        // Interactive is set per case and restored after the loop.
        Workspace->SetInteractive(c.Interactive);
        // Only silent cases export; a person's run has no export file, so the PDF path must stay
        // absent.
        Workspace->FExportPdfFile = c.Silent ? pdf : QString();
        EXPECT_EQ(Workspace->ActionShowPreviewExecute(), c.Result);
        // The file is written only for the host's silent print.
        EXPECT_EQ(QFile::exists(pdf), c.Written);
        const QString log = QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath()));
        // The log names the objects outside the label followed by the object's text.
        EXPECT_EQ(log.contains(QStringLiteral("Найдены элементы выходящие за границы тавки:Memo1: Деталь")), c.Logged) << log.toStdString();
        const QStringList errors = UI.Texts(TScriptedUserInterface::TMessage::Error);
        EXPECT_EQ(errors.size() == 1 && errors.front().contains(QStringLiteral("Memo1")), c.Said);
        EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Preview).isEmpty());
    }
    // Later code in this fixture expects the interactive setting back at true.
    Workspace->SetInteractive(true);
}

TEST_F(PrintRunTest, BarcodesTooDenseForALabelPrinterAreAWarning)
{
    // Thirty characters of Code 128 squeezed into 20 mm: modules of less
    // than a 203 dpi dot.
    MakeLabel(QStringLiteral("[Код]"));
    // Only the width changes: 20 mm instead of 50, with 30 characters of Code 128.
    TBarcodeView* barcode = AddBarcode(QStringLiteral("bcCode128"), QStringLiteral("[Код]"));
    barcode->Width = MmToUnits(20);
    LoadData(QStringLiteral("Код\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ0123\r\nA1\r\n"));
    Workspace->ActionShowErrorDataExecute();
    const QStringList cells = ErrorCells();
    EXPECT_TRUE(cells[0].startsWith(QStringLiteral("Предупреждение: Модуль штрихкода BarCode1"))) << cells[0].toStdString();
    EXPECT_EQ(cells[1], QStringLiteral("Корректные данные"));
    // The narrow-module warning sets FIsNarrowBarcode, as the complex-parameter warning sets
    // FIsComplexError.
    EXPECT_TRUE(Workspace->FIsNarrowBarcode);
    EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Error).isEmpty()) << "a warning alone shows no error box";

    // No stops the print at the warning question; Yes prints.
    UI.YesNoAnswers = {false, true};
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prDataErrors) << "No stops the print";
    EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Question).front().contains(QStringLiteral("уже точки принтера")));
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
    Workspace->FSilentMode = true;
    Workspace->FExportPdfFile = Path(QStringLiteral("dense.pdf"));
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted) << "silent: logged, and printed";
}

TEST_F(PrintRunTest, ABarcodeWithoutAnExpressionIsCheckedLikeAnEmptyOne)
{
    // The casts give both elements type const char*; "" and nullptr alone would have no common
    // type for the list.
    for (const char* expression : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
        MakeLabel(QStringLiteral("x"));
        TBarcodeView* barcode = AddBarcode(QStringLiteral("bcCode128"), QString());
        // "" gives an empty QString and nullptr a null one; both must be checked alike.
        barcode->Expression = expression ? QString::fromLatin1(expression) : QString();
        barcode->Text = QStringLiteral("STATIC");
        UI.Messages.clear();
        // CheckParamInLabel returns true when it finds a missing parameter; the static Text does
        // not stand in for the missing expression.
        EXPECT_TRUE(Workspace->CheckParamInLabel()) << (expression ? "empty" : "missing");
        EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Error),
                  QStringList({QStringLiteral("Не найден параметр  используемый в %1").arg(barcode->Name)}));
    }
}

// A partly used sheet: "/START_POS=n" leaves the first n-1 positions of
// the first sheet empty, across then down; past the sheet it is refused.
TEST_F(PrintRunTest, AStartPositionLeavesTheFirstPositionsEmpty)
{
    // 40 x 30 mm labels, 3 across and 3 down on a 130 x 100 mm sheet.
    MakeLabel(QStringLiteral("[A]"));
    // The label shrinks to 40 x 30 mm and Memo1 to 30 mm wide so it stays inside.
    TReportPage* page = Workspace->Shablon().FirstReportPage();
    page->PaperWidth = 40;
    page->PaperHeight = 30;
    page->UpdateDimensions();
    Workspace->Shablon().FindObject(QStringLiteral("Memo1"))->Width = MmToUnits(30);
    // 130 - 10 = 120 mm gives 3 columns of 40; 100 - 10 = 90 mm gives 3 rows of 30: 9 labels a
    // sheet.
    Workspace->ParamTavka.Page = {0, 256, 130, 100, {5, 5, 5, 5}};
    LoadData(QStringLiteral("A\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"));
    layout::TPreparedReport report;
    ASSERT_TRUE(Workspace->ViewFinalReport(report));
    ASSERT_EQ(TPreparedReport::LabelsPerSheet(report.Layout(0)), 9);
    // Labels 1 and 3 (0-based) are positions 2 and 4: row 1 column 2, and row 2 column 1.
    const QPointF second = report.Page(0).Labels[1].Position;
    const QPointF fourth = report.Page(0).Labels[3].Position;
    // Starting at position 5 leaves 4 positions empty; 6 labels fill positions 5 to 9 of sheet one
    // and one on sheet two.
    report.Restart(5);
    ASSERT_EQ(report.PageCount(), 2) << "positions 5-9 of the first sheet, then the second";
    ASSERT_EQ(report.Page(0).Labels.size(), 5u);
    // Positions run across then down, so position 5 is row 2, column 2: the x of position 2 and
    // the y of position 4.
    EXPECT_EQ(report.Page(0).Labels[0].Position, QPointF(second.x(), fourth.y())) << "row 2, column 2";
    EXPECT_EQ(report.Page(1).Labels.size(), 1u);

    // Through the commands: the position holds for its run only.
    Workspace->FSilentMode = true;
    Workspace->FExportToImageMode = true;
    Workspace->FExportImageDir = Path(QStringLiteral("start"));
    Workspace->FExportImageExt = QStringLiteral(".png");
    // The same start through the commands: two sheets, so two image files.
    auto result = Workspace->ReadParamExecuting(QStringLiteral("/START_POS=5 /PRINT_ALL"));
    EXPECT_EQ(result.PrintResult, TTavkaWorkspace::prPrinted);
    EXPECT_EQ(QDir(Path(QStringLiteral("start"))).entryList(QDir::Files).size(), 2);
    // After the run the start position is back to 1, so the next run starts at the sheet's first
    // position.
    EXPECT_EQ(Workspace->FStartPosition, 1);
    // Position 10 is past the 9 positions of a sheet and is refused; the log gives the count.
    result = Workspace->ReadParamExecuting(QStringLiteral("/START_POS=10 /PRINT_ALL"));
    EXPECT_EQ(result.PrintResult, TTavkaWorkspace::prStartBeyondSheet);
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath())).contains(QStringLiteral("тавок на листе — 9")));
    // A start position that is not a number is a bad argument, and nothing prints.
    result = Workspace->ReadParamExecuting(QStringLiteral("/START_POS=x /PRINT_ALL"));
    EXPECT_TRUE(result.BadArgument);
    EXPECT_FALSE(result.Printed);
}

namespace {

// Where the text of the first page begins (the least left and top of its
// words, points from the top left), from pdftotext -bbox; (-1, -1) when
// the page has none. The print queue's PDF keeps the glyphs' places but
// not always their letters.
QPointF TextOrigin(const QString& pdf)
{
    // With -bbox pdftotext writes an HTML listing with the box of each word on page 1.
    const QString boxes = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                                                QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    // Only xMin and yMin are taken; points from the top left of the page.
    const QRegularExpression entry(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\""));
    QPointF origin(-1, -1);
    for (auto match = entry.globalMatch(boxes); match.hasNext();) {
        const auto word = match.next();
        const QPointF at(word.captured(1).toDouble(), word.captured(2).toDouble());
        // The first word sets the origin; after that x and y take their minimums separately, so
        // they may come from different words.
        origin = origin.x() < 0 ? at : QPointF(std::min(origin.x(), at.x()), std::min(origin.y(), at.y()));
    }
    return origin;
}

} // namespace

// A printer's calibration moves what goes to that printer, and nothing
// that is exported.
TEST_F(PrintRunTest, TheCalibrationMovesThePrintedPageOnlyOnItsPrinter)
{
    // The same CUPS queue check as SilentPrintOnACupsQueue: a failure on CI, a skip elsewhere.
    QString missing;
    const QString out = CupsPdfFolder(missing);
    if (out.isEmpty()) {
        if (qgetenv("CI") == "true")
            FAIL() << missing.toStdString();
        GTEST_SKIP() << missing.toStdString();
    }
    MakeLabel(QStringLiteral("КАЛИБРОВКА [N]"));
    // The barcode tells this test's pages from others on the queue.
    AddBarcode(QStringLiteral("bcCode128B"), QStringLiteral("CAL[N]"));
    // A portrait A4 sheet: the queue lays it as it is (a landscape page it
    // may turn).
    Workspace->ParamTavka.Page = {0, 9, 210, 297, {10, 10, 10, 10}};
    // One record gives one label, whose barcode reads CAL1.
    LoadData(QStringLiteral("N\r\n1\r\n"));
    Workspace->FSilentMode = true;

    // The queue's own PDF: printed once as it is, once calibrated. (The
    // queue may lay our page on paper of its own: only the difference
    // between the two tells.)
    Workspace->FPrinterName = QStringLiteral("PDF");
    // Each queue print is matched by the CAL1 barcode and yields its text origin, or (-1, -1) when
    // no PDF is found.
    auto printOnQueue = [&]() {
        const QStringList before = QDir(out).entryList({QStringLiteral("*.pdf")});
        EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
        const QString pdf = QueuedPdf(out, before, QStringLiteral("CAL1"), Folder);
        return pdf.isEmpty() ? QPointF(-1, -1) : TextOrigin(pdf);
    };
    // Printed without calibration, as the reference for the shift.
    const QPointF exact = printOnQueue();
    ASSERT_GE(exact.x(), 0) << "no PDF with our label from the queue in " << out.toStdString();
    // A calibration for the printer named "PDF", with 5 and 10 as the expected horizontal and
    // vertical shift in mm.
    Workspace->OptionProgram().SetCalibration({QStringLiteral("PDF"), 5, 10, 100, 100});
    const QPointF printed = printOnQueue();
    ASSERT_GE(printed.x(), 0) << "no PDF with our label from the queue in " << out.toStdString();

    // The export stays exact, calibration or not.
    Workspace->FExportPdfFile = Path(QStringLiteral("export.pdf"));
    ASSERT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
    const QPointF exported = TextOrigin(Path(QStringLiteral("export.pdf")));
    // Clearing the calibrations gives the export the test compares against.
    Workspace->OptionProgram().FPrinterCalibrations.clear();
    Workspace->FExportPdfFile = Path(QStringLiteral("plain.pdf"));
    ASSERT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
    // The export with the calibration set must place text exactly as without it.
    EXPECT_EQ(exported, TextOrigin(Path(QStringLiteral("plain.pdf"))));

    // 72 points per inch over 25.4 mm: 5 mm is 14.17 points and 10 mm is 28.35 points, checked
    // within 0.5 points.
    const double pointsPerMm = 72.0 / 25.4;
    EXPECT_NEAR(printed.x() - exact.x(), 5 * pointsPerMm, 0.5);
    EXPECT_NEAR(printed.y() - exact.y(), 10 * pointsPerMm, 0.5);
}
