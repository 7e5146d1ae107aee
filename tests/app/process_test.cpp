// The program as separate processes: batch runs, and a second start
// handing its commands to the running instance.

#include "app/single_instance.h"
#include "domain/files/program_paths.h"
#include "domain/files/program_options.h"
#include "layout/label_printer.h"
#include "layout/layout_objects.h"
#include "layout/units.h"
#include "support/qt_print.h"
#include "support/tools.h"
#include "support/scripted_user_interface.h"
#include "support/test_environment.h"
#include "workspace/command_text.h"
#include "workspace/tavka_workspace.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace layout;

namespace {


// Gives each test a temp folder with its own home and runtime folder, plus a template and a data
// file. Start and Run launch the built program with that environment, WaitForInstance waits until
// something accepts on the instance socket, and TearDown kills and deletes every process started.
class ProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Folder = TTestEnvironment::TempFolder();
        Runtime = Folder + QStringLiteral("/runtime");
        Home = Folder + QStringLiteral("/home");
        QDir().mkpath(Runtime);
        // Owner-only (0700), as the XDG base directory rules require of a runtime folder.
        QFile::setPermissions(Runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(Home);
        // The processes' settings and log live in their own home folder.
        Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("HOME"), Home);
        Environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Home + QStringLiteral("/.config"));
        Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime);
        Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Environment.remove(QStringLiteral("DISPLAY"));
        Environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The instance key holds the session: this process names the
        // socket as the programs it starts do.
        qputenv("XDG_RUNTIME_DIR", Runtime.toLocal8Bit());
        // Left as they were, this process's variables could make ServerName() here name another
        // socket than the children's, and WaitForInstance would wait in vain.
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        // 20 records by default; a test that needs more calls it again with its own count.
        MakeTemplateAndData(20);
    }

    void TearDown() override
    {
        for (QProcess* process : Started) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
            delete process;
        }
    }

    QString Path(const QString& name) const { return Folder + u'/' + name; }
    // The log the processes write under their own home; tests count lines in it to see which
    // commands were performed.
    QString Log() const { return QString::fromUtf8(ReadTestFile(Home + QStringLiteral("/.config/Torel10/BarcodeParamsLog.txt"))); }

    // Saves a one-memo template and a data file of rows P1 to Pn under the header Деталь; a second
    // call overwrites both files.
    void MakeTemplateAndData(int rows)
    {
        TProgramPaths::SetExePath(Folder + QStringLiteral("/program"));
        TProgramPaths::SetAppDataPath(Folder + QStringLiteral("/appdata"));
        TScriptedUserInterface ui;
        TTavkaWorkspace workspace(ui);
        auto memo = std::make_unique<TMemoView>();
        memo->Name = QStringLiteral("Memo1");
        memo->Width = MmToUnits(70);
        memo->Height = MmToUnits(10);
        memo->Text = QStringLiteral("Деталь [Деталь]");
        workspace.Shablon().FirstReportPage()->AddChild(std::move(memo));
        workspace.ParamTavka.Page.Margin = {5, 5, 5, 5};
        Template = Path(QStringLiteral("label.tv"));
        ASSERT_TRUE(workspace.SaveShablonToFile(Template));
        QString text = QStringLiteral("Деталь\r\n");
        for (int i = 1; i <= rows; ++i)
            text += QStringLiteral("P%1\r\n").arg(i);
        Data = Path(QStringLiteral("data.tav"));
        WriteTestFile(Data, "\xEF\xBB\xBF" + text.toUtf8());
    }

    QProcess* Start(const QStringList& arguments, const QProcessEnvironment& environment = {})
    {
        auto* process = new QProcess;
        // An empty environment argument means the fixture's, so a caller cannot start a process
        // with no variables at all.
        process->setProcessEnvironment(environment.isEmpty() ? Environment : environment);
        process->setProgram(QStringLiteral(TAVKA_BIN_DIR "/tavka"));
        process->setArguments(arguments);
        process->start();
        // Waits up to 10 s for the start without checking it; every process is kept for TearDown.
        process->waitForStarted(10000);
        Started.push_back(process);
        return process;
    }

    // Returns the exit code of a normal exit, -2 for a crash, or -1 when the process does not end
    // in timeoutMs. A process still running then is left for TearDown to kill.
    int Run(const QStringList& arguments, int timeoutMs = 60000, QString* standardError = nullptr,
            const QProcessEnvironment& environment = {})
    {
        QProcess* process = Start(arguments, environment);
        if (!process->waitForFinished(timeoutMs))
            return -1;
        if (standardError)
            *standardError = QString::fromLocal8Bit(process->readAllStandardError());
        return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2;
    }

    // Up to 200 tries, each of at most 100 ms to connect plus a 50 ms pause, about 30 s in all.
    // Returns true as soon as something accepts on the instance socket.
    bool WaitForInstance()
    {
        for (int i = 0; i < 200; ++i) {
            QLocalSocket probe;
            probe.connectToServer(TSingleInstance::ServerName());
            if (probe.waitForConnected(100)) {
                probe.disconnectFromServer();
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    QString Folder, Runtime, Home, Template, Data;
    QProcessEnvironment Environment;
    std::vector<QProcess*> Started;
};

} // namespace

TEST_F(ProcessTest, BatchRunToImagesAndToPdf)
{
    const QString images = Path(QStringLiteral("images"));
    // Every record into images, one PNG per page, named after the template.
    EXPECT_EQ(Run({QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/SHABLONFILE=") + Template,
                   QStringLiteral("/PRINT_ALL"), QStringLiteral("/EX_IMG=") + images, QStringLiteral("/IMG_EXT=.png")}),
              0);
    const QStringList files = QDir(images).entryList(QDir::Files, QDir::Name);
    // 20 labels at 6 per page fill 4 pages: three full pages of 6 and a fourth with 2.
    EXPECT_EQ(files.size(), 4) << "20 labels, 2 x 3 per A4 page";
    EXPECT_TRUE(files.contains(QStringLiteral("label.1.png")) && files.contains(QStringLiteral("label.4.png")));
    // Each image file begins with the PNG signature.
    EXPECT_TRUE(ReadTestFile(images + QStringLiteral("/label.1.png")).startsWith("\x89PNG"));

    const QString pdf = Path(QStringLiteral("labels.pdf"));
    // All commands in one argument, separated by spaces, give the same run. /PRINT_RANGE=3,2
    // prints record 3 in two copies, as the counts below check.
    EXPECT_EQ(Run({QStringLiteral("--batch"), QStringLiteral("/DATAFILE=%1 /SHABLONFILE=%2 /PRINT_RANGE=3,2 /EX_PDF=%3").arg(Data, Template, pdf)}), 0);
    // pdftotext writes the PDF's text to standard output ("-").
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_EQ(text.count(QStringLiteral("Деталь P3")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("Деталь P1")));

    // A missing data file: nothing to print, status 3, two log lines.
    EXPECT_EQ(Run({QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + Path(QStringLiteral("none.tav")),
                   QStringLiteral("/PRINT_ALL"), QStringLiteral("/EX_PDF=") + pdf}),
              3);
    // Both log lines name the missing file.
    EXPECT_EQ(Log().count(QStringLiteral("Data file not found: ") + Path(QStringLiteral("none.tav"))), 2);
}

TEST_F(ProcessTest, ASecondStartHandsItsCommandsToTheRunningInstanceAndWaits)
{
    // 3000 records keep the first instance printing for a while, so the second start arrives while
    // it is busy.
    MakeTemplateAndData(3000);
    const QString first = Path(QStringLiteral("first.pdf"));
    const QString second = Path(QStringLiteral("second.pdf"));
    // The first instance is busy with its own command line for a while.
    QProcess* instance = Start({QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/SHABLONFILE=") + Template,
                                QStringLiteral("/SILENT"), QStringLiteral("/PRINT_ALL"), QStringLiteral("/EX_PDF=") + first});
    ASSERT_TRUE(WaitForInstance());
    // With no data or template of its own, the second start's print uses what the running instance
    // loaded. Its status 0 comes only once that print is done.
    EXPECT_EQ(Run({QStringLiteral("/PRINT_RANGE=2,1"), QStringLiteral("/EX_PDF=") + second}), 0);
    // The second start ended only after its text was done, and after the
    // text that was running before it.
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_EQ(RunTool(QStringLiteral("pdftotext"), {second, QStringLiteral("-")}).count(QStringLiteral("Деталь P2")), 1);
    // The handed-over commands do not end the instance.
    EXPECT_EQ(instance->state(), QProcess::Running);

    // /CLOSE from a further start ends the instance with status 0.
    EXPECT_EQ(Run({QStringLiteral("/CLOSE")}), 0);
    EXPECT_TRUE(instance->waitForFinished(20000));
    EXPECT_EQ(instance->exitCode(), 0);
    // The instance logs the text it was handed.
    EXPECT_TRUE(Log().contains(QStringLiteral("/PRINT_RANGE=2,1")));
}

TEST_F(ProcessTest, AMalformedMessageIsDropped)
{
    QProcess* instance = Start({QStringLiteral("/SILENT")});
    ASSERT_TRUE(WaitForInstance());
    QLocalSocket socket;
    socket.connectToServer(TSingleInstance::ServerName());
    ASSERT_TRUE(socket.waitForConnected(2000));
    // A /CLOSE message spoiled in its last byte; had it been taken, the instance would have
    // closed.
    QByteArray body = EncodeCopyDataBody(QStringLiteral("/CLOSE"));
    body[body.size() - 1] = 'x'; // no terminating zero
    socket.write(body);
    socket.waitForBytesWritten(2000);
    // The instance drops the connection after the bad message.
    socket.waitForDisconnected(5000);
    EXPECT_EQ(instance->state(), QProcess::Running) << "the dropped text did not close the instance";
    EXPECT_TRUE(Log().contains(QStringLiteral("A command message was dropped")));
    // A well-formed /CLOSE still gets through afterwards.
    EXPECT_EQ(Run({QStringLiteral("/CLOSE")}), 0);
    EXPECT_TRUE(instance->waitForFinished(20000));
}

TEST_F(ProcessTest, AStaleSocketIsTakenOver)
{
    // A socket file nobody listens on, as a crashed instance leaves it.
    const QByteArray path = TSingleInstance::ServerName().toLocal8Bit();
    // A socket bound at the instance's path and closed without listen leaves the file with nobody
    // accepting on it. strncpy copies at most one byte less than sun_path, and the zeroed address
    // keeps the terminating zero.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(QString::fromLocal8Bit(path)));

    const QString pdf = Path(QStringLiteral("stale.pdf"));
    // The start finds nobody accepting, becomes the instance itself, prints record 1 once and ends
    // on its own /CLOSE.
    EXPECT_EQ(Run({QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/SHABLONFILE=") + Template, QStringLiteral("/SILENT"),
                   QStringLiteral("/PRINT_RANGE=1,1"), QStringLiteral("/EX_PDF=") + pdf, QStringLiteral("/CLOSE")}),
              0);
    EXPECT_TRUE(QFile::exists(pdf)) << "the start became the first instance and ran its text";
}

TEST_F(ProcessTest, BatchModeSaysWhatWentWrong)
{
    // A template whose complex code cannot be computed.
    const QString tvx = Path(QStringLiteral("complex.tvx"));
    QString document = QString::fromUtf8(ReadTestFile(Template));
    // A complex parameter Код goes in before the report element, and the memo then prints [Код].
    // Computing it fails with "'x' is not a valid integer value", the text the status 4 case
    // expects.
    document.replace(QStringLiteral("<TfrxReport"),
                     QStringLiteral("<DataParams><ConstantParams></ConstantParams><ComplexParams><ComplexParam><Name>Код</Name>"
                                    "<Params>Деталь=x</Params><ReplaceChar>_</ReplaceChar><AddChar>0</AddChar>"
                                    "<IsReplaceBadChar>N</IsReplaceBadChar><IsChangedSize>N</IsChangedSize></ComplexParam>"
                                    "</ComplexParams><CalcParams></CalcParams></DataParams><TfrxReport"));
    document.replace(QStringLiteral("Деталь [Деталь]"), QStringLiteral("[Код]"));
    WriteTestFile(tvx, document.toUtf8());
    // A template whose text runs past the label's right edge into the
    // next label.
    const QString outside = Path(QStringLiteral("outside.tv"));
    {
        TScriptedUserInterface ui;
        TTavkaWorkspace workspace(ui);
        ASSERT_TRUE(workspace.OpenShablonFile(Template, true, true));
        // Moved 30 mm to the right, the 70 mm wide memo runs past the label's right edge.
        workspace.Shablon().FindObject(QStringLiteral("Memo1"))->Left = MmToUnits(30);
        ASSERT_TRUE(workspace.SaveShablonToFile(outside));
    }
    const QString pdf = Path(QStringLiteral("out.pdf"));
    const QString unwritable = Path(QStringLiteral("no/such/folder/out.pdf"));
    // The arguments, the status they must end with, and the texts standard error must hold.
    struct Case { QStringList Arguments; int Status; QStringList Said; };
    // Here 2 goes with a wrong call (no commands, the misspelled /PRINTALL, an unknown copies
    // column), 3 with a missing data file, 4 with labels that cannot be made, 6 with an output
    // that cannot be written and 7 with nothing to print.
    const Case cases[] = {
        {{QStringLiteral("--batch")}, 2, {QStringLiteral("--batch")}},
        {{QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/PRINTALL"), QStringLiteral("/EX_PDF=") + pdf},
         2, {QStringLiteral("/PRINTALL")}},
        {{QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + Path(QStringLiteral("nope.tav")), QStringLiteral("/PRINT_ALL"),
          QStringLiteral("/EX_PDF=") + pdf},
         3, {QStringLiteral("nope.tav")}},
        {{QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/SHABLONFILE=") + Template,
          QStringLiteral("/PRINT_ALL"), QStringLiteral("/EX_PDF=") + unwritable},
         6, {unwritable, QStringLiteral("папки")}},
        {{QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/SHABLONFILE=") + tvx,
          QStringLiteral("/PRINT_ALL"), QStringLiteral("/EX_PDF=") + pdf},
         4, {QStringLiteral("'x' is not a valid integer value")}},
        {{QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/SHABLONFILE=") + Template,
          QStringLiteral("/PRINT_NEXT"), QStringLiteral("/EX_PDF=") + pdf},
         7, {QStringLiteral("Нечего печатать")}},
        // The shipped label with data that lacks its parameters: blank
        // labels with barcodes that cannot be made are not printed.
        {{QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/PRINT_ALL"), QStringLiteral("/EX_PDF=") + pdf},
         4, {QStringLiteral("Не найден параметр Номер заказа")}},
        // Labels that would overlap are not printed; the objects are named.
        {{QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/SHABLONFILE=") + outside,
          QStringLiteral("/PRINT_ALL"), QStringLiteral("/EX_PDF=") + pdf},
         4, {QStringLiteral("Найдены элементы выходящие за границы тавки:Memo1: Деталь")}},
        // A copies column the data do not have.
        {{QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/SHABLONFILE=") + Template,
          QStringLiteral("/COPIES_COLUMN=Кол-во"), QStringLiteral("/PRINT_ALL"), QStringLiteral("/EX_PDF=") + pdf},
         2, {QStringLiteral("«Кол-во»")}},
        // Where to print, but no print asked for.
        {{QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/SILENT"), QStringLiteral("/EX_PDF=") + pdf},
         7, {QStringLiteral("нет команды печати")}},
    };
    // All cases share out.pdf, so the check that it does not exist holds only if no case wrote
    // anything; no case's standard error may mention QPainter either.
    for (const Case& c : cases) {
        QString said;
        EXPECT_EQ(Run(c.Arguments, 60000, &said), c.Status) << c.Arguments.join(u' ').toStdString();
        for (const QString& words : c.Said)
            EXPECT_TRUE(said.contains(words)) << words.toStdString() << " not in: " << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("QPainter"))) << said.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << c.Arguments.join(u' ').toStdString();
    }
    // A misspelled command is rejected before anything is logged.
    EXPECT_FALSE(Log().contains(QStringLiteral("/PRINTALL"))) << "a wrong call does nothing, not even the log";
}

TEST_F(ProcessTest, AHundredSecondStartsAtOnceAreEachPerformedOnce)
{
    // The instance holds the data and the template; the senders bring only a print range and an
    // output.
    QProcess* instance = Start({QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/SHABLONFILE=") + Template, QStringLiteral("/SILENT")});
    ASSERT_TRUE(WaitForInstance());
    constexpr int kSenders = 100;
    std::vector<QProcess*> senders;
    for (int i = 0; i < kSenders; ++i) {
        // Records 1 to 20 in turn: sender 37 prints record 18 into many-37.pdf.
        const int record = i % 20 + 1;
        senders.push_back(Start({QStringLiteral("/PRINT_RANGE=%1,1").arg(record), QStringLiteral("/SILENT"),
                                 QStringLiteral("/EX_PDF=") + Path(QStringLiteral("many-%1.pdf").arg(i))}));
    }
    for (int i = 0; i < kSenders; ++i) {
        // Each sender ends only after its own text was performed, so waiting on all 100 waits for
        // all prints.
        ASSERT_TRUE(senders[i]->waitForFinished(120000)) << "sender " << i;
        EXPECT_EQ(senders[i]->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(senders[i]->exitCode(), 0) << "sender " << i << ": " << senders[i]->readAllStandardError().toStdString();
    }
    const QString log = Log();
    for (int i = 0; i < kSenders; ++i) {
        const QString pdf = Path(QStringLiteral("many-%1.pdf").arg(i));
        // Each text is logged exactly once: a text dropped or performed twice changes this count.
        EXPECT_EQ(log.count(QStringLiteral("/EX_PDF=") + pdf + u'\r'), 1) << "text " << i << " performed once";
        // The newline after the number keeps "Деталь P1" from matching "Деталь P10" to "Деталь
        // P19".
        EXPECT_EQ(RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).count(QStringLiteral("Деталь P%1\n").arg(i % 20 + 1)), 1);
    }
    EXPECT_EQ(Run({QStringLiteral("/CLOSE")}), 0);
    EXPECT_TRUE(instance->waitForFinished(20000));
    // Without a window system the cutting program cannot come forward: that
    // is said once, not after every text.
    EXPECT_EQ(Log().count(QStringLiteral("No window system here: the cutting program")), 1);
}

// The instance under a small descriptor limit, flooded with connections
// that never send: it drops them and keeps (or opens again) its socket, so
// later second starts are still performed.
TEST_F(ProcessTest, ConnectionsThatNeverSendDoNotCloseTheInstance)
{
    auto* instance = new QProcess;
    instance->setProcessEnvironment(Environment);
    // bash lowers the descriptor limit to 64 and then execs the program, "$0" being its path and
    // "$@" the rest of the arguments, so the instance itself runs under the limit.
    instance->start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("ulimit -n 64 && exec \"$0\" \"$@\""),
                                             QStringLiteral(TAVKA_BIN_DIR "/tavka"), QStringLiteral("/DATAFILE=") + Data,
                                             QStringLiteral("/SHABLONFILE=") + Template, QStringLiteral("/SILENT")});
    ASSERT_TRUE(instance->waitForStarted(10000));
    Started.push_back(instance);
    ASSERT_TRUE(WaitForInstance());
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // 100 connections, more than 64 descriptors can hold, each given at most 200 ms to connect.
    for (int i = 0; i < 100; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(TSingleInstance::ServerName());
        idle.back()->waitForConnected(200);
    }
    // The instance closes the idle connections: after a few seconds those it
    // took, at once those waiting when its socket failed.
    QLocalSocket* connected = nullptr;
    // The first connection that got through is the one to watch.
    for (const auto& socket : idle) {
        if (socket->state() == QLocalSocket::ConnectedState) {
            connected = socket.get();
            break;
        }
    }
    ASSERT_NE(connected, nullptr);
    // Up to 15 s for the instance to drop a connection that never sent.
    EXPECT_TRUE(connected->waitForDisconnected(15000));
    // The remaining sockets are closed from this side before the real second start.
    idle.clear();

    const QString pdf = Path(QStringLiteral("after-flood.pdf"));
    EXPECT_EQ(Run({QStringLiteral("/PRINT_RANGE=1,1"), QStringLiteral("/EX_PDF=") + pdf}, 30000), 0);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(Run({QStringLiteral("/CLOSE")}, 30000), 0);
    EXPECT_TRUE(instance->waitForFinished(20000));
    // Either message shows the instance noticed the flood; which one appears depends on how the
    // flood went.
    EXPECT_TRUE(Log().contains(QStringLiteral("no whole command message")) || Log().contains(QStringLiteral("stopped listening")))
        << Log().toStdString();
}

// A host's command while the instance cannot take it for a few seconds:
// its descriptors are full of connections that never send (it drops them
// after 5 s), so its socket fails and is opened again. The second start
// keeps trying and gets through; with no instance taking commands at all,
// it gives up after a while and says so.
TEST_F(ProcessTest, ASecondStartKeepsTryingWhileTheInstanceCannotTakeItsCommands)
{
    auto* instance = new QProcess;
    instance->setProcessEnvironment(Environment);
    instance->start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("ulimit -n 64 && exec \"$0\" \"$@\""),
                                             QStringLiteral(TAVKA_BIN_DIR "/tavka"), QStringLiteral("/DATAFILE=") + Data,
                                             QStringLiteral("/SHABLONFILE=") + Template, QStringLiteral("/SILENT")});
    ASSERT_TRUE(instance->waitForStarted(10000));
    Started.push_back(instance);
    ASSERT_TRUE(WaitForInstance());
    // Idle connections that never send, held while the host's command comes.
    const QByteArray path = TSingleInstance::ServerName().toLocal8Bit();
    std::vector<int> idle;
    for (int i = 0; i < 100; ++i) {
        // Non-blocking, so a connect that finds the backlog full does not hold up the loop. The
        // results are not checked, and every descriptor is held until after the host's command.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        idle.push_back(fd);
    }

    const QString pdf = Path(QStringLiteral("while-flooded.pdf"));
    QString said;
    // Run allows 60 s, far more than the instance needs to drop the flood and open its socket
    // again.
    EXPECT_EQ(Run({QStringLiteral("/PRINT_RANGE=1,1"), QStringLiteral("/EX_PDF=") + pdf}, 60000, &said), 0) << said.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(Run({QStringLiteral("/CLOSE")}, 30000), 0);
    EXPECT_TRUE(instance->waitForFinished(20000));
    // The held connections are closed only after the instance ended.
    for (int fd : idle)
        ::close(fd);

    // A live process holds the instance lock but takes nothing.
    QLockFile lock(TSingleInstance::ServerName() + QStringLiteral(".lock"));
    // The lock beside the socket name, taken by this test process without waiting: a live holder
    // that never takes commands.
    ASSERT_TRUE(lock.tryLock(0));
    const QString never = Path(QStringLiteral("never.pdf"));
    // Status 1 and a message that the commands were not taken within 10 s; nothing is printed.
    EXPECT_EQ(Run({QStringLiteral("/PRINT_RANGE=1,1"), QStringLiteral("/EX_PDF=") + never}, 60000, &said), 1);
    EXPECT_TRUE(said.contains(QStringLiteral("не приняла их за 10 с"))) << said.toStdString();
    EXPECT_FALSE(QFile::exists(never));
}

// Each session has an instance of its own: a start in another session does
// not hand its commands over, and a second start reaches its own session's
// instance only.
TEST_F(ProcessTest, EachSessionHasItsOwnInstance)
{
    // Two environments differing only in XDG_SESSION_ID.
    QProcessEnvironment first = Environment;
    first.insert(QStringLiteral("XDG_SESSION_ID"), QStringLiteral("41"));
    QProcessEnvironment second = Environment;
    second.insert(QStringLiteral("XDG_SESSION_ID"), QStringLiteral("42"));
    QProcess* one = Start({QStringLiteral("/SILENT")}, first);
    // This process now names session 41's socket, so WaitForInstance waits for the first instance
    // only.
    qputenv("XDG_SESSION_ID", "41");
    ASSERT_TRUE(WaitForInstance());

    const QString pdf = Path(QStringLiteral("session42.pdf"));
    // Session 42 has no instance yet, so this start becomes one, performs its own commands and
    // stays.
    QProcess* two = Start({QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/SHABLONFILE=") + Template, QStringLiteral("/SILENT"),
                           QStringLiteral("/PRINT_RANGE=1,1"), QStringLiteral("/EX_PDF=") + pdf},
                          second);
    // Up to 300 polls of 100 ms, 30 s in all, for the PDF to appear.
    for (int i = 0; i < 300 && !QFile::exists(pdf); ++i)
        QThread::msleep(100);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_FALSE(two->waitForFinished(1000)) << "the start in session 42 printed as an instance of its own and stays";

    // Given session 42's environment, /CLOSE reaches only that session's instance.
    EXPECT_EQ(Run({QStringLiteral("/CLOSE")}, 30000, nullptr, second), 0);
    EXPECT_TRUE(two->waitForFinished(20000));
    EXPECT_EQ(one->state(), QProcess::Running) << "session 41's instance stays";
    EXPECT_EQ(Run({QStringLiteral("/CLOSE")}, 30000, nullptr, first), 0);
    EXPECT_TRUE(one->waitForFinished(20000));
}

// The shipped template and the example data print in the English interface
// too (the fixed values answer to their Russian names), and a Code 128 of
// the Cyrillic part numbers stops a batch run before anything is written.
TEST_F(ProcessTest, TheShippedTemplatePrintsInEnglishAndBadBarcodesWriteNothing)
{
    // A settings file in the processes' config folder with the interface language set to English.
    WriteTestFile(Home + QStringLiteral("/.config/Torel10/TavkaSettings.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Documents><DesignParam><Language>en</Language>"
                  "</DesignParam></Documents>");
    const QString shipped = QStringLiteral(TAVKA_BIN_DIR "/TavkiShab.tv");
    const QString data = QStringLiteral(TAVKA_SOURCE_DIR "/examples/parts.tav");
    const QString pdf = Path(QStringLiteral("english.pdf"));
    QString said;
    EXPECT_EQ(Run({QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + data, QStringLiteral("/SHABLONFILE=") + shipped,
                   QStringLiteral("/PRINT_ALL"), QStringLiteral("/EX_PDF=") + pdf},
                  60000, &said),
              0)
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("not found"))) << said.toStdString();
    const QString printed = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(printed.contains(QStringLiteral("Бок левый")));
    // Today's date in the dd/MM/yyyy form.
    EXPECT_TRUE(printed.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
        << "the print date as English writes it";

    QString document = QString::fromUtf8(ReadTestFile(shipped));
    ASSERT_TRUE(document.contains(QStringLiteral("[TV:ID детали]")));
    // After this change the PartBarcode value carries Cyrillic letters, which the checks below
    // expect Code 128 to refuse.
    document.replace(QStringLiteral("[TV:ID детали]"), QStringLiteral("[ID детали]"));
    const QString cyrillic = Path(QStringLiteral("cyrillic.tv"));
    WriteTestFile(cyrillic, document.toUtf8());
    const QString never = Path(QStringLiteral("never.pdf"));
    EXPECT_EQ(Run({QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + data, QStringLiteral("/SHABLONFILE=") + cyrillic,
                   QStringLiteral("/PRINT_ALL"), QStringLiteral("/EX_PDF=") + never},
                  60000, &said),
              4)
        << said.toStdString();
    // Status 4 and no PDF at all, not even a partial one.
    EXPECT_FALSE(QFile::exists(never));
    // Standard error names the records with errors: the first 20, then how
    // many more.
    const QStringList lines = said.split(u'\n');
    // 20 records are named, then "More records with errors: 20": 40 records with errors in the
    // example data.
    const QStringList named = lines.filter(QRegularExpression(QStringLiteral("^tavka: Row \\d+ \\(")));
    EXPECT_EQ(named.size(), 20) << said.toStdString();
    // The first named record is row 1, with record values in parentheses before the barcode's
    // reason.
    EXPECT_TRUE(named.value(0).startsWith(QStringLiteral("tavka: Row 1 (З-102, Шкаф-купе Орион 2400, Бок левый): "))) << said.toStdString();
    EXPECT_TRUE(named.value(0).contains(QStringLiteral("Barcode PartBarcode: the character “З” cannot be encoded"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("More records with errors: 20"))) << said.toStdString();
}

TEST_F(ProcessTest, TheJournalListsPrintedLabelsAndReprintsThemByNumber)
{
    const QString pdf = Path(QStringLiteral("labels.pdf"));
    ASSERT_EQ(Run({QStringLiteral("--batch"), QStringLiteral("/DATAFILE=%1 /SHABLONFILE=%2 /PRINT_ALL /EX_PDF=%3").arg(Data, Template, pdf)}), 0);

    // Runs --journal with the given search text, waits up to 60 s, passes the exit code out
    // through status and returns the nonempty output lines.
    auto journal = [this](const QStringList& arguments, int* status) {
        QProcess* process = Start(QStringList{QStringLiteral("--journal")} + arguments);
        process->waitForFinished(60000);
        *status = process->exitCode();
        return QString::fromUtf8(process->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    };
    int status = -1;
    // A lower-case "p17" still finds the P17 label, and only that one.
    const QStringList found = journal({QStringLiteral("p17")}, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(found.size(), 1) << found.join(u'\n').toStdString();
    // Tab-separated fields: a number, the print time in ISO form, "pdf: " with the target, the
    // template path, then the label's values such as Деталь=P17.
    const QStringList fields = found.front().split(u'\t');
    ASSERT_GE(fields.size(), 5);
    EXPECT_GT(fields[0].toLongLong(), 0);
    EXPECT_TRUE(QDateTime::fromString(fields[1], Qt::ISODate).isValid()) << fields[1].toStdString();
    EXPECT_EQ(fields[2], QStringLiteral("pdf: ") + pdf);
    EXPECT_EQ(fields[3], Template);
    EXPECT_TRUE(fields.contains(QStringLiteral("Деталь=P17")));
    // Without search text the list shows the last run's 20 labels.
    EXPECT_EQ(journal({}, &status).size(), 20) << "no text: the last run's labels";
    // A text that matches nothing prints nothing and still ends with status 0.
    EXPECT_TRUE(journal({QStringLiteral("nothing like it")}, &status).isEmpty());
    EXPECT_EQ(status, 0);

    // Printed again by number, while the data file is long gone.
    QFile::remove(Data);
    const QString again = Path(QStringLiteral("again.pdf"));
    // With the data file removed, only the journal can supply the values. The number from the list
    // selects the P17 label, and only it is printed again.
    EXPECT_EQ(Run({QStringLiteral("--batch"), QStringLiteral("/REPRINT=") + fields[0], QStringLiteral("/EX_PDF=") + again}), 0);
    const QString text = RunTool(QStringLiteral("pdftotext"), {again, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Деталь P17"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Деталь P16")));

    // An unknown number prints nothing and is named; an unreadable journal
    // is said with status 2.
    QString said;
    // A known number next to the unknown 99999: the whole command fails with status 2, nothing is
    // printed and 99999 is named.
    EXPECT_EQ(Run({QStringLiteral("--batch"), QStringLiteral("/REPRINT=%1,99999").arg(fields[0]), QStringLiteral("/EX_PDF=") + Path(QStringLiteral("x.pdf"))},
                  60000, &said),
              2);
    EXPECT_TRUE(said.contains(QStringLiteral("99999"))) << said.toStdString();
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x.pdf"))));
    const QString file = Home + QStringLiteral("/.config/Torel10/PrintJournal.sqlite");
    ASSERT_TRUE(QFile::exists(file));
    // The -wal and -shm files SQLite keeps beside the database go first, so only the overwritten
    // file is left to read.
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    // 4096 'x' bytes in place of the database.
    WriteTestFile(file, QByteArray(4096, 'x'));
    QProcess* broken = Start({QStringLiteral("--journal"), QStringLiteral("P1")});
    broken->waitForFinished(60000);
    EXPECT_EQ(broken->exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(broken->readAllStandardError()).contains(QStringLiteral("журнал печати"))) ;
}

TEST_F(ProcessTest, BatchSpeaksTheLabelPrintersLanguages)
{
    // Into a file, at the resolution asked.
    const QString zpl = Path(QStringLiteral("labels.zpl"));
    // Record 2 in twelve copies, as ZPL at 300 dpi.
    EXPECT_EQ(Run({QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/SHABLONFILE=") + Template,
                   QStringLiteral("/PRINT_RANGE=2,12"), QStringLiteral("/EX_ZPL=") + zpl, QStringLiteral("/DPI=300")}),
              0);
    const QByteArray bytes = ReadTestFile(zpl);
    EXPECT_TRUE(bytes.startsWith("^XA")) << bytes.left(40).toStdString();
    // Twelve copies fill two A4 pages alike: one page, printed twice.
    EXPECT_EQ(bytes.count("^XA"), 1);
    // ^XA opens a ZPL label format and ^PQ sets its print quantity: one format printed twice.
    EXPECT_TRUE(bytes.contains("^PQ2^XZ"));
    // 210 mm / 25.4 x 300 dpi = 2480 dots, the A4 width.
    EXPECT_TRUE(bytes.contains("^PW2480")) << "A4 at 300 dpi";

    // A resolution no label printer has: a wrong call, nothing written.
    const QString tspl = Path(QStringLiteral("labels.tspl"));
    // A rejected resolution is a wrong call, status 2.
    EXPECT_EQ(Run({QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/SHABLONFILE=") + Template,
                   QStringLiteral("/PRINT_ALL"), QStringLiteral("/EX_TSPL=") + tspl, QStringLiteral("/DPI=250")}),
              2);
    EXPECT_FALSE(QFile::exists(tspl));

    // A printer set to ZPL that cannot be reached: said, status 6.
    {
        // The settings are saved where processes started with this Home read theirs.
        TProgramPaths::SetAppDataPath(Home + QStringLiteral("/.config/Torel10"));
        TScriptedUserInterface ui;
        TTavkaWorkspace workspace(ui);
        workspace.LoadParamTavka();
        TLabelPrinterSetup setup;
        setup.Language = TPrinterLanguage::Zpl;
        // A loopback port where nothing accepts, so the send fails with "connection refused".
        setup.Address = QStringLiteral("socket://127.0.0.1:9");
        workspace.SetLabelPrinterSetup(QStringLiteral("Zebra"), setup);
        ASSERT_TRUE(workspace.SaveParamTavka(workspace.OptionProgram().GetTavkaFileSettings()));
    }
    QString said;
    // No /EX_* output is given: the run prints to the printer set up above, which cannot be
    // reached.
    EXPECT_EQ(Run({QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/SHABLONFILE=") + Template,
                   QStringLiteral("/PRINT_ALL"), QStringLiteral("/PRINTER=Zebra")},
                  60000, &said),
              6);
    EXPECT_TRUE(said.contains(QStringLiteral("socket://127.0.0.1:9"))) << said.toStdString();
    // The reason in the interface language, as the window says it.
    EXPECT_TRUE(said.contains(QStringLiteral("недоступен: соединение отклонено"))) << said.toStdString();

    // The commands are in the help.
    QProcess* help = Start({QStringLiteral("--help")});
    ASSERT_TRUE(help->waitForFinished(30000));
    const QString text = QString::fromUtf8(help->readAllStandardOutput());
    for (const char* command : {"/EX_ZPL=", "/EX_TSPL=", "/DPI=", "/PRINTER="})
        EXPECT_TRUE(text.contains(QLatin1String(command))) << command;
}
