// Shared by the .xlsx and .ods fuzz targets: the input is either a whole
// file (when its first byte is odd) or the texts of a package's XML parts
// one after another, separated by the byte 0x1E, which become a stored zip
// with the part names given, so that the mutations reach the XML readers
// and not only the zip's checks. Whatever the reader answers must hold
// together: a refusal has a reason; a workbook has sheets whose rows can
// be written.
#pragma once

#include "domain/files/sheet_data.h"
#include "domain/files/workbook_reader.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

inline int FuzzWorkbook(const std::uint8_t* data, std::size_t size, const char* suffix, std::initializer_list<const char*> parts)
{
    static QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("input.") + QLatin1String(suffix));
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!input.isEmpty() && (input[0] & 1)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        file.write(input.mid(1));
    } else {
        const QList<QByteArray> texts = input.mid(input.isEmpty() ? 0 : 1).split('\x1e');
        int code = 0;
        zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!archive)
            __builtin_trap();
        qsizetype i = 0;
        for (const char* part : parts) {
            if (i >= texts.size())
                break;
            const QByteArray& text = texts[i++];
            zip_source_t* source = zip_source_buffer(archive, text.constData(), static_cast<zip_uint64_t>(text.size()), 0);
            const zip_int64_t index = zip_file_add(archive, part, source, ZIP_FL_ENC_UTF_8);
            if (index >= 0)
                zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
        if (zip_close(archive) != 0)
            zip_discard(archive);
    }
    TWorkbook workbook;
    workbook.SetMemoryLimit(64 << 20);
    QString error;
    if (!workbook.Read(path, &error)) {
        if (error.isEmpty() || workbook.SheetCount() != 0)
            __builtin_trap();
        return 0;
    }
    if (workbook.SheetCount() <= 0)
        __builtin_trap();
    for (int sheet = 0; sheet < workbook.SheetCount(); ++sheet) {
        TSheetDataWriter writer;
        QString why;
        if (!workbook.WriteRows(sheet, writer, &why) && why.isEmpty())
            __builtin_trap();
        int rows = 0;
        workbook.ForEachRow(sheet, [&rows](const QStringList&) { ++rows; });
        if (rows < workbook.FilledRows(sheet))
            __builtin_trap();
    }
    return 0;
}
