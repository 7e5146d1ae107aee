/*
 * Collects rows into one byte buffer starting with a byte-order mark. The first row with text
 * becomes the header: it counts the columns and marks which ones HeaderName drops. Later rows are
 * cut to the header's width and lose the dropped columns. A row without text is removed again
 * using the buffer length saved when it began.
 */
#include "sheet_data.h"

TSheetDataWriter::TSheetDataWriter()
{
    FBytes = QByteArrayLiteral("\xEF\xBB\xBF");
}

void TSheetDataWriter::BeginRow()
{
    FRowStart = FBytes.size();
    FFields = 0;
    FWritten = 0;
    FRowFilled = false;
    // Before the header, the drop marks are reset for each row, so a blank row's marks do not
    // carry over to the real header.
    if (!FHeader)
        FDropped.clear();
}

void TSheetDataWriter::AddField(QByteArrayView utf8)
{
    const int column = FFields++;
    // The table takes no field past the header's: a far cell of a record
    // costs nothing.
    if (FHeader && column >= FHeaderFields)
        return;
    QByteArray renamed;
    // HeaderName applies only to the header; data rows reuse its marks below.
    if (!FHeader && HeaderName) {
        const QString name = HeaderName(QString::fromUtf8(utf8).trimmed());
        FDropped.push_back(name.isNull());
        if (name.isNull())
            return;
        renamed = name.toUtf8();
        utf8 = renamed;
    } else if (column < static_cast<int>(FDropped.size()) && FDropped[static_cast<size_t>(column)]) {
        return;
    }
    // A tab goes before every written field but the first, so a dropped column leaves no empty
    // gap.
    if (FWritten++ > 0)
        FBytes += '\t';
    const qsizetype start = FBytes.size();
    FBytes.append(utf8.data(), utf8.size());
    char* text = FBytes.data() + start;
    // A field of only spaces, tabs or line breaks does not count as text: replaced characters skip
    // the else branch.
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        char& ch = text[i];
        if (ch == '\t' || ch == '\n' || ch == '\r')
            ch = ' ';
        else if (ch != ' ')
            FRowFilled = true;
    }
}

void TSheetDataWriter::EndRow()
{
    if (!FRowFilled) {
        FBytes.truncate(FRowStart);
        return;
    }
    FBytes += "\r\n";
    if (FHeader)
        ++FRecords;
    else
        FHeaderFields = FFields;
    FHeader = true;
}

void TSheetDataWriter::AddRow(const QStringList& cells)
{
    BeginRow();
    for (const QString& cell : cells)
        AddField(cell.toUtf8());
    EndRow();
}
