/*
 * Writes crash reports into a folder that Install sets up, by two routes that share the same
 * prepared state. Install copies the folder and version into fixed buffers, sets a handler for
 * fatal signals that runs on a stack of its own, and sets a terminate handler. On a fatal signal
 * the handler uses only those buffers and raw system calls to write a bare report into a
 * "pending-<seconds>" folder. WriteReport, which the terminate handler also calls, writes a
 * complete report folder with the stack, the log tail and copies of the attachments.
 * FinishPendingReports renames pending folders to "crash-<time>" and completes them the same way,
 * reading the attachment paths back from the report text. SetAttachments fills the buffers both
 * routes read, and until Install runs Folder is empty and WriteReport returns an empty string.
 */
#include "crash_reports.h"

#include "domain/files/log.h"
#include "domain/files/program_paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <array>
#include <csignal>
#include <cstring>
#include <exception>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Everything the signal handler uses is prepared beforehand: it may only
// call functions that are safe in a handler.
std::array<char, 1024> gFolder{};
std::array<char, 128> gVersion{};
std::array<char, 2048> gShablon{};
std::array<char, 2048> gData{};
// The folder as a QString, for the code outside the signal handler. It is empty until Install, and
// WriteReport checks this.
QString gFolderText;

// Copies at most 2047 bytes and always ends the text with a terminator, so a longer path is cut
// short.
void CopyInto(std::array<char, 2048>& target, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    const size_t length = std::min(static_cast<size_t>(bytes.size()), target.size() - 1);
    std::memcpy(target.data(), bytes.constData(), length);
    target[length] = '\0';
}

void WriteText(int fd, const char* text)
{
    if (fd >= 0 && text)
        [[maybe_unused]] const ssize_t written = ::write(fd, text, std::strlen(text));
}

// A number in decimal, written into the buffer without the C library.
char* FormatNumber(long long value, char* end)
{
    *--end = '\0';
    const bool negative = value < 0;
    // The magnitude is formed in unsigned arithmetic, so the smallest long long is handled too.
    // The digits are written backwards from end: -42 gives '\0', '2', '4', '-', and the start of
    // "-42" is returned. For zero, the do-while still writes one digit, giving "0".
    unsigned long long digits = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        *--end = static_cast<char>('0' + digits % 10);
        digits /= 10;
    } while (digits);
    if (negative)
        *--end = '-';
    return end;
}

void OnFatalSignal(int signal)
{
    // The 1200 bytes hold a folder of up to 1023 bytes plus "/pending-", the digits of the time,
    // and "/report.txt".
    char path[1200];
    char number[32];
    std::strcpy(path, gFolder.data());
    std::strcat(path, "/pending-");
    std::strcat(path, FormatNumber(static_cast<long long>(::time(nullptr)), number + sizeof(number)));
    ::mkdir(gFolder.data(), 0700);
    ::mkdir(path, 0700);
    std::strcat(path, "/report.txt");
    // If open fails, fd is -1 and every write below is skipped, but the signal is still raised
    // again.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    WriteText(fd, "Tavka ");
    WriteText(fd, gVersion.data());
    WriteText(fd, "\nFatal signal ");
    WriteText(fd, FormatNumber(signal, number + sizeof(number)));
    WriteText(fd, "\n\nStack:\n");
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    if (fd >= 0)
        ::backtrace_symbols_fd(frames, count, fd);
    // The attachment paths are written one per line after "Attachments:", which is the text
    // FinishPendingReports reads back.
    WriteText(fd, "\nAttachments:\n");
    WriteText(fd, gShablon.data());
    WriteText(fd, "\n");
    WriteText(fd, gData.data());
    WriteText(fd, "\n");
    if (fd >= 0)
        ::close(fd);
    // The default action ends the process as the signal would have.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void OnTerminate()
{
    QString reason = QStringLiteral("An error nothing handled ended the program");
    // current_exception is non-null only when terminate was reached while an exception was active.
    // Rethrowing it is how what() is obtained from a std::exception.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            reason += QStringLiteral(": ") + QString::fromLocal8Bit(error.what());
        } catch (...) {
        }
    }
    TCrashReports::WriteReport(reason);
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
}

QStringList StackTrace()
{
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    // backtrace_symbols returns one allocated block, which free releases. If it returns null, the
    // result is an empty list.
    char** symbols = ::backtrace_symbols(frames, count);
    QStringList lines;
    for (int i = 0; symbols && i < count; ++i)
        lines.append(QString::fromLocal8Bit(symbols[i]));
    std::free(symbols);
    return lines;
}

constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
// A log line longer than this is cut in a report (a host's command text
// can be megabytes long).
constexpr qsizetype kMaxTailLine = 2000;

QStringList LogTail(int lines)
{
    QFile log(TProgramPaths::LogFilePath());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Splitting on CRLF and skipping empty parts, then taking mid, keeps only the last lines
    // entries.
    QStringList all = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    all = all.mid(std::max<qsizetype>(0, all.size() - lines));
    for (QString& line : all) {
        if (line.size() > kMaxTailLine)
            line = line.left(kMaxTailLine) + QStringLiteral(" … (%1 more characters)").arg(line.size() - kMaxTailLine);
    }
    return all;
}

// A file only the user can read, written whole.
bool WritePrivateFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // NewOnly makes the open fail if the file already exists. A short write also returns false.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFile) && file.write(bytes) == bytes.size();
}

// The last 50 log lines and copies of the attachments into a report folder,
// readable by the user only: they hold the person's data.
void CompleteReport(const QString& folder, const QStringList& attachments)
{
    QByteArray tail;
    for (const QString& line : LogTail(50))
        tail += line.toUtf8() + "\r\n";
    WritePrivateFile(folder + QStringLiteral("/log-tail.txt"), tail);
    // An empty, missing, non-file or unreadable attachment is skipped. Copies are named by file
    // name alone, so if two attachments share a name, the second copy fails to open under NewOnly.
    for (const QString& attachment : attachments) {
        QFile source(attachment);
        if (attachment.isEmpty() || !QFileInfo(attachment).isFile() || !source.open(QIODevice::ReadOnly))
            continue;
        WritePrivateFile(folder + u'/' + QFileInfo(attachment).fileName(), source.readAll());
    }
}

} // namespace

QString TCrashReports::Folder()
{
    return gFolderText;
}

void TCrashReports::Install(const QString& folder, const QString& version)
{
    gFolderText = folder;
    QDir().mkpath(folder);
    QFile::setPermissions(folder, kPrivateFolder);
    const QByteArray folderBytes = folder.toLocal8Bit();
    // At most size - 1 bytes are copied into buffers that start zeroed, so the last byte always
    // stays a terminator.
    std::strncpy(gFolder.data(), folderBytes.constData(), gFolder.size() - 1);
    std::strncpy(gVersion.data(), version.toLatin1().constData(), gVersion.size() - 1);
    // Loads the unwinder now, not in the handler.
    void* frame[1];
    ::backtrace(frame, 1);
    // A stack of its own for the handler: a stack overflow leaves no room
    // on the thread's stack to write the report.
    static std::array<char, 256 * 1024> alternateStack;
    // The stack array is static, so it outlives Install for as long as the handler may use it.
    stack_t stack {};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    // SA_ONSTACK runs the handler on the alternate stack. The empty mask blocks no other signals
    // while the handler runs.
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        ::sigaction(signal, &action, nullptr);
    std::set_terminate(OnTerminate);
}

void TCrashReports::SetAttachments(const QString& shablonFile, const QString& dataFile)
{
    CopyInto(gShablon, shablonFile);
    CopyInto(gData, dataFile);
}

QString TCrashReports::WriteReport(const QString& reason)
{
    if (gFolderText.isEmpty())
        return QString();
    // The folder name has second resolution. A clash adds ~2, ~3 and so on, and section drops any
    // earlier suffix, so "report-X~2" becomes "report-X~3" and not "report-X~2~3".
    QString folder = gFolderText + QStringLiteral("/report-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int i = 2; QFileInfo::exists(folder); ++i)
        folder = folder.section(u'~', 0, 0) + QStringLiteral("~%1").arg(i);
    QDir().mkpath(gFolderText);
    // mkdir with private permissions fails if the folder was created between the existence check
    // and here, and then no report is written.
    if (!QDir().mkdir(folder, kPrivateFolder))
        return QString();
    QFile report(folder + QStringLiteral("/report.txt"));
    if (!report.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFile))
        return QString();
    QTextStream out(&report);
    out << "Tavka " << gVersion.data() << "\n" << reason << "\n"
        << QDateTime::currentDateTime().toString(Qt::ISODate) << "\n\nStack:\n"
        << StackTrace().join(u'\n') << "\n\nAttachments:\n"
        << QString::fromLocal8Bit(gShablon.data()) << "\n" << QString::fromLocal8Bit(gData.data()) << "\n";
    out.flush();
    report.close();
    CompleteReport(folder, {QString::fromLocal8Bit(gShablon.data()), QString::fromLocal8Bit(gData.data())});
    return folder;
}

QStringList TCrashReports::FinishPendingReports()
{
    QStringList finished;
    const QDir base(gFolderText);
    for (const QString& pending : base.entryList({QStringLiteral("pending-*")}, QDir::Dirs)) {
        // mid(8) drops the 8 characters of "pending-", which leaves the seconds written by the
        // signal handler.
        const qint64 seconds = pending.mid(8).toLongLong();
        QString target = base.filePath(QStringLiteral("crash-") +
                                       QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyyMMdd-HHmmss")));
        // A clash with an existing crash folder adds "~" and the seconds.
        if (QFileInfo::exists(target))
            target += QStringLiteral("~") + pending.mid(8);
        // If the rename fails, the folder stays pending and is tried again on the next call.
        if (!QDir().rename(base.filePath(pending), target))
            continue;
        QStringList attachments;
        QFile report(target + QStringLiteral("/report.txt"));
        if (report.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromLocal8Bit(report.readAll());
            // The attachment paths are the non-empty lines after "Attachments:\n", in the layout
            // that OnFatalSignal writes.
            attachments = text.section(QStringLiteral("Attachments:\n"), 1).split(u'\n', Qt::SkipEmptyParts);
        }
        CompleteReport(target, attachments);
        finished.append(target);
    }
    return finished;
}
