#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Files replaced together, all or nothing. Each new content is written
// beside its target first; Commit then moves every current target aside and
// the new file into its place, and when any step fails it puts every target
// back as it was. Whatever is left over (unused new files, the set-aside
// targets after a commit) is removed when the object goes.
class TFileReplacement
{
public:
    TFileReplacement() = default;
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // Writes the content beside the target (the target's permissions, or
    // readable by all for a new file); false with the reason.
    bool Stage(const QString& target, const QByteArray& bytes, QString* error);
    // Puts every staged file in place; false with the reason when a step
    // failed, and then every target is as it was before.
    bool Commit(QString* error);

private:
    struct TItem
    {
        QString Temporary; // the new content until it is in place
        QString Target;
        QString Backup;    // the former target while the commit runs
        bool Replaced = false;
    };
    void Restore(size_t upTo);

    std::vector<TItem> FItems;
    bool FCommitted = false;
};
