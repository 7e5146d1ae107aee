// Tavka: prints identification labels for furniture parts.

#include "host_windows.h"
#include "instance_controller.h"
#include "single_instance.h"

#include "domain/files/localization.h"
#include "domain/files/log.h"
#include "domain/files/program_paths.h"
#include "workspace/batch_user_interface.h"
#include "workspace/command_text.h"
#include "workspace/tavka_workspace.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstring>

namespace {

enum class TMode { Help, Version, Batch, Instance, Unknown };

TMode ModeOf(int argc, char** argv)
{
    if (argc < 2)
        return TMode::Help;
    const char* first = argv[1];
    if (std::strcmp(first, "--version") == 0)
        return TMode::Version;
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0)
        return TMode::Help;
    if (std::strcmp(first, "--batch") == 0)
        return TMode::Batch;
    if (std::strncmp(first, "--", 2) == 0)
        return TMode::Unknown;
    return TMode::Instance;
}

QString UsageText()
{
    QString text = _("Использование: tavka [--help | --version | --batch] команды") + u'\n' + u'\n';
    text += _("Печать тавок: этикеток для деталей мебели из таблицы деталей и шаблона тавки.") + u'\n' + u'\n';
    text += QStringLiteral("  --help     ") + _("эта справка") + u'\n';
    text += QStringLiteral("  --version  ") + _("версия программы") + u'\n';
    text += QStringLiteral("  --batch    ") + _("выполнить команды без окна: сообщения идут в журнал и в стандартный поток ошибок, просмотр заменяется тихой печатью") + u'\n';
    text += QStringLiteral("  /EX_PDF=<") + _("файл") + QStringLiteral(">  ") + _("тихая печать в один файл PDF") + u'\n';
    text += u'\n' + _("Коды завершения в режиме --batch: 0 всё выполнено; 2 неверный вызов (неизвестная команда или нет команд); 3 файл данных или шаблон не найден или не читается; 4 проверка данных остановила печать; 6 ошибка печати или экспорта; 7 нечего печатать.") + u'\n';
    text += _("Без окна (пока его нет) запущенный экземпляр работает до команды /CLOSE; следующие запуски передают ему свои команды.") + u'\n' + u'\n';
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

} // namespace

int main(int argc, char* argv[])
{
    const TMode mode = ModeOf(argc, argv);
    // Nothing here needs a screen until the label window exists; batch
    // runs and printing work without one.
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
    case TMode::Batch: {
        // Every log line of a batch run is said on standard error too.
        SetLogEcho([](const QString& message) {
            QTextStream(stderr) << "tavka: " << message << '\n';
        });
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
        return ExitStatus(result);
    }
    case TMode::Instance:
        break;
    }

    const QString text = BuildCommandText(args);
    TSingleInstance instance;
    if (!instance.Listen()) {
        // A second start: the running instance performs the commands.
        if (TSingleInstance::Forward(text))
            return 0;
        err << "tavka: the running instance could not be reached\n";
        return 1;
    }
    TTavkaWorkspace workspace(ui);
    StartWorkspace(workspace);
    std::unique_ptr<THostWindows> hostWindows = THostWindows::Create();
    TInstanceController controller(workspace, *hostWindows);
    QObject::connect(&controller, &TInstanceController::CloseRequested, &app, &QCoreApplication::quit);
    QObject::connect(&instance, &TSingleInstance::TextReceived, &controller,
                     [&controller](const QString& received) { controller.WMCopyData(received); });
    // The instance runs its own command line like any forwarded text.
    controller.WMCopyData(text);
    return app.exec();
}
