// Filling in an output's result: a failure, and a file that cannot be opened for writing.

#include "output_result.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace layout {

void Fail(TOutputResult& result, TOutputFailure failure, const QString& target, const QString& detail,
          const QString& english)
{
    result.Ok = false;
    result.Failure = failure;
    result.Target = target;
    result.Detail = detail;
    result.Error = english;
}

// Opens a file for writing through a temporary file; the reason when it
// cannot be created.
bool OpenOutput(QSaveFile& file, TOutputResult& result)
{
    if (file.open(QIODevice::WriteOnly))
        return true;
    const QFileInfo info(file.fileName());
    const QString name = file.fileName();
    if (!info.absoluteDir().exists())
        Fail(result, TOutputFailure::FolderMissing, name, info.absolutePath(),
             QStringLiteral("cannot write %1: the folder %2 does not exist").arg(name, info.absolutePath()));
    else if (info.isDir())
        Fail(result, TOutputFailure::IsFolder, name, QString(), QStringLiteral("cannot write %1: it is a folder").arg(name));
    else if (!QFileInfo(info.absolutePath()).isWritable())
        Fail(result, TOutputFailure::NoPermission, name, info.absolutePath(),
             QStringLiteral("cannot write %1: no permission to write into %2").arg(name, info.absolutePath()));
    else
        Fail(result, TOutputFailure::CannotWrite, name, file.errorString(),
             QStringLiteral("cannot write %1: %2").arg(name, file.errorString()));
    return false;
}

} // namespace layout
