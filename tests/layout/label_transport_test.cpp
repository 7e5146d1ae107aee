#include "label_printer_fixture.h"

#include "support/stand_in_printer.h"
#include "support/tools.h"
#include "layout/cups_job.h"

#include <QCoreApplication>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace layout;

namespace {

// Printing tests need the test CUPS (scripts/cups.sh); in CI they must not
// skip.
bool CupsRunning()
{
    // lpstat -r reports the scheduler state. Only output containing "is running" counts, so a
    // missing tool or empty output reads as not running.
    return RunTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains(QLatin1String("is running"));
}

bool MustRun()
{
    // Only the exact value "true" counts. Any other value, or an unset CI, lets the CUPS tests
    // skip.
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// A raw queue of this test's own whose device is a socket to the stand-in
// printer, removed at the end.
class TRawQueue
{
public:
    explicit TRawQueue(unsigned short port)
        : FName(QStringLiteral("Tavka-Label-%1").arg(QCoreApplication::applicationPid()))
    {
        QProcess lpadmin;
        lpadmin.start(QStringLiteral("lpadmin"), {QStringLiteral("-p"), FName, QStringLiteral("-E"), QStringLiteral("-v"),
                                                  QStringLiteral("socket://127.0.0.1:%1").arg(port)});
        // The queue counts as made only if lpadmin finished within 30 s and exited with 0. A
        // timeout or a missing tool leaves FMade false, and stderr is kept so a skip or failure
        // can say why.
        FMade = lpadmin.waitForFinished(30000) && lpadmin.exitCode() == 0;
        FError = QString::fromLocal8Bit(lpadmin.readAllStandardError());
    }
    ~TRawQueue()
    {
        // Removes only a queue this object created, so a failed creation never deletes some other
        // queue of that name.
        if (FMade)
            RunTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), FName});
    }
    bool Made() const { return FMade; }
    const QString& Name() const { return FName; }
    const QString& Error() const { return FError; }

private:
    QString FName;
    bool FMade = false;
    QString FError;
};

TLabelPrinterSetup AtAddress(TPrinterLanguage language, unsigned short port)
{
    TLabelPrinterSetup setup = PrinterSetup(language);
    setup.Address = QStringLiteral("socket://127.0.0.1:%1").arg(port);
    return setup;
}

} // namespace

TEST(LabelTransport, SocketPrinterReceivesTheJob)
{
    const auto label = PartLabel();
    // Rows 1, 2, 2: the two equal consecutive rows are expected to become one label of quantity 2.
    // The decoded job therefore holds 2 labels, and the second one prints twice.
    const TPreparedReport report = PrepareRoll(*label, PartColumns(), {PartRow(1), PartRow(2), PartRow(2)});
    for (TPrinterLanguage language : {TPrinterLanguage::Zpl, TPrinterLanguage::Tspl}) {
        TStandInPrinter printer;
        ASSERT_TRUE(printer.Listening());
        const TLabelPrinterSetup setup = AtAddress(language, printer.Port());
        const TOutputResult result = PrintLabelJob(report, QStringLiteral("ignored"), setup, {}, QStringLiteral("labels"));
        ASSERT_TRUE(result.Ok) << result.Error.toStdString();
        const QByteArray received = printer.Received();
        // The bytes on the wire must equal JobBytes exactly, so the transport neither adds nor
        // drops anything.
        EXPECT_EQ(received, JobBytes(report, setup));
        const TDecodedJob job = Decode(received, setup);
        ASSERT_EQ(job.Labels.size(), 2u);
        EXPECT_EQ(job.Labels[1].Quantity, 2);
    }
}

TEST(LabelTransport, UnreachableAndStalledPrintersAreReported)
{
    const auto label = PartLabel();
    const TPreparedReport small = PrepareRoll(*label, PartColumns(), {PartRow(1)});
    // Nobody listens on a port a finished listener had.
    unsigned short closed = 0;
    {
        TStandInPrinter gone;
        closed = gone.Port();
    }
    TOutputResult result =
        PrintLabelJob(small, QString(), AtAddress(TPrinterLanguage::Zpl, closed), {}, QStringLiteral("labels"));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Failure, TOutputFailure::PrinterUnreachable);
    // Target names where the job was sent: here, the socket URL built from the closed port.
    EXPECT_EQ(result.Target, QStringLiteral("socket://127.0.0.1:%1").arg(closed));
    EXPECT_FALSE(result.Detail.isEmpty());
    EXPECT_EQ(result.Connection, TConnectionProblem::Refused);

    // An address that is not one.
    TLabelPrinterSetup wrong = PrinterSetup(TPrinterLanguage::Zpl);
    // An http URL is not a socket address, so the job is rejected as AddressInvalid before any
    // connection is tried.
    wrong.Address = QStringLiteral("http://printer/");
    result = PrintLabelJob(small, QString(), wrong, {}, QStringLiteral("labels"));
    EXPECT_EQ(result.Failure, TOutputFailure::AddressInvalid);
    EXPECT_EQ(result.Target, wrong.Address);

    // A printer that takes the connection and then no byte: megabytes of
    // noise pictures (TSPL at 600 dpi), each label its own.
    QImage noise(300, 200, QImage::Format_RGB32);
    // The fixed seed 3 makes the noise the same on every run. Random black and white pixels keep
    // the picture data large.
    QRandomGenerator random(3);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.bounded(2) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    const QString picturePath = TTestEnvironment::TempFolder() + QStringLiteral("/noise.png");
    noise.save(picturePath);
    auto heavy = MakeLabel(58, 40);
    AddView<TPictureView>(*heavy, QStringLiteral("Picture1"), 0, 0, 58, 40)->FileLink = picturePath;
    AddView<TMemoView>(*heavy, QStringLiteral("Memo1"), 0, 0, 58, 6)->Text = QStringLiteral("[N]");
    QList<QStringList> rows;
    // 80 distinct numbers in Memo1 make every label differ, so none are merged by quantity and
    // each carries its own picture.
    for (int i = 0; i < 80; ++i)
        rows.append({QString::number(i)});
    const TPreparedReport large = PrepareRoll(*heavy, {QStringLiteral("N")}, rows);
    TStandInPrinter stuck(TStandInPrinter::Stalls);
    ASSERT_TRUE(stuck.Listening());
    TLabelPrinterSetup setup = AtAddress(TPrinterLanguage::Tspl, stuck.Port());
    setup.Dpi = 600;
    TSocketTimeouts timeouts;
    // With a 1000 ms stall limit, the printer's silence ends the job after one second, hence
    // WaitedSeconds of 1.
    timeouts.StallMs = 1000;
    result = PrintLabelJob(large, QString(), setup, {}, QStringLiteral("labels"), {}, timeouts);
    EXPECT_FALSE(result.Ok);
    // Reached, and stuck: not called unreachable.
    EXPECT_EQ(result.Failure, TOutputFailure::PrinterStalled);
    EXPECT_EQ(result.WaitedSeconds, 1);
}

TEST(LabelTransport, CupsRawQueueHandsTheJobToItsSocket)
{
    // Without a scheduler the test skips locally, but under CI it fails instead.
    if (!CupsRunning()) {
        if (MustRun())
            FAIL() << "no CUPS scheduler runs (scripts/cups.sh)";
        GTEST_SKIP() << "no CUPS scheduler runs (scripts/cups.sh)";
    }
    TStandInPrinter printer;
    ASSERT_TRUE(printer.Listening());
    TRawQueue queue(printer.Port());
    if (!queue.Made()) {
        if (MustRun())
            FAIL() << "cannot make a raw queue: " << queue.Error().toStdString();
        GTEST_SKIP() << "cannot make a raw queue: " << queue.Error().toStdString();
    }
    const auto label = PartLabel();
    // Rows 1, 1, 2 merge the first two, so there are 2 labels and label 0 has quantity 2.
    const TPreparedReport report = PrepareRoll(*label, PartColumns(), {PartRow(1), PartRow(1), PartRow(2)});
    const TLabelPrinterSetup setup = PrinterSetup(TPrinterLanguage::Zpl);
    const TOutputResult result = PrintLabelJob(report, queue.Name(), setup, {}, QStringLiteral("labels"));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    // The scheduler passes the job through untouched.
    const QByteArray received = printer.Received(1, 60000);
    EXPECT_EQ(received, JobBytes(report, setup));
    // DecodeZpl is called directly, since this setup is ZPL.
    const TDecodedJob job = DecodeZpl(received);
    ASSERT_EQ(job.Labels.size(), 2u);
    EXPECT_EQ(job.Labels[0].Quantity, 2);
}

TEST(LabelTransport, RefusingQueueIsReported)
{
    if (!CupsRunning()) {
        if (MustRun())
            FAIL() << "no CUPS scheduler runs (scripts/cups.sh)";
        GTEST_SKIP() << "no CUPS scheduler runs (scripts/cups.sh)";
    }
    const auto label = PartLabel();
    const TPreparedReport report = PrepareRoll(*label, PartColumns(), {PartRow(1)});
    // The queue PDF-Refusing must exist in the test CUPS and reject jobs. The result must name it
    // as the target and carry a detail.
    const TOutputResult result =
        PrintLabelJob(report, QStringLiteral("PDF-Refusing"), PrinterSetup(TPrinterLanguage::Tspl), {}, QStringLiteral("labels"));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Failure, TOutputFailure::PrinterRefused);
    EXPECT_EQ(result.Target, QStringLiteral("PDF-Refusing"));
    EXPECT_FALSE(result.Detail.isEmpty());
}

TEST(LabelTransport, DriverResolutionComesFromTheQueue)
{
    if (!CupsRunning()) {
        if (MustRun())
            FAIL() << "no CUPS scheduler runs (scripts/cups.sh)";
        GTEST_SKIP() << "no CUPS scheduler runs (scripts/cups.sh)";
    }
    // The cups-pdf driver's PPD says 300 dpi; a raw queue says nothing.
    EXPECT_EQ(DriverResolution(QStringLiteral("PDF")), 300);
    // An unknown queue yields 0 rather than an error.
    EXPECT_EQ(DriverResolution(QStringLiteral("No-Such-Queue")), 0);
}
