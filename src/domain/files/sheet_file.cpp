#include "sheet_file.h"

#include "csv_reader.h"
#include "sheet_data.h"
#include "workbook_reader.h"

#include <QFile>
#include <QFileInfo>

bool IsCsvFile(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

bool IsSheetFile(const QString& path)
{
    return IsWorkbookFile(path) || IsCsvFile(path);
}

bool CsvFileBytes(const QString& path, QByteArray& bytes, QString* error, const std::function<QString(const QString&)>& headerName)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Mapped, not copied: a CSV file of 100,000 parts is tens of megabytes.
    const qint64 size = file.size();
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    QByteArray read;
    if (!mapped && size > 0)
        read = file.readAll();
    const QByteArrayView text = mapped ? QByteArrayView(reinterpret_cast<const char*>(mapped), size) : QByteArrayView(read);
    TSheetDataWriter writer;
    writer.HeaderName = headerName;
    if (!ReadCsv(text, DetectCsvFormat(text), writer, error))
        return false;
    bytes = writer.Take();
    return true;
}
