#include "ui_fixture.h"

#include "support/tools.h"
#include "domain/files/program_options.h"
#include "journal/print_journal.h"
#include "ui/journal/journal_label_model.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/journal/journal_window.h"
#include "ui/preview/preview_window.h"
#include "layout/print_layout.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

class TJournalWindowTest : public TUiTest
{
protected:
    // The example printed to PDF from the preview, as a person does.
    void PrintExample()
    {
        LoadExample();
        layout::TPreparedReport report;
        ASSERT_TRUE(Workspace().ViewFinalReport(report));
        TPreviewWindow preview(report, Workspace(), Window.get());
        ASSERT_TRUE(preview.ExportPdfTo(Path(QStringLiteral("order.pdf"))));
    }
};

// Types a text key by key (Cyrillic letters too, which keyClicks cannot).
void Type(QWidget* widget, const QString& text)
{
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

TEST_F(TJournalWindowTest, APartIsFoundByTypingAndPrintedAgainToPdf)
{
    PrintExample();
    // Opened from "Файл" -> "Журнал печати".
    QAction* open = Window->findChild<QAction*>(QStringLiteral("ActionPrintJournal"));
    ASSERT_NE(open, nullptr);
    auto* fileMenu = Window->findChild<QMenu*>(QStringLiteral("FileMenu"));
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_TRUE(fileMenu->actions().contains(open));
    bool opened = false;
    Answer([&opened](QWidget* dialog) {
        opened = qobject_cast<TJournalWindow*>(dialog) != nullptr;
        dialog->close();
    });
    open->trigger();
    EXPECT_TRUE(opened);

    TJournalWindow journal(Workspace(), Window.get());
    journal.show();
    auto* runs = journal.findChild<QTreeWidget*>(QStringLiteral("JournalRuns"));
    ASSERT_EQ(runs->topLevelItemCount(), 1);
    EXPECT_EQ(runs->topLevelItem(0)->text(4), QStringLiteral("92"));
    EXPECT_EQ(runs->topLevelItem(0)->text(3), QStringLiteral("TavkiShab.tv"));
    EXPECT_EQ(journal.ShownLabels().size(), 92u) << "the newest run's labels are shown";

    // Typed as a person does: the search follows after a pause.
    auto* search = journal.findChild<QLineEdit*>(QStringLiteral("JournalSearch"));
    Type(search, QStringLiteral("З-103-12"));
    QTRY_COMPARE(journal.ShownLabels().size(), size_t(3));
    auto* labels = journal.findChild<QListView*>(QStringLiteral("JournalLabels"));
    const QImage picture = labels->model()->index(0, 0).data(Qt::DecorationRole).value<QImage>();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), TJournalLabelModel::kPictureWidth);
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            ink += qGray(picture.pixel(x, y)) < 100;
    }
    EXPECT_GT(ink, 500) << "the label is drawn, barcode and texts";
    EXPECT_TRUE(labels->model()->index(0, 0).data(Qt::ToolTipRole).toString().contains(QStringLiteral("ID детали: З-103-12")));

    auto* print = journal.findChild<QPushButton*>(QStringLiteral("JournalExportPdf"));
    EXPECT_FALSE(print->isEnabled()) << "nothing selected yet";
    journal.SelectLabels({journal.ShownLabels().front()});
    EXPECT_TRUE(print->isEnabled());
    const QString pdf = Path(QStringLiteral("again.pdf"));
    Answer(ChooseFile(pdf));
    print->click();
    ASSERT_TRUE(QFile::exists(pdf)) << journal.StatusText().toStdString();
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_EQ(text.count(QStringLiteral("Деталь З-103-12")), 1) << text.toStdString();
    EXPECT_TRUE(journal.StatusText().contains(pdf));

    // The reprint is a run of its own, at the top, and its label is found
    // among the others, marked.
    ASSERT_EQ(runs->topLevelItemCount(), 2);
    EXPECT_TRUE(runs->topLevelItem(0)->text(0).contains(QStringLiteral("повтор")));
    EXPECT_EQ(runs->topLevelItem(0)->text(4), QStringLiteral("1"));
    ASSERT_EQ(journal.ShownLabels().size(), size_t(4));
    int reprints = 0;
    for (int row = 0; row < labels->model()->rowCount(); ++row)
        reprints += labels->model()->index(row, 0).data().toString().contains(QStringLiteral("повтор"));
    EXPECT_EQ(reprints, 1);

    // A scanned code that the journal does not know says so.
    search->clear();
    Type(search, QStringLiteral("Z-999-99"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(journal.ShownLabels().empty());
    EXPECT_TRUE(journal.findChild<QLabel*>(QStringLiteral("JournalShown"))->text().contains(QStringLiteral("нет")));
}

// Runs printed elsewhere while the window is open (another station, a
// host's batch run) appear on F5, with the search still shown.
TEST_F(TJournalWindowTest, RunsPrintedMeanwhileAppearOnRefresh)
{
    PrintExample();
    TJournalWindow journal(Workspace(), Window.get());
    journal.show();
    auto* runs = journal.findChild<QTreeWidget*>(QStringLiteral("JournalRuns"));
    ASSERT_EQ(runs->topLevelItemCount(), 1);
    auto* search = journal.findChild<QLineEdit*>(QStringLiteral("JournalSearch"));
    Type(search, QStringLiteral("З-103-12"));
    QTest::keyClick(search, Qt::Key_Return);
    const size_t found = journal.ShownLabels().size();
    ASSERT_GT(found, 0u);

    PrintExample();
    EXPECT_EQ(runs->topLevelItemCount(), 1) << "not read yet";
    auto* refresh = journal.findChild<QPushButton*>(QStringLiteral("JournalRefresh"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->shortcut(), QKeySequence(Qt::Key_F5));
    refresh->click();
    ASSERT_EQ(runs->topLevelItemCount(), 2);
    EXPECT_EQ(search->text(), QStringLiteral("З-103-12"));
    EXPECT_EQ(journal.ShownLabels().size(), 2 * found) << "the new run's labels are found too";
}

TEST_F(TJournalWindowTest, AJournalThatCannotBeReadIsSaidInTheWindow)
{
    const QString file = Path(QStringLiteral("broken.sqlite"));
    WriteTestFile(file, QByteArray(4096, 'x'));
    Workspace().OptionProgram().FJournalDatabase = file;
    TJournalWindow journal(Workspace(), Window.get());
    EXPECT_TRUE(journal.StatusText().contains(QStringLiteral("не читается"))) << journal.StatusText().toStdString();
    EXPECT_FALSE(journal.findChild<QLineEdit*>(QStringLiteral("JournalSearch"))->isEnabled());
}

TEST_F(TJournalWindowTest, TheJournalsPlaceIsSetInTheProgramSettings)
{
    TfrmSetting settings(Workspace(), Window.get());
    auto* place = settings.findChild<QLineEdit*>(QStringLiteral("edJournalDatabase"));
    auto* days = settings.findChild<QSpinBox*>(QStringLiteral("edJournalDays"));
    ASSERT_NE(place, nullptr);
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->value(), 730);
    // A password in the address is refused where it can be put right.
    place->setText(QStringLiteral("postgresql://tavka:secret@db.shop/journal"));
    Answer([](QWidget* dialog) { Press(dialog, 1); });
    settings.accept();
    EXPECT_NE(settings.result(), QDialog::Accepted);
    EXPECT_TRUE(Seen.last().contains(QStringLiteral("~/.pgpass"))) << Seen.last().toStdString();
    EXPECT_TRUE(Workspace().OptionProgram().FJournalDatabase.isEmpty());
    // An option libpq does not know is named.
    place->setText(QStringLiteral("postgresql://tavka@db.shop/journal?sslmod=require"));
    Answer([](QWidget* dialog) { Press(dialog, 1); });
    settings.accept();
    EXPECT_NE(settings.result(), QDialog::Accepted);
    EXPECT_TRUE(Seen.last().contains(QStringLiteral("sslmod"))) << Seen.last().toStdString();
    EXPECT_TRUE(Workspace().OptionProgram().FJournalDatabase.isEmpty());

    // Another file: the next print journals there.
    const QString file = Path(QStringLiteral("shop.sqlite"));
    place->setText(file);
    days->setValue(90);
    settings.accept();
    EXPECT_EQ(Workspace().OptionProgram().FJournalDatabase, file);
    EXPECT_EQ(Workspace().OptionProgram().FJournalDays, 90);
    PrintExample();
    EXPECT_TRUE(QFile::exists(file));
}
