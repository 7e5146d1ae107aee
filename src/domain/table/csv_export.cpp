/*
 * Writes chosen records of the data table as delimiter-separated lines in the ANSI code page.
 * ExportCsv first resolves each caption to a column kind, then builds one line per record.
 * TAnsiLines quotes the fields, encodes each line and counts the values the code page cannot hold.
 * All the bytes are written in one call at the end.
 */
#include "csv_export.h"

#include "data_column.h"
#include "data_table.h"
#include "../common/atomic_file.h"
#include "../common/system_locale.h"
#include "../files/code_pages.h"
#include "../files/localization.h"
#include "../params/complex_param.h"
#include "../params/param_list.h"
#include "../params/transliteration.h"

#include <QDate>
#include <QStringEncoder>

#include <optional>

namespace {

enum TCsvColumnKind { ckCopies, ckPrintDate, ckParam, ckNothing };

struct TCsvColumn
{
    TCsvColumnKind Kind = ckNothing;
    const TParamTag* Param = nullptr;
};

QString ParamValue(const TParamTag& param, int record, bool transliterate)
{
    if (!transliterate)
        return param.GetValues(record);
    // Complex parameters supply their own transliteration; any other parameter has its value
    // transliterated letter by letter.
    if (param.TypeParam() == tpComplex)
        return static_cast<const TComplexParam&>(param).GetValuesTranstale(record);
    return TranslateWord(param.GetValues(record));
}

bool IsAscii(QStringView text)
{
    for (QChar ch : text) {
        if (ch.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Encodes lines into the ANSI code page and counts the values that lose
// characters on the way.
class TAnsiLines
{
public:
    TAnsiLines() { FEncoder.emplace(TCodePages::AnsiName().constData()); }

    void Add(const QStringList& values, QChar delimiter)
    {
        QString line;
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                line += delimiter;
            line += CsvField(values[i], delimiter);
        }
        line += QStringLiteral("\r\n");
        // A line with only codes below 0x80 goes through toLatin1 byte for byte, with no encoder
        // call.
        if (IsAscii(line)) {
            FBytes += line.toLatin1();
            return;
        }
        // If no encoder could be made for the code page's name, every non-ASCII line goes straight
        // to EncodeAnsi.
        if (FEncoder->isValid()) {
            const QByteArray bytes = FEncoder->encode(line);
            if (!FEncoder->hasError()) {
                FBytes += bytes;
                return;
            }
            // The error state stays, and an encoder assigned over it reports
            // no errors at all: a new one in place.
            FEncoder.emplace(TCodePages::AnsiName().constData());
        }
        // Values are checked one by one only after the whole line failed, so the count is of
        // values, not lines; ASCII values are not checked.
        for (const QString& value : values) {
            if (!IsAscii(value) && !Encodable(value))
                ++FAltered;
        }
        // The line is written regardless, through EncodeAnsi.
        FBytes += TCodePages::EncodeAnsi(line);
    }

    QByteArray& Bytes() { return FBytes; }
    int Altered() const { return FAltered; }

private:
    static bool Encodable(const QString& value)
    {
        QStringEncoder encoder(TCodePages::AnsiName().constData());
        if (!encoder.isValid())
            return false;
        const QByteArray bytes = encoder.encode(value); // the encoding runs when converted
        return !encoder.hasError();
    }

    std::optional<QStringEncoder> FEncoder;
    QByteArray FBytes;
    int FAltered = 0;
};

} // namespace

QString CsvField(const QString& value, QChar delimiter)
{
    bool quote = false;
    for (QChar ch : value) {
        // One such character is enough to quote the whole field, so the scan stops there.
        if (ch == delimiter || ch == u'"' || ch == u'\r' || ch == u'\n') {
            quote = true;
            break;
        }
    }
    if (!quote)
        return value;
    QString quoted = value;
    // For example, with delimiter ";", the value a;"b" becomes "a;""b""".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

TCsvExportResult ExportCsv(const TDataTable& table, const TParamList& params, const TCsvExportRequest& request)
{
    TCsvExportResult result;
    const QString copiesCaption = _("Копий");
    const QString printDateCaption = _("Дата печати");
    std::vector<TCsvColumn> columns;
    columns.reserve(static_cast<size_t>(request.Captions.size()));
    for (const QString& caption : request.Captions) {
        TCsvColumn column;
        // "Копий" becomes the copies column only when table.Copies() is set; otherwise the caption
        // can still name a parameter.
        if (caption == copiesCaption && table.Copies())
            column.Kind = ckCopies;
        else if (caption == printDateCaption)
            column.Kind = ckPrintDate;
        else if ((column.Param = params.ParamByName(caption)))
            column.Kind = ckParam;
        columns.push_back(column);
    }

    TAnsiLines lines;
    if (request.Header) {
        QStringList captions = request.Captions;
        // Only the header's copy of the captions is transliterated; the column lookups above used
        // the captions as given.
        if (request.Transliterate) {
            for (QString& caption : captions)
                caption = TranslateWord(caption);
        }
        lines.Add(captions, request.Delimiter);
    }
    // The date is read once, so every line of one export carries the same date.
    const QString today = TSystemLocale::ShortDate(QDate::currentDate());
    QStringList values;
    for (int record : request.Records) {
        values.clear();
        for (const TCsvColumn& column : columns) {
            switch (column.Kind) {
            case ckCopies:
                values.append(table.CopiesText(record));
                break;
            case ckPrintDate:
                values.append(today);
                break;
            case ckParam:
                values.append(ParamValue(*column.Param, record, request.Transliterate));
                break;
            case ckNothing:
                values.append(QString());
                break;
            }
        }
        lines.Add(values, request.Delimiter);
    }
    result.AlteredValues = lines.Altered();
    // Ok turns false only when writing fails; AlteredValues is filled either way.
    if (!WriteFileAtomically(request.Path, lines.Bytes(), &result.Error))
        result.Ok = false;
    return result;
}
