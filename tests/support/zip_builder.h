#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <zip.h>

#include <sys/stat.h>

#include <vector>

struct TCraftedEntry
{
    QByteArray Name;
    QByteArray Content;
    bool Link = false;
    // The Unix mode to record (type and permission bits), when not 0.
    unsigned Mode = 0;
};

// An archive written entry by entry with libzip, names as given (however
// hostile), a link entry marked as one.
inline void CraftZip(const QString& path, const std::vector<TCraftedEntry>& entries)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const TCraftedEntry& entry : entries) {
        zip_source_t* source =
            zip_source_buffer(archive, entry.Content.constData(), static_cast<zip_uint64_t>(entry.Content.size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.Name.constData(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << entry.Name.constData();
        const unsigned mode = entry.Link ? (S_IFLNK | 0777) : entry.Mode;
        if (mode != 0)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(mode) << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}
