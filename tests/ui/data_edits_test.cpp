// The person's own data in the window: table edits kept, the copies
// column shown and chosen, a CSV or text file's format shown and chosen.

#include "ui_fixture.h"

#include "ui/data_page/data_page.h"
#include "domain/files/code_pages.h"
#include "domain/table/data_table.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTreeView>

namespace {

// Each test starts with the data page open and its tree view kept as Grid; the helpers drive the
// grid and its header as a person would.
class TDataEditsTest : public TUiTest
{
protected:
    void SetUp() override
    {
        TUiTest::SetUp();
        Window->ShowWorkWindow(TfrmMainTavka::wwData);
        Grid = Window->DataPage().Grid();
    }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        // Writes into the test's own folder, creating subfolders, and returns the full path for
        // the open calls.
        WriteTestFile(Path(name), bytes);
        return Path(name);
    }
    int Column(const QString& caption) const
    {
        // Turns a caption into the table's column index, which the tests also use as the grid
        // model's column.
        return Workspace().Table().IndexOfColumn(Workspace().Table().FindColumnByName(caption));
    }
    // Types into a cell of the grid as the person does.
    void Type(int row, const QString& caption, const QString& text)
    {
        // Cells are editable only while ActionEditData is checked; triggering it only when
        // unchecked avoids switching editing off again.
        if (!Window->Action(QStringLiteral("ActionEditData"))->isChecked())
            Window->Action(QStringLiteral("ActionEditData"))->trigger();
        const QModelIndex cell = Grid->model()->index(row, Column(caption));
        Grid->setCurrentIndex(cell);
        Grid->edit(cell);
        // The view opens its editor as a line edit in the viewport; Return commits the text and
        // the short wait lets the commit be processed.
        auto* editor = Grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(10);
    }
    // Picks an item of the grid header's menu on a column.
    void PickFromHeaderMenu(const QString& caption, const char* item)
    {
        QHeaderView* header = Grid->header();
        const int column = Column(caption);
        bool picked = false;
        // The header's menu runs its own event loop, so the item is picked from a timer that fires
        // while the menu is open; if the item is missing the menu is only closed and picked stays
        // false.
        QTimer::singleShot(100, [&picked, item] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            auto* action = menu->findChild<QAction*>(QString::fromLatin1(item));
            if (action) {
                action->trigger();
                picked = true;
            }
            menu->close();
        });
        // The point lies 5 pixels into the column's section, so the menu opens for that column
        // without a real mouse click.
        emit header->customContextMenuRequested(QPoint(header->sectionViewportPosition(column) + 5, 5));
        EXPECT_TRUE(picked) << item;
    }
    QString Footer() const { return Window->findChild<QLabel*>(QStringLiteral("lblCopies"))->text(); }

    QTreeView* Grid = nullptr;
};

} // namespace

// Edits show "*" in the title; Ctrl+Q asks, "Отмена" keeps the program and
// the edits, "Да" saves them into the data file and ends.
TEST_F(TDataEditsTest, CtrlQAsksAboutTheTableEdits)
{
    // The example is copied into the test folder so saving the edits never changes the example in
    // the source tree.
    const QString data = Write(QStringLiteral("parts.tav"), ReadTestFile(QStringLiteral(TAVKA_SOURCE_DIR "/examples/parts.tav")));
    ASSERT_TRUE(Workspace().OpenDataFile(data));
    EXPECT_FALSE(Window->isWindowModified());
    Type(0, QStringLiteral("Материал"), QStringLiteral("Фанера 18"));
    EXPECT_TRUE(Window->isWindowModified()) << "the title shows *";

    // The first Ctrl+Q is answered Отмена, so the window stays visible and the file on disk still
    // lacks the edit.
    Answer([](QWidget* dialog) { Press(dialog, 2); }); // Отмена
    Grid->setFocus();
    QTest::keyClick(Grid, Qt::Key_Q, Qt::ControlModifier);
    QTest::qWait(50);
    ASSERT_FALSE(Seen.isEmpty());
    EXPECT_EQ(Seen.last(), QStringLiteral("Данные изменены. Сохранить в файл?"));
    EXPECT_TRUE(Window->isVisible());
    EXPECT_FALSE(ReadTestFile(data).contains("Фанера 18"));

    Answer([](QWidget* dialog) { Press(dialog, 6); }); // Да
    // The window is made active again after the dialog so the second Ctrl+Q goes to the grid.
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Grid->setFocus();
    QTest::keyClick(Grid, Qt::Key_Q, Qt::ControlModifier);
    QTest::qWait(50);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(ReadTestFile(data).contains("Фанера 18"));
    // 41 lines are the header plus the 40 records, so the save wrote back every record, not only
    // the edited one.
    EXPECT_EQ(ReadTestFile(data).count('\n'), 41) << "every record";
}

// Loading another file asks first; closing the window asks, then the
// close question follows.
TEST_F(TDataEditsTest, LoadingAnotherFileAndClosingTheWindowAsk)
{
    const QString data = Write(QStringLiteral("parts.tav"), ReadTestFile(QStringLiteral(TAVKA_SOURCE_DIR "/examples/parts.tav")));
    // other.tav holds a header line and one record, so loading it leaves one record.
    const QString other = Write(QStringLiteral("other.tav"), "\xEF\xBB\xBFДеталь\r\nФасад\r\n");
    ASSERT_TRUE(Workspace().OpenDataFile(data));
    Type(1, QStringLiteral("Материал"), QStringLiteral("Фанера 18"));

    // Handlers are queued in the order the dialogs appear: the file dialog gets other.tav, then
    // the save question is answered.
    Answer(ChooseFile(other));
    Answer([](QWidget* dialog) { Press(dialog, 2); }); // Отмена: nothing is read
    Window->Action(QStringLiteral("ActionLoadDataFromFile"))->trigger();
    EXPECT_EQ(Seen.last(), QStringLiteral("Данные изменены. Сохранить в файл?"));
    // Cancelling the question keeps the 40 records and the modified mark; the chosen file is not
    // read.
    EXPECT_EQ(Workspace().Table().RecordCount(), 40);
    EXPECT_TRUE(Window->isWindowModified());

    Answer(ChooseFile(other));
    Answer([](QWidget* dialog) { Press(dialog, 7); }); // Нет: the edits go
    Window->Action(QStringLiteral("ActionLoadDataFromFile"))->trigger();
    // Нет drops the edits: other.tav's single record is loaded and parts.tav on disk stays
    // unedited.
    EXPECT_EQ(Workspace().Table().RecordCount(), 1);
    EXPECT_FALSE(Window->isWindowModified());
    EXPECT_FALSE(ReadTestFile(data).contains("Фанера 18"));

    Type(0, QStringLiteral("Деталь"), QStringLiteral("Цоколь"));
    // Closing asks two questions in turn: Да saves into other.tav, now the current data file, and
    // Нет to closing keeps the window open.
    Answer([](QWidget* dialog) { Press(dialog, 6); });  // Да: saved into other.tav
    Answer([](QWidget* dialog) { Press(dialog, 7); });  // "Закрыть программу?" Нет
    Window->close();
    QTest::qWait(50);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Seen.mid(Seen.size() - 2), QStringList({"Данные изменены. Сохранить в файл?", "Закрыть программу?"}));
    EXPECT_TRUE(ReadTestFile(other).contains("Цоколь"));
    // Saving cleared the modified mark even though the window stayed open.
    EXPECT_FALSE(Window->isWindowModified());
}

// A host's "/CLOSE" ends the program without a question, edits or not.
TEST_F(TDataEditsTest, AHostsCloseAsksNothing)
{
    const QString data = Write(QStringLiteral("parts.tav"), ReadTestFile(QStringLiteral(TAVKA_SOURCE_DIR "/examples/parts.tav")));
    ASSERT_TRUE(Workspace().OpenDataFile(data));
    Type(0, QStringLiteral("Материал"), QStringLiteral("Фанера 18"));
    ASSERT_TRUE(Window->isWindowModified());
    Window->CloseWithoutQuestion();
    QTest::qWait(50);
    EXPECT_FALSE(Window->isVisible());
    // No dialog text was recorded; any texts that were are joined into the failure message.
    EXPECT_TRUE(Seen.isEmpty()) << Seen.join(u'|').toStdString();
}

// The person's own "Кол-во" gives the copies: the status line and the
// header say so, the copies column shows its values, and the header's
// menu chooses another column (remembered for those columns) or none.
TEST_F(TDataEditsTest, TheCopiesColumnIsShownAndChosenFromTheHeader)
{
    // Кол-во gives the copies at load; Шт is a second number column to choose later.
    const QString data = Write(QStringLiteral("own.tav"), "\xEF\xBB\xBFДеталь\tКол-во\tШт\r\nБок\t4\t2\r\nПолка\t3\t1\r\n");
    ASSERT_TRUE(Workspace().OpenDataFile(data));
    EXPECT_EQ(Footer(), QStringLiteral("Копии: из столбца «Кол-во»"));
    EXPECT_EQ(Grid->model()->headerData(Column(QStringLiteral("Кол-во")), Qt::Horizontal).toString(), QStringLiteral("Кол-во (копии)"));
    // Копий is the grid's copies column, not a column of the file; its first row shows 4, the
    // Кол-во of Бок.
    EXPECT_EQ(Grid->model()->index(0, Column(QStringLiteral("Копий"))).data().toString(), QStringLiteral("4"));

    PickFromHeaderMenu(QStringLiteral("Шт"), "ItemCopiesColumn");
    EXPECT_EQ(Workspace().CopiesColumn(), QStringLiteral("Шт"));
    EXPECT_EQ(Footer(), QStringLiteral("Копии: из столбца «Шт»"));
    EXPECT_EQ(Grid->model()->headerData(Column(QStringLiteral("Кол-во")), Qt::Horizontal).toString(), QStringLiteral("Кол-во"));
    // After choosing Шт the first row's copies become 2 and Кол-во loses its "(копии)" mark.
    EXPECT_EQ(Grid->model()->index(0, Column(QStringLiteral("Копий"))).data().toString(), QStringLiteral("2"));

    // Remembered: the same columns load with it.
    ASSERT_TRUE(Workspace().ReloadDataFile(data));
    // Reloading the same file keeps Шт because the choice is remembered for this set of columns.
    EXPECT_EQ(Workspace().CopiesColumn(), QStringLiteral("Шт"));
    // None: the copies column's own cells.
    PickFromHeaderMenu(QStringLiteral("Копий"), "ItemCopiesColumn");
    // Choosing the item on Копий itself clears the choice, so the copies come from Копий's own
    // cells, 1 for Бок.
    EXPECT_EQ(Workspace().CopiesColumn(), QString());
    EXPECT_EQ(Footer(), QStringLiteral("Копии: из столбца «Копий»"));
    EXPECT_EQ(Grid->model()->index(0, Column(QStringLiteral("Копий"))).data().toString(), QStringLiteral("1"));
}

// A CSV file of windows-1251 shows what was found with its first rows;
// another delimiter shows the rows anew; "Загрузить" takes the choice,
// "Отмена" leaves the table.
TEST_F(TDataEditsTest, TheImportShowsTheFormatFoundAndTakesAChange)
{
    // Encoded in windows-1251, so the dialog has to find that code page; the second record's
    // Деталь holds a comma, which only the semicolon delimiter keeps in one cell.
    const QString csv = Write(QStringLiteral("заказ.csv"), QStringEncoder("windows-1251").encode(QStringLiteral(
                                                             "Заказ;Деталь;Кол-во\r\nЗ-102;Бок левый, правый;2\r\nЗ-102;Полка;4\r\n")));
    // What the dialog showed is stored here while it is open and checked after it closes.
    struct TSeen
    {
        QString CodePage;
        QString Delimiter;
        QStringList Header;
        int Rows = 0;
        int ColumnsWithComma = 0;
    } seen;
    Answer(ChooseFile(csv));
    Answer([&seen](QWidget* dialog) {
        auto* codePage = dialog->findChild<QComboBox*>(QStringLiteral("cbCodePage"));
        auto* delimiter = dialog->findChild<QComboBox*>(QStringLiteral("cbDelimiter"));
        auto* preview = dialog->findChild<QTableWidget*>(QStringLiteral("tblPreview"));
        ASSERT_TRUE(codePage && delimiter && preview);
        // The code page is compared by the combo's data, the delimiter by its visible label.
        seen.CodePage = codePage->currentData().toString();
        seen.Delimiter = delimiter->currentText();
        for (int c = 0; c < preview->columnCount(); ++c)
            seen.Header.append(preview->horizontalHeaderItem(c)->text());
        seen.Rows = preview->rowCount();
        // Switching to comma refreshes the preview: the header has no comma, so it becomes one
        // column; the delimiter is set back to semicolon before Загрузить.
        delimiter->setCurrentIndex(delimiter->findData(QVariant(static_cast<int>(','))));
        seen.ColumnsWithComma = preview->columnCount();
        delimiter->setCurrentIndex(delimiter->findData(QVariant(static_cast<int>(';'))));
        Press(dialog, "btnOk");
    });
    Window->Action(QStringLiteral("ActionLoadFromCSV"))->trigger();
    EXPECT_EQ(seen.CodePage, QStringLiteral("windows-1251"));
    EXPECT_EQ(seen.Delimiter, QStringLiteral("точка с запятой «;»"));
    EXPECT_EQ(seen.Header, QStringList({"Заказ", "Деталь", "Кол-во"}));
    // The two records below the header give two preview rows.
    EXPECT_EQ(seen.Rows, 2);
    EXPECT_EQ(seen.ColumnsWithComma, 1) << "read at commas the header is one column";
    ASSERT_EQ(Workspace().Table().RecordCount(), 2);
    // The comma inside the cell remains because the file was read at semicolons.
    EXPECT_EQ(Workspace().Table().CellText(0, Workspace().Table().FindColumnByName(QStringLiteral("Деталь"))),
              QStringLiteral("Бок левый, правый"));

    // A tab-separated text file: the dialog is expected to find tab and is then cancelled.
    Answer(ChooseFile(Write(QStringLiteral("other.txt"), "Name\tQty\r\nX\t1\r\n")));
    Answer([](QWidget* dialog) {
        auto* delimiter = dialog->findChild<QComboBox*>(QStringLiteral("cbDelimiter"));
        EXPECT_EQ(delimiter->currentText(), QStringLiteral("табуляция"));
        Press(dialog, "btnCancel");
    });
    Window->Action(QStringLiteral("ActionLoadFromTXT"))->trigger();
    EXPECT_EQ(Workspace().Table().RecordCount(), 2) << "cancelled: the table stays";
    // The data file is still the CSV loaded before, so the cancel changed nothing.
    EXPECT_EQ(Workspace().DataFile(), csv);
}
