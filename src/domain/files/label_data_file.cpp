#include "label_data_file.h"

#include "code_pages.h"
#include "localization.h"
#include "../params/data_param.h"
#include "../params/param_list.h"
#include "../params/param_text.h"
#include "../table/bulk_column_writer.h"
#include "../table/data_table.h"

#include <QHash>

#include <climits>
#include <memory>
#include <vector>

namespace {

const char kCopiesName[] = "TAVCopies";

// Fields of a line split at TABs; a TAB at the very end closes the last
// field without starting an empty one.
template <typename F>
void ForEachField(QByteArrayView line, F&& f)
{
    qsizetype start = 0;
    int index = 0;
    while (start < line.size()) {
        qsizetype tab = start;
        while (tab < line.size() && line[tab] != '\t')
            ++tab;
        f(index++, line.sliced(start, tab - start));
        start = tab + 1;
    }
}

// Lines of the text; CR LF, LF and CR each end a line.
template <typename F>
void ForEachLine(QByteArrayView text, F&& f)
{
    qsizetype start = 0;
    const qsizetype size = text.size();
    const char* data = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char ch = data[i];
        if (ch != '\n' && ch != '\r')
            continue;
        if (!f(text.sliced(start, i - start)))
            return;
        if (ch == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        f(text.sliced(start));
}

bool IsBlank(QByteArrayView bytes)
{
    // Blanks and control characters are single bytes below 0x21 in UTF-8
    // and in the 8-bit code pages alike.
    for (char ch : bytes) {
        if (static_cast<unsigned char>(ch) > ' ')
            return false;
    }
    return true;
}

class TFieldDecoder
{
public:
    explicit TFieldDecoder(const QByteArray& codePage)
        : FUtf8(codePage == "UTF-8")
        , FCodePage(codePage)
    {
    }

    QString operator()(QByteArrayView bytes) const
    {
        return FUtf8 ? QString::fromUtf8(bytes) : TCodePages::Decode(FCodePage, bytes);
    }

private:
    bool FUtf8;
    QByteArray FCodePage;
};

struct THeaderEntry
{
    TBulkColumnWriter* Writer = nullptr; // data column fed by the field
    bool Copies = false;                  // the "TAVCopies" field
};

// A count as the number it is; anything else stays as it stands, for the
// data check to name (an empty field is one copy).
QString CopiesText(const QString& field)
{
    const QString text = field.trimmed();
    if (text.isEmpty())
        return QStringLiteral("1");
    try {
        return QString::number(StrToInt(text));
    } catch (const TConvertError&) {
        return text;
    }
}

void SetColumnWidths(TDataTable& table, const std::vector<std::unique_ptr<TBulkColumnWriter>>& writers)
{
    QHash<const TDataColumn*, int> longest;
    longest.reserve(static_cast<qsizetype>(writers.size()));
    for (const auto& writer : writers)
        longest.insert(writer->Column(), writer->LongestText());
    for (int i = 0; i < table.ColumnCount(); ++i) {
        TDataColumn* column = table.Column(i);
        const int valueLength = longest.value(column, 0);
        const int captionLength = static_cast<int>(column->Caption.size());
        column->Width = captionLength > valueLength ? 8 * captionLength : static_cast<int>(6.6 * valueLength);
    }
}

// Whether a line gives a record: one of its data fields is not blank.
bool HasData(QByteArrayView line, const std::vector<THeaderEntry>& entries)
{
    qsizetype start = 0;
    for (size_t index = 0; index < entries.size() && start < line.size(); ++index) {
        qsizetype tab = line.indexOf('\t', start);
        if (tab < 0)
            tab = line.size();
        if (entries[index].Writer && !IsBlank(line.sliced(start, tab - start)))
            return true;
        start = tab + 1;
    }
    return false;
}

} // namespace

bool CheckLabelDataBytes(const QByteArray& fileBytes, QString* error)
{
    qsizetype bom = 0;
    TCodePages::DetectBom(fileBytes, &bom);
    if (fileBytes.size() > bom)
        return true;
    if (error)
        *error = _("в файле нет строки заголовка");
    return false;
}

TLabelDataRead ReadLabelData(TDataTable& table, const QByteArray& fileBytes)
{
    TLabelDataRead result;
    TParamList& params = table.Params();

    // UTF-16 text is turned into UTF-8 so that one byte reader serves all.
    qsizetype bom = 0;
    const TTextEncoding encoding = TCodePages::DetectBom(fileBytes, &bom);
    QByteArray converted;
    QByteArrayView text = QByteArrayView(fileBytes).sliced(bom);
    QByteArray codePage = "UTF-8";
    switch (encoding) {
    case teUtf8:
        break;
    case teUtf16LE:
    case teUtf16BE:
        converted = TCodePages::DecodeWithBom(fileBytes).Text.toUtf8();
        text = converted;
        break;
    case teAnsi:
        // Without a mark the bytes tell: UTF-8, windows-1251 Cyrillic or
        // the ANSI code page.
        codePage = TCodePages::DetectCodePage(text);
        break;
    }
    const TFieldDecoder decode(codePage);

    std::vector<std::unique_ptr<TBulkColumnWriter>> writers;
    std::vector<THeaderEntry> entries;
    TBulkColumnWriter copies(table.Copies());
    bool header = true;

    std::vector<QByteArrayView> fields;
    int capacity = 0;

    ForEachLine(text, [&](QByteArrayView line) {
        if (header) {
            header = false;
            result.HeaderParsed = true;
            ForEachField(line, [&](int, QByteArrayView field) {
                const QString name = decode(field);
                THeaderEntry entry;
                if (!params.ParamByNameExists(name)) {
                    TDataParam* param = table.AddParam(name);
                    if (name == QLatin1String(kCopiesName)) {
                        entry.Copies = true;
                        result.HasCopies = true;
                    } else {
                        writers.push_back(
                            std::make_unique<TBulkColumnWriter>(static_cast<TDataColumn*>(param->Column()), true));
                        entry.Writer = writers.back().get();
                    }
                }
                entries.push_back(entry);
            });
            // Room for the records the lines hold, counted first: blank
            // lines (a file of nothing else, even) take none.
            const QByteArrayView rest = text.sliced(line.data() + line.size() - text.data());
            qsizetype records = 0;
            ForEachLine(rest, [&](QByteArrayView next) {
                records += HasData(next, entries);
                return true;
            });
            capacity = static_cast<int>(std::min<qsizetype>(records, INT_MAX));
            table.AppendRecords(capacity);
            return true;
        }

        if (!HasData(line, entries))
            return true;
        if (result.Records == capacity)
            return false;
        fields.clear();
        ForEachField(line, [&](int index, QByteArrayView field) {
            if (index < static_cast<int>(entries.size()))
                fields.push_back(field);
        });

        const int record = result.Records++;
        const auto copiesText = [&decode](QByteArrayView bytes) { return CopiesText(decode(bytes)); };
        if (table.Copies())
            copies.Set(record, "1", copiesText);
        for (size_t i = 0; i < fields.size(); ++i) {
            const THeaderEntry& entry = entries[i];
            if (entry.Writer)
                entry.Writer->Set(record, fields[i], decode);
            else if (entry.Copies && table.Copies())
                copies.Set(record, fields[i], copiesText);
        }
        return true;
    });

    if (!result.HeaderParsed)
        return result;
    params.DeleteParamByName(QLatin1String(kCopiesName));
    SetColumnWidths(table, writers);
    params.RefreshCalcParamLinks();
    table.ReSortColumns();
    return result;
}

QByteArray LabelDataFileBytes(const TDataTable& table, bool allRecords)
{
    QByteArray bytes("\xEF\xBB\xBF");
    std::vector<const TDataColumn*> columns;
    for (const TParamTag* param : table.Params().DataList()) {
        columns.push_back(static_cast<const TDataColumn*>(static_cast<const TDataParam*>(param)->Column()));
        bytes += param->Name().toUtf8();
        bytes += '\t';
    }
    // A column of the data giving the copies is written as it is: read
    // back, it gives them again (a "TAVCopies" beside it would take its
    // place, and edits of it would no longer count).
    const TDataColumn* source = table.CopiesSource();
    if (!source) {
        bytes += kCopiesName;
        bytes += '\t';
    }
    bytes += "\r\n";

    // Each distinct cell text is encoded once per column.
    std::vector<std::vector<QByteArray>> encoded(columns.size());
    const TDataColumn* copies = table.Copies();
    std::vector<QByteArray> copiesEncoded;
    auto cell = [](const TDataColumn* column, std::vector<QByteArray>& cache, int record) -> const QByteArray& {
        const TCellStore& cells = column->Cells();
        const TCellStore::Id id = cells.CellId(record);
        if (cache.size() < cells.PoolSize())
            cache.resize(cells.PoolSize());
        if (cache[id].isNull())
            cache[id] = cells.PoolText(id).toUtf8() + '\t';
        return cache[id];
    };
    static const QByteArray kOneCopy("1\t");

    const int rows = allRecords ? table.RecordCount() : table.ShownRowCount();
    if (rows > 0)
        bytes.reserve(bytes.size() + static_cast<qsizetype>(rows) * 16 * static_cast<qsizetype>(columns.size() + 1));
    for (int row = 0; row < rows; ++row) {
        const int record = allRecords ? row : table.RecordAtRow(row);
        for (size_t c = 0; c < columns.size(); ++c) {
            if (columns[c] && columns[c]->IsStored())
                bytes += cell(columns[c], encoded[c], record);
            else
                bytes += '\t';
        }
        if (!source)
            bytes += copies && copies->Cells().CellId(record) != 0 ? cell(copies, copiesEncoded, record) : kOneCopy;
        bytes += "\r\n";
    }
    return bytes;
}
