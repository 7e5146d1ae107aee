// Tavka: prints identification labels for furniture parts.

#include "crash_reports.h"
#include "host_windows.h"
#include "instance_controller.h"
#include "single_instance.h"
#include "ui/main_window/main_window.h"

#include "domain/files/localization.h"
#include "domain/files/log.h"
#include "domain/files/program_paths.h"
#include "journal/print_journal.h"
#include "workspace/batch_user_interface.h"
#include "workspace/command_text.h"
#include "workspace/tavka_workspace.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <exception>
#include <functional>
#include <stdexcept>

namespace {

// "--journal TEXT" lists at most this many labels, newest first.
constexpr int kJournalListLimit = 10000;

enum class TMode { Help, Version, Batch, Journal, Instance, Unknown };

TMode ModeOf(int argc, char** argv)
{
    // Without arguments the window opens.
    if (argc < 2)
        return TMode::Instance;
    const char* first = argv[1];
    if (std::strcmp(first, "--version") == 0)
        return TMode::Version;
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0)
        return TMode::Help;
    if (std::strcmp(first, "--batch") == 0)
        return TMode::Batch;
    if (std::strcmp(first, "--journal") == 0)
        return TMode::Journal;
    if (std::strncmp(first, "--", 2) == 0)
        return TMode::Unknown;
    return TMode::Instance;
}

QString UsageText()
{
    QString text = _("Использование: tavka [--help | --version | --batch] команды") + u'\n' + u'\n';
    text += _("или: tavka --journal [ТЕКСТ]") + u'\n' + u'\n';
    text += _("Печать тавок: этикеток для деталей мебели из таблицы деталей и шаблона тавки.") + u'\n' + u'\n';
    text += QStringLiteral("  --help     ") + _("эта справка") + u'\n';
    text += QStringLiteral("  --version  ") + _("версия программы") + u'\n';
    text += QStringLiteral("  --batch    ") + _("выполнить команды без окна: сообщения идут в журнал и в стандартный поток ошибок, просмотр заменяется тихой печатью") + u'\n';
    text += QStringLiteral("  --journal  ") + _("тавки журнала печати, в значениях которых есть ТЕКСТ (без ТЕКСТА: тавки последнего запуска печати), по одной в строке через табуляцию: номер тавки, время, куда напечатана, файл шаблона, значения") + u'\n';
    text += QStringLiteral("  /EX_PDF=<") + _("файл") + QStringLiteral(">  ") + _("тихая печать в один файл PDF") + u'\n';
    text += QStringLiteral("  /EX_ZPL=<") + _("файл") + QStringLiteral(">  ") + _("тихая печать в файл на языке принтеров этикеток ZPL (Zebra и совместимые)") + u'\n';
    text += QStringLiteral("  /EX_TSPL=<") + _("файл") + QStringLiteral(">  ") + _("тихая печать в файл на языке принтеров этикеток TSPL (TSC и совместимые)") + u'\n';
    text += QStringLiteral("  /DPI=<203|300|600>  ") + _("разрешение для /EX_ZPL= и /EX_TSPL= (по умолчанию 203 dpi)") + u'\n';
    text += QStringLiteral("  /PRINTER=<") + _("принтер") + QStringLiteral(">  ") + _("печать на этом принтере; принтер, настроенный на ZPL или TSPL («Принтер этикеток...» в параметрах страницы), получает свой язык") + u'\n';
    text += QStringLiteral("  /START_POS=<") + _("номер") + QStringLiteral(">  ") + _("первая тавка запуска встаёт на эту позицию первого листа (счёт с 1, слева направо, затем вниз): начатый лист") + u'\n';
    text += QStringLiteral("  /SHEET=<") + _("лист") + QStringLiteral(">  ") + _("лист электронной таблицы (.xlsx, .ods), из которого /DATAFILE= берёт данные; без него — первый лист") + u'\n';
    text += QStringLiteral("  /COPIES_COLUMN=<") + _("столбец") + QStringLiteral(">  ") + _("копии каждой тавки из этого столбца данных (пусто: из TAVCopies или по одной); без команды копии дают TAVCopies, иначе столбец Кол-во, Количество, Кол., Копии, Копий, Qty, Quantity или Copies (выбор человека в окне помнится для того же набора столбцов); столбец, которого нет в данных, — код 2") + u'\n';
    text += QStringLiteral("  /REPRINT=<") + _("номер") + QStringLiteral("[,") + _("номер") + QStringLiteral("...]>  ") + _("повторить тавки журнала печати по их номерам, как они были напечатаны, туда же, куда печать этого запуска (/EX_PDF=, /EX_IMG=, /PRINTER=, иначе принтер их шаблона)") + u'\n';
    text += u'\n' + _("Коды завершения в режиме --batch: 0 всё выполнено; 2 неверный вызов (неизвестная команда, нет команд, номер тавки, которой нет в журнале печати, начальная позиция за пределами листа); 3 файл данных, шаблон или журнал печати не найден или не читается; 4 проверка данных остановила печать; 6 ошибка печати или экспорта; 7 нечего печатать.") + u'\n';
    text += _("Без --batch открывается окно программы; следующие запуски передают ему свои команды и ждут их выполнения.") + u'\n' + u'\n';
    for (const QString& line : TTavkaWorkspace::HelpLines())
        text += (line.isEmpty() ? line : _(line)) + u'\n';
    return text;
}

// A workspace as the program starts it: settings, language, default
// template; nobody to ask.
void StartWorkspace(TTavkaWorkspace& workspace)
{
    workspace.Startup();
    workspace.SetInteractive(false);
    workspace.OpenDefaultShablon();
}

// The program's application object: an error thrown out of an event
// handler (an action, a timer) is reported and the program goes on.
class TApplication : public QApplication
{
public:
    using QApplication::QApplication;
    std::function<void(const QString&)> ErrorHandler;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            Report(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            Report(_("Операция прервана из-за непредвиденной ошибки"));
        }
        return false;
    }

private:
    void Report(const QString& message)
    {
        if (ErrorHandler)
            ErrorHandler(message);
        else
            AddToLog(message);
    }
};

// "--journal": the matching labels of the print journal, one a line.
int PrintJournalLabels(TTavkaWorkspace& workspace, const QString& text, QTextStream& out, QTextStream& err)
{
    QString error;
    TPrintJournal* journal = workspace.Journal(&error);
    std::vector<TJournalLabel> labels;
    bool read = journal != nullptr;
    if (read && !text.trimmed().isEmpty()) {
        read = journal->Search(text, kJournalListLimit, labels, &error);
    } else if (read) {
        std::vector<TJournalRun> runs;
        read = journal->Runs(1, runs, &error) && (runs.empty() || journal->LabelsOfRun(runs.front().Id, labels, &error));
    }
    if (!read) {
        err << _("tavka: журнал печати не читается: %s", {error}) << '\n';
        return 2;
    }
    if (labels.empty())
        err << _("tavka: в журнале печати таких тавок нет") << '\n';
    // A field on its line, and nothing of it taken by the terminal as a
    // command: control characters (a value may hold any) are shown
    // escaped, as is the backslash that escapes them.
    auto field = [](const QString& value) {
        QString shown;
        shown.reserve(value.size());
        for (const QChar ch : value) {
            const char16_t unit = ch.unicode();
            switch (unit) {
            case u'\\': shown += QStringLiteral("\\\\"); break;
            case u'\t': shown += QStringLiteral("\\t"); break;
            case u'\n': shown += QStringLiteral("\\n"); break;
            case u'\r': shown += QStringLiteral("\\r"); break;
            default:
                if (unit < 0x20 || unit == 0x7F)
                    shown += QStringLiteral("\\x%1").arg(uint(unit), 2, 16, QLatin1Char('0'));
                else if (unit >= 0x80 && unit < 0xA0)
                    shown += QStringLiteral("\\u%1").arg(uint(unit), 4, 16, QLatin1Char('0'));
                else
                    shown += ch;
            }
        }
        return shown;
    };
    QHash<qint64, TJournalRun> runs;
    // Each label's own template file (a run may have printed with several).
    QHash<qint64, QString> templates;
    for (const TJournalLabel& label : labels) {
        auto run = runs.find(label.RunId);
        if (run == runs.end()) {
            TJournalRun found;
            journal->Run(label.RunId, found, nullptr);
            run = runs.insert(label.RunId, found);
        }
        auto file = templates.find(label.TemplateId);
        if (file == templates.end()) {
            TJournalTemplate kept;
            file = templates.insert(label.TemplateId,
                                    journal->Template(label.TemplateId, kept, nullptr) ? kept.FileName : run->TemplateFile);
        }
        QStringList line{QString::number(label.Id), run->PrintedAt.toLocalTime().toString(Qt::ISODate),
                         field(run->OutputKind + QStringLiteral(": ") + run->OutputTarget), field(*file)};
        for (const auto& [name, value] : label.Values)
            line.append(field(name + u'=' + value));
        out << line.join(u'\t') << '\n';
    }
    return 0;
}

int RunBatch(int argc, char* argv[], TMode mode)
{
    // Nothing here needs a screen: batch runs and printing work without one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tavka"));
    QGuiApplication::setApplicationVersion(QStringLiteral(TAVKA_VERSION));
    TProgramPaths::SetExePath(QGuiApplication::applicationDirPath());

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QGuiApplication::arguments().mid(1);

    TBatchUserInterface ui;
    switch (mode) {
    case TMode::Version:
        out << "Tavka " << QGuiApplication::applicationVersion() << '\n';
        return 0;
    case TMode::Unknown:
        err << _("tavka: неизвестный параметр %s", {args.value(0)}) << '\n' << UsageText();
        return 2;
    case TMode::Help: {
        TTavkaWorkspace workspace(ui);
        workspace.Startup();
        out << UsageText();
        return 0;
    }
    case TMode::Journal: {
        TTavkaWorkspace workspace(ui);
        workspace.Startup();
        return PrintJournalLabels(workspace, args.mid(1).join(u' '), out, err);
    }
    case TMode::Batch:
    case TMode::Instance:
        break;
    }
    // Every log line of a batch run is said on standard error too.
    SetLogEcho([](const QString& message) { QTextStream(stderr) << "tavka: " << message << '\n'; });
    TCrashReports::Install(TProgramPaths::GetSettingPath() + QStringLiteral("CrashReports"), QStringLiteral(TAVKA_VERSION));
    for (const QString& folder : TCrashReports::FinishPendingReports())
        err << _("tavka: прошлый запуск завершился аварийно; отчёт: %s", {folder}) << '\n';
    const QString text = BuildCommandText(args.mid(1));
    // A call that is not what was meant does nothing at all: an empty
    // text, or a command that is not one of the language (a typo).
    QStringList commands = SplitCommandText(text);
    commands.removeIf([](const QString& command) { return command.trimmed().isEmpty(); });
    if (commands.isEmpty()) {
        err << _("tavka: в режиме --batch нужны команды, например /DATAFILE=детали.tav /PRINT_ALL /EX_PDF=тавки.pdf")
            << '\n';
        return 2;
    }
    bool unknown = false;
    for (const QString& command : std::as_const(commands)) {
        if (!IsKnownCommand(command)) {
            err << _("tavka: неизвестная команда: %s", {command}) << '\n';
            unknown = true;
        }
    }
    if (unknown) {
        err << _("tavka: ничего не выполнено; список команд: tavka --help") << '\n';
        return 2;
    }
    TTavkaWorkspace workspace(ui);
    StartWorkspace(workspace);
    // A preview request produces the silent output.
    workspace.FSilentMode = true;
    TTavkaWorkspace::TCommandResult result;
    if (!workspace.RunOperation([&] {
            result = workspace.ReadParamExecuting(text);
            workspace.RunCuttingSimulator();
        }))
        result.Abandoned = true;
    // Where to put the labels was given but no print asked for: nothing
    // comes out, which a script must hear about.
    const bool outputGiven = std::any_of(commands.cbegin(), commands.cend(), [](const QString& command) {
        for (const char* keyword : {"/EX_PDF=", "/EX_IMG=", "/EX_ZPL=", "/EX_TSPL=", "/PRINTER=", "/START_POS="}) {
            if (command.contains(QLatin1String(keyword)))
                return true;
        }
        return false;
    });
    if (outputGiven && !result.Printed && !result.Abandoned && !result.BadArgument && !result.FileProblems && !result.Stopped) {
        err << _("tavka: ничего не напечатано: нет команды печати (/PRINT_ALL, /PRINT_RANGE=, /PRINT_NEXT)") << '\n';
        return 7;
    }
    return ExitStatus(result);
}

// A second start: the running instance performs the commands. No window
// and no display are needed for that. False when no instance took them
// (with the failure when there is one that did not, or did not finish).
bool ForwardToInstance(int argc, char* argv[], QString* failure)
{
    QCoreApplication app(argc, argv);
    return TSingleInstance::Forward(BuildCommandText(QCoreApplication::arguments().mid(1)), failure);
}

// Output makes and frees buffers of megabytes page after page (content
// streams, band images). By default glibc maps and unmaps each of them and
// returns freed memory after every page, which costs a fifth of a PDF run
// in page faults; the process keeps a modest reserve instead.
void KeepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    mallopt(M_TOP_PAD, 32 * 1024 * 1024);
}

} // namespace

int main(int argc, char* argv[])
{
    KeepFreedMemory();
    const TMode mode = ModeOf(argc, argv);
    if (mode != TMode::Instance)
        return RunBatch(argc, argv, mode);
    // An instance that is just ending may still seem alive: when it takes
    // no commands, this start becomes the instance.
    QString failure;
    if (TSingleInstance::InstanceAlive() && ForwardToInstance(argc, argv, &failure))
        return 0;
    if (!failure.isEmpty()) {
        QTextStream(stderr) << failure << '\n';
        return 1;
    }

    // The window needs a window system; without one (a server) the
    // instance still runs its commands, with the window off screen.
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && noDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavka"));
    QApplication::setApplicationVersion(QStringLiteral(TAVKA_VERSION));
    TProgramPaths::SetExePath(QApplication::applicationDirPath());
    const QString text = BuildCommandText(QApplication::arguments().mid(1));

    TSingleInstance instance;
    if (!instance.Listen()) {
        // Another start got there first.
        if (TSingleInstance::Forward(text, &failure))
            return 0;
        QTextStream(stderr) << (failure.isEmpty() ? _("tavka: запущенную программу не удалось найти; команды не выполнены") : failure)
                            << '\n';
        return 1;
    }
    TCrashReports::Install(TProgramPaths::GetSettingPath() + QStringLiteral("CrashReports"), QStringLiteral(TAVKA_VERSION));
    const QStringList crashed = TCrashReports::FinishPendingReports();

    TfrmMainTavka window;
    TTavkaWorkspace& workspace = window.Workspace();
    std::unique_ptr<THostWindows> hostWindows = THostWindows::Create();
    TInstanceController controller(workspace, *hostWindows);
    QObject::connect(&controller, &TInstanceController::CloseRequested, &window, &TfrmMainTavka::CloseWithoutQuestion);
    window.SetCommandRunner([&controller](const QString& received) { controller.WMCopyData(received); });
    window.SetStartupCommandText(text);
    window.SetErrorReporter([](const QString& reason) { return TCrashReports::WriteReport(reason); });
    QObject::connect(&instance, &TSingleInstance::TextReceived, &window, &TfrmMainTavka::WMCopyData);
    app.ErrorHandler = [&workspace](const QString& message) {
        workspace.RunOperation([&message] { throw std::runtime_error(message.toStdString()); });
    };
    // A report of a fatal end carries the template and the data file.
    auto attachments = [&workspace] { TCrashReports::SetAttachments(workspace.ShablonFile(), workspace.DataFile()); };
    QObject::connect(&workspace, &TTavkaWorkspace::CaptionChanged, &window, attachments);
    QObject::connect(&workspace, &TTavkaWorkspace::TableStateChanged, &window, attachments);
    if (noDisplay)
        AddToLog(QStringLiteral("No window system here: the window runs off screen"));

    window.show();
    if (!crashed.isEmpty()) {
        QTimer::singleShot(0, &window, [&window, crashed] {
            window.MsgBox(_("Программа в прошлый раз завершилась аварийно. Отчёт об ошибке записан в папку %s. Отправьте её содержимое разработчикам.",
                            {crashed.join(QStringLiteral(", "))}));
        });
    }
    return app.exec();
}
