/*
 * Replaces files as one step in three stages. Stage writes each new content to a temporary file
 * beside its target and records it. Commit swaps the recorded targets in order, setting each
 * existing one aside under a backup name before renaming the staged file in. Restore walks back
 * over the swaps made so far. Each item's Backup and Replaced fields tell Restore and the
 * destructor what is still on disk and what to put back or remove.
 */
#include "file_replacement.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {

bool Rename(const QString& from, const QString& to)
{
    // rename(2), not QFile::rename: it replaces the target in one step and
    // never falls back to copying.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// isSymLink also counts a symbolic link whose target is gone, which exists() reports as absent;
// such a link is still set aside and restored like a file.
bool Exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

// Backups are removed only after a successful commit, so a former file that Restore failed to
// rename back stays on disk.
TFileReplacement::~TFileReplacement()
{
    for (const TItem& item : FItems) {
        if (!item.Replaced && !item.Temporary.isEmpty())
            QFile::remove(item.Temporary);
        if (FCommitted && !item.Backup.isEmpty())
            QFile::remove(item.Backup);
    }
}

bool TFileReplacement::Stage(const QString& target, const QByteArray& bytes, QString* error)
{
    QTemporaryFile temporary(target + QStringLiteral(".XXXXXX"));
    // The staged file must outlive this object: Commit renames it later, and the destructor
    // removes it if it was never moved in.
    temporary.setAutoRemove(false);
    if (!temporary.open() || temporary.write(bytes) != bytes.size() || !temporary.flush()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(target, temporary.errorString());
        if (!temporary.fileName().isEmpty())
            QFile::remove(temporary.fileName());
        return false;
    }
    temporary.close();
    // The temporary file is created readable by its owner only; without this the replaced target
    // would lose its permissions.
    QFile::setPermissions(temporary.fileName(), Exists(target) ? QFile::permissions(target)
                                                               : QFile::ReadOwner | QFile::WriteOwner |
                                                                     QFile::ReadGroup | QFile::ReadOther);
    FItems.push_back({temporary.fileName(), target, QString(), false});
    return true;
}

bool TFileReplacement::Commit(QString* error)
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        TItem& item = FItems[i];
        if (Exists(item.Target)) {
            // A name of our own beside the target to keep the old file under.
            QTemporaryFile backup(item.Target + QStringLiteral(".old-XXXXXX"));
            backup.setAutoRemove(false);
            if (!backup.open()) {
                if (error)
                    *error = QStringLiteral("cannot set %1 aside: %2").arg(item.Target, backup.errorString());
                // Item i is untouched yet, so only the items before it are undone.
                Restore(i);
                return false;
            }
            backup.close();
            if (!Rename(item.Target, backup.fileName())) {
                if (error)
                    *error = QStringLiteral("cannot set %1 aside").arg(item.Target);
                QFile::remove(backup.fileName());
                Restore(i);
                return false;
            }
            item.Backup = backup.fileName();
        }
        if (!Rename(item.Temporary, item.Target)) {
            if (error)
                *error = QStringLiteral("cannot replace %1").arg(item.Target);
            // Item i's target may already be set aside, so it is included; its Replaced is still
            // false, so when it had no backup nothing of it is removed.
            Restore(i + 1);
            return false;
        }
        item.Replaced = true;
    }
    FCommitted = true;
    return true;
}

void TFileReplacement::Restore(size_t upTo)
{
    // Backwards: every target gets its former file back, or goes when it
    // had none.
    for (size_t i = upTo; i-- > 0;) {
        TItem& item = FItems[i];
        if (!item.Backup.isEmpty()) {
            // A backup that cannot be renamed back stays recorded, and the destructor keeps it
            // because no commit succeeded.
            if (Rename(item.Backup, item.Target))
                item.Backup.clear();
        } else if (item.Replaced) {
            // A target that had no former file is removed, so it is absent again.
            QFile::remove(item.Target);
        }
        item.Replaced = false;
    }
}
