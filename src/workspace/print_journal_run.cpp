// The print journal in the print run: each finished output is journaled
// with its templates and the values each label printed, and labels of the
// journal are printed again from it.

#include "tavka_workspace.h"

#include "journal_reprint.h"
#include "user_interface.h"
#include "domain/files/localization.h"
#include "domain/files/log.h"
#include "domain/files/program_options.h"
#include "domain/templates/tavka_geometry.h"
#include "domain/templates/template_document.h"
#include "journal/print_journal.h"
#include "layout/print_layout.h"
#include "layout/printer_service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>
#include <QTimer>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// A failed open is tried again after this long, not on every print: a
// server that is down would hold each run up by its connection timeout.
constexpr qint64 kJournalRetryMs = 60 * 1000;

QString CurrentUserName()
{
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

// The journal holds what the shop printed: the file is made readable by
// its owner only before SQLite opens it (its -wal and -shm files take the
// same rights).
bool CreatePrivateFile(const QString& path, QString* error)
{
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(errno)) + QStringLiteral(": ") + path;
        return false;
    }
    if (fd >= 0)
        ::close(fd);
    return true;
}

} // namespace

TJournalPlace TTavkaWorkspace::JournalPlace() const
{
    TJournalPlace place;
    const QString setting = FOptionProgram->FJournalDatabase.trimmed();
    if (setting.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        place.Enabled = false;
    else if (setting.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive))
        place.PostgresUri = setting;
    else
        place.SqliteFile = setting.isEmpty() ? FOptionProgram->GetJournalFile() : setting;
    return place;
}

void TTavkaWorkspace::ReopenJournal()
{
    FJournal.reset();
    FJournalOpenFailedAt = 0;
    FJournalFailureSaid = false;
}

TPrintJournal* TTavkaWorkspace::Journal(QString* error)
{
    if (FJournal && FJournal->IsOpen())
        return FJournal.get();
    const TJournalPlace place = JournalPlace();
    if (!place.Enabled) {
        if (error)
            *error = _("журнал печати выключен в настройках");
        return nullptr;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (FJournalOpenFailedAt != 0 && now - FJournalOpenFailedAt < kJournalRetryMs) {
        if (error)
            *error = FJournalOpenError;
        return nullptr;
    }
    if (!FJournal)
        FJournal = std::make_unique<TPrintJournal>();
    QString reason;
    if ((place.SqliteFile.isEmpty() || CreatePrivateFile(place.SqliteFile, &reason)) && FJournal->Open(place, &reason)) {
        FJournalOpenFailedAt = 0;
        // Old runs go when the journal is first opened in a session.
        if (FOptionProgram->FJournalDays > 0) {
            int removed = 0;
            QString pruneError;
            const QDateTime cutoff = QDateTime::currentDateTimeUtc().addDays(-FOptionProgram->FJournalDays);
            if (!FJournal->Prune(cutoff, &removed, &pruneError))
                AddToLog(QStringLiteral("print journal: old runs could not be removed: ") + pruneError);
            else if (removed > 0)
                AddToLog(QStringLiteral("print journal: %1 runs older than %2 days removed").arg(removed).arg(FOptionProgram->FJournalDays));
        }
        return FJournal.get();
    }
    const QString where = place.PostgresUri.isEmpty() ? place.SqliteFile : place.PostgresUri;
    FJournalOpenError = _("журнал печати %s недоступен: %s", {where, reason});
    FJournalOpenFailedAt = now;
    if (error)
        *error = FJournalOpenError;
    return nullptr;
}

void TTavkaWorkspace::SayJournalFailure(const QString& reason)
{
    AddToLog(reason);
    ++FJournalFailures;
    // Said once a session, in the window; the print itself went on.
    if (FSilentMode || FJournalFailureSaid)
        return;
    FJournalFailureSaid = true;
    FUI.MsgBox(_("Тавки напечатаны, но в журнал печати не записаны: %s", {reason}));
}

void TTavkaWorkspace::JournalOutput(const layout::TPreparedReport& report, const TJournalRunSource& source,
                                   const TJournalOutput& output)
{
    if (!JournalPlace().Enabled || report.PageCount() == 0)
        return;
    QString error;
    TPrintJournal* journal = Journal(&error);
    if (!journal) {
        SayJournalFailure(error);
        return;
    }
    TJournalRun run;
    run.PrintedAt = QDateTime::currentDateTimeUtc();
    run.User = CurrentUserName();
    run.Machine = QSysInfo::machineHostName();
    run.ProgramVersion = QCoreApplication::applicationVersion();
    run.OutputKind = output.Kind;
    run.OutputTarget = output.Target;
    run.OutputOptions = output.Options;
    run.DataFile = source.DataFile;
    run.Filter = source.Filter;
    run.ReprintOf = source.ReprintOf;
    run.Templates = source.ItemTemplates;

    // The variables each layout asks for, found once per layout; each
    // item's template keeps its labels' values under them.
    QHash<const layout::TPrintLayout*, QStringList> variables;
    for (int item = 0; item < report.ItemCount(); ++item) {
        const layout::TPrintLayout& itemLayout = report.Layout(item);
        auto names = variables.constFind(&itemLayout);
        if (names == variables.constEnd())
            names = variables.insert(&itemLayout, TemplateVariables(itemLayout.Report()));
        if (item < static_cast<int>(run.Templates.size()))
            run.Templates[static_cast<size_t>(item)].Variables = *names;
    }
    struct TCopyCount
    {
        int Record = -2;
        int Copy = 0;
    };
    std::vector<TCopyCount> copies(static_cast<size_t>(report.ItemCount()));
    // Each item's names looked up once for all its rows.
    std::vector<std::unique_ptr<layout::TLabelSource::TValuePlan>> plans;
    for (int item = 0; item < report.ItemCount(); ++item)
        plans.push_back(report.Source(item).PlanValues(variables.value(&report.Layout(item))));
    run.Labels.reserve(static_cast<size_t>(report.LabelCount()));
    run.LabelTemplates.reserve(static_cast<size_t>(report.LabelCount()));
    for (int p = 0; p < report.PageCount(); ++p) {
        const auto& page = report.Page(p);
        for (size_t position = 0; position < page.Labels.size(); ++position) {
            const auto& placement = page.Labels[position];
            const auto names = variables.constFind(&report.Layout(placement.Item));
            const layout::TLabelSource& labels = report.Source(placement.Item);
            TJournalLabel label;
            label.Page = p + 1;
            label.Position = placement.Place;
            label.Record = labels.RecordOfRow(placement.Row);
            TCopyCount& count = copies[static_cast<size_t>(placement.Item)];
            count.Copy = label.Record == count.Record ? count.Copy + 1 : 1;
            count.Record = label.Record;
            label.Copy = count.Copy;
            label.Values.reserve(static_cast<size_t>(names->size()));
            labels.PlannedValues(plans[static_cast<size_t>(placement.Item)].get(), *names, placement.Row, label.Values);
            run.Labels.push_back(std::move(label));
            run.LabelTemplates.push_back(placement.Item < static_cast<int>(run.Templates.size()) ? placement.Item : 0);
        }
    }
    if (run.Templates.empty())
        run.Templates.push_back(TJournalTemplate());
    // The run's template: the file its labels printed with, or each file,
    // one a line, when they printed with several (each label keeps its own).
    QStringList files;
    std::vector<bool> named(run.Templates.size(), false);
    for (const int index : run.LabelTemplates) {
        if (named[static_cast<size_t>(index)])
            continue;
        named[static_cast<size_t>(index)] = true;
        const QString& file = run.Templates[static_cast<size_t>(index)].FileName;
        if (!files.contains(file))
            files.append(file);
    }
    run.TemplateFile = files.isEmpty() ? run.Templates.front().FileName : files.join(u'\n');
    if (!journal->WriteRun(run, &error)) {
        // The connection may have gone (a server restarted): opened again
        // for the next run.
        journal->Close();
        SayJournalFailure(_("журнал печати не записан: %s", {error}));
        return;
    }
    // The search index catches up once the window is idle again, not in
    // the print's time (a process that ends first leaves it to the next
    // search).
    QTimer::singleShot(0, this, [this] {
        if (FJournal && FJournal->IsOpen())
            FJournal->UpdateSearchIndex(nullptr);
    });
}

bool TTavkaWorkspace::PrepareReprint(const std::vector<qint64>& ids, layout::TPreparedReport& report,
                                     TJournalRunSource& source, std::vector<qint64>& missing, QString* error)
{
    TPrintJournal* journal = Journal(error);
    if (!journal)
        return false;
    std::vector<TJournalLabel> labels;
    if (!journal->LabelsById(ids, labels, missing, error))
        return false;
    source = TJournalRunSource();
    QStringList repeated;
    for (const TJournalLabel& label : labels)
        repeated.append(QString::number(label.Id));
    source.ReprintOf = repeated.join(u',');
    if (!BuildJournalReport(*journal, labels, report, &source.ItemTemplates, error))
        return false;
    if (!source.ItemTemplates.empty()) {
        TParsedShablon parsed;
        if (ParseShablonDocument(source.ItemTemplates.front().Content, parsed, nullptr)) {
            TParamTavka geometry;
            const QString named = ReadPageParam(parsed.Root.child("TavkaParam"), geometry);
            for (const QString& installed : layout::TPrinterService::Printers()) {
                if (!named.trimmed().isEmpty() && installed.compare(named.trimmed(), Qt::CaseInsensitive) == 0)
                    source.Printer = installed;
            }
        }
    }
    return true;
}

QString TTavkaWorkspace::ReprintPrinter(const TJournalRunSource& source) const
{
    return source.Printer.isEmpty() ? layout::TPrinterService::CurrentPrinter() : source.Printer;
}

TTavkaWorkspace::TPrintRunResult TTavkaWorkspace::ReprintLabels(const std::vector<qint64>& ids)
{
    layout::TPreparedReport report;
    TJournalRunSource source;
    std::vector<qint64> missing;
    QString error;
    if (!PrepareReprint(ids, report, source, missing, &error)) {
        ReportProblem(_("Повторная печать невозможна: %s", {error}));
        return prJournalUnreadable;
    }
    if (!missing.empty()) {
        QStringList names;
        for (qint64 id : missing)
            names.append(QString::number(id));
        // Nothing is printed: a reprint that leaves out labels would pass
        // unnoticed.
        ReportProblem(_("В журнале печати нет тавок: %s", {names.join(QStringLiteral(", "))}));
        return prUnknownLabels;
    }
    FRunJournalSource = source;
    return OutputPreparedReport(report);
}
