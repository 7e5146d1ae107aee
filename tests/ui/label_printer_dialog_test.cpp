#include "ui_fixture.h"

#include "layout/printer_service.h"
#include "support/label_decoder.h"
#include "support/scripted_user_interface.h"
#include "support/stand_in_printer.h"
#include "support/zbar_reader.h"
#include "ui/designer/label_printer_dialog.h"
#include "ui/main_window/main_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace layout;

// "Принтер этикеток..." from the page setup: the printer's language set
// up, an address that is not one refused in words, the test label sent to
// the printer in its language, the set-up kept for that printer.
TEST_F(TUiTest, ALabelPrinterIsSetUpFromThePageSetup)
{
    const bool hasQueue = TPrinterService::Printers().contains(QStringLiteral("PDF"));
    if (!hasQueue) {
        if (qgetenv("CI") == "true")
            FAIL() << "no CUPS queue \"PDF\" in CI: scripts/cups.sh must start one";
        GTEST_SKIP() << "no CUPS queue \"PDF\": scripts/cups.sh starts one";
    }
    Window->ShowWorkWindow(TfrmMainTavka::wwLabel);
    TStandInPrinter printer;
    ASSERT_TRUE(printer.Listening());
    const QString address = QStringLiteral("socket://127.0.0.1:%1").arg(printer.Port());
    QString status;
    bool driverFieldsOff = false;
    int tsplDarkest = 0;
    Answer([](QWidget* setup) { QTimer::singleShot(0, setup, [setup] { Press(setup, "btnLabelPrinter"); }); });
    Answer([&](QWidget* dialog) {
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("cbLabelPrinter"));
        printers->setCurrentIndex(printers->findText(QStringLiteral("PDF")));
        auto* language = dialog->findChild<QComboBox*>(QStringLiteral("cbPrinterLanguage"));
        driverFieldsOff = !dialog->findChild<QComboBox*>(QStringLiteral("cbPrinterDpi"))->isEnabled();
        language->setCurrentIndex(language->findText(QStringLiteral("TSPL")));
        tsplDarkest = dialog->findChild<QSpinBox*>(QStringLiteral("edDarkness"))->maximum();
        language->setCurrentIndex(language->findText(QStringLiteral("ZPL")));
        auto* dpi = dialog->findChild<QComboBox*>(QStringLiteral("cbPrinterDpi"));
        dpi->setCurrentIndex(dpi->findData(300));
        auto* darkness = dialog->findChild<QSpinBox*>(QStringLiteral("edDarkness"));
        darkness->selectAll();
        QTest::keyClicks(darkness, QStringLiteral("18"));
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edPrinterAddress"));
        QTest::keyClicks(edit, QStringLiteral("printer:9100"));
        QTimer::singleShot(0, dialog, [dialog] { Press(dialog, "btnPrintTestLabel"); });
    });
    Answer([&](QWidget* refusal) {
        Press(refusal, 1);
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edPrinterAddress"));
            edit->clear();
            QTest::keyClicks(edit, address);
            Press(dialog, "btnPrintTestLabel");
            status = dialog->findChild<QLabel*>(QStringLiteral("LabelPrinterStatus"))->text();
            Press(dialog, "btnOk");
            QTimer::singleShot(0, [] {
                if (QWidget* setup = QApplication::activeModalWidget())
                    Press(setup, "btnCancel");
            });
        });
    });
    Window->Action(QStringLiteral("ActionEditPage"))->trigger();
    EXPECT_TRUE(driverFieldsOff) << "the system driver needs no resolution";
    EXPECT_EQ(tsplDarkest, 15);
    EXPECT_TRUE(Seen.join(u'|').contains(QStringLiteral("socket://адрес:порт"))) << Seen.join(u'|').toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("отправлена на принтер PDF"))) << status.toStdString();
    // The test label came to the printer in ZPL at 300 dpi, readable.
    const TDecodedJob job = DecodeZpl(printer.Received());
    ASSERT_TRUE(job.Error.isEmpty()) << job.Error.toStdString();
    ASSERT_EQ(job.Labels.size(), 1u);
    EXPECT_TRUE(job.Setup.contains("~SD18"));
    EXPECT_TRUE(ZbarDecode(job.Labels[0].Picture).contains(QStringLiteral("TAVKA-TEST")));
    const TLabelPrinterSetup kept = Workspace().LabelPrinterSetup(QStringLiteral("PDF"));
    EXPECT_EQ(kept.Language, TPrinterLanguage::Zpl);
    EXPECT_EQ(kept.Dpi, 300);
    EXPECT_EQ(kept.Darkness, 18);
    EXPECT_EQ(kept.Address, address);
    // "Сохранить" put it into the settings file at once: another process
    // (a host's batch run) reading the settings speaks ZPL to the printer.
    TScriptedUserInterface batch;
    TTavkaWorkspace other(batch);
    other.LoadParamTavka();
    EXPECT_TRUE(other.LabelPrinterSetup(QStringLiteral("PDF")) == kept);
}

// The dialog's status line says the last test print, not an earlier one;
// the gap's field follows the media chosen, the first time a language is
// chosen as when the dialog is opened again.
TEST_F(TUiTest, TheLabelPrinterDialogSaysTheLastAttemptAndItsFieldsFollowTheMedia)
{
    if (!TPrinterService::Printers().contains(QStringLiteral("PDF"))) {
        if (qgetenv("CI") == "true")
            FAIL() << "no CUPS queue \"PDF\" in CI: scripts/cups.sh must start one";
        GTEST_SKIP() << "no CUPS queue \"PDF\": scripts/cups.sh starts one";
    }
    struct TCase
    {
        TLabelMedia Media;
        TAfterLabel After;
    };
    for (const TCase& c : {TCase{TLabelMedia::Gap, TAfterLabel::TearOff}, TCase{TLabelMedia::BlackMark, TAfterLabel::Cut},
                           TCase{TLabelMedia::Continuous, TAfterLabel::Peel}}) {
        Workspace().SaveLabelPrinterSetup(QStringLiteral("PDF"), {});
        bool gapFirst = false;
        bool cutFirst = false;
        {
            TLabelPrinterDialog dialog(Workspace(), QStringLiteral("PDF"), 58, 40, Window.get());
            auto* language = dialog.findChild<QComboBox*>(QStringLiteral("cbPrinterLanguage"));
            language->setCurrentIndex(language->findText(QStringLiteral("ZPL")));
            auto* media = dialog.findChild<QComboBox*>(QStringLiteral("cbMedia"));
            media->setCurrentIndex(media->findData(static_cast<int>(c.Media)));
            auto* after = dialog.findChild<QComboBox*>(QStringLiteral("cbAfterLabel"));
            after->setCurrentIndex(after->findData(static_cast<int>(c.After)));
            gapFirst = dialog.findChild<QWidget*>(QStringLiteral("edGap"))->isEnabled();
            cutFirst = dialog.findChild<QWidget*>(QStringLiteral("edCutEvery"))->isEnabled();
            dialog.accept();
        }
        TLabelPrinterDialog again(Workspace(), QStringLiteral("PDF"), 58, 40, Window.get());
        const int media = static_cast<int>(c.Media);
        EXPECT_EQ(gapFirst, c.Media != TLabelMedia::Continuous) << media;
        EXPECT_EQ(again.findChild<QWidget*>(QStringLiteral("edGap"))->isEnabled(), gapFirst) << media;
        EXPECT_EQ(cutFirst, c.After == TAfterLabel::Cut) << media;
        EXPECT_EQ(again.findChild<QWidget*>(QStringLiteral("edCutEvery"))->isEnabled(), cutFirst) << media;
    }

    // A test label that went out, then one that could not.
    TStandInPrinter printer;
    ASSERT_TRUE(printer.Listening());
    unsigned short gone = 0;
    {
        TStandInPrinter closed;
        gone = closed.Port();
    }
    TLabelPrinterDialog dialog(Workspace(), QStringLiteral("PDF"), 58, 40, Window.get());
    auto* address = dialog.findChild<QLineEdit*>(QStringLiteral("edPrinterAddress"));
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("LabelPrinterStatus"));
    address->setText(QStringLiteral("socket://127.0.0.1:%1").arg(printer.Port()));
    ASSERT_TRUE(dialog.PrintTestLabel());
    EXPECT_TRUE(status->text().contains(QStringLiteral("отправлена на принтер PDF"))) << status->text().toStdString();
    address->setText(QStringLiteral("socket://127.0.0.1:%1").arg(gone));
    Answer([](QWidget* error) { Press(error, 1); });
    EXPECT_FALSE(dialog.PrintTestLabel());
    EXPECT_FALSE(status->text().contains(QStringLiteral("отправлена"))) << status->text().toStdString();
    EXPECT_TRUE(status->text().contains(QStringLiteral("недоступен"))) << status->text().toStdString();
}
