#include "csv_reader.h"

#include "code_pages.h"
#include "localization.h"
#include "sheet_data.h"

#include <QVariant>

#include <array>

namespace {

constexpr std::array<char, 4> kDelimiters = {';', ',', '\t', '|'};

// How often each delimiter stands outside quotes on each of the first
// lines.
std::vector<std::array<int, 4>> DelimiterCounts(QByteArrayView bytes, int lines)
{
    std::vector<std::array<int, 4>> counts;
    std::array<int, 4> line{};
    bool quoted = false;
    for (qsizetype i = 0; i < bytes.size() && static_cast<int>(counts.size()) < lines; ++i) {
        const char ch = bytes[i];
        if (ch == '"') {
            quoted = !quoted;
        } else if (!quoted && (ch == '\n' || ch == '\r')) {
            if (ch == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            counts.push_back(line);
            line = {};
        } else if (!quoted) {
            for (size_t d = 0; d < kDelimiters.size(); ++d)
                line[d] += ch == kDelimiters[d];
        }
    }
    if (static_cast<int>(counts.size()) < lines && line != std::array<int, 4>{})
        counts.push_back(line);
    return counts;
}

// Whether the bytes are well-formed UTF-8 (plain ASCII is).
bool IsUtf8(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int follow = 0;
        if ((lead & 0xE0) == 0xC0 && lead >= 0xC2)
            follow = 1;
        else if ((lead & 0xF0) == 0xE0)
            follow = 2;
        else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4)
            follow = 3;
        else
            return false;
        for (int k = 1; k <= follow; ++k) {
            if (i + k >= size || (data[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += follow + 1;
    }
    return true;
}

} // namespace

TCsvFormat DetectCsvFormat(QByteArrayView bytes)
{
    TCsvFormat format;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        format.Start = 3;
    const QByteArrayView text = bytes.sliced(format.Start);
    if (format.Start == 0)
        format.Utf8 = IsUtf8(text);
    // The delimiter standing the same number of times on most lines (the
    // header's count), the most often on a tie.
    const auto counts = DelimiterCounts(text, 50);
    int best = -1;
    int bestLines = 0;
    int bestCount = 0;
    for (size_t d = 0; d < kDelimiters.size(); ++d) {
        if (counts.empty() || counts.front()[d] == 0)
            continue;
        const int header = counts.front()[d];
        int agreeing = 0;
        for (const auto& line : counts)
            agreeing += line[d] == header;
        if (agreeing > bestLines || (agreeing == bestLines && header > bestCount)) {
            best = static_cast<int>(d);
            bestLines = agreeing;
            bestCount = header;
        }
    }
    if (best >= 0)
        format.Delimiter = kDelimiters[static_cast<size_t>(best)];
    return format;
}

bool ReadCsv(QByteArrayView bytes, const TCsvFormat& format, TSheetDataWriter& writer, QString* error)
{
    const QByteArrayView text = bytes.sliced(format.Start);
    const char delimiter = format.Delimiter;
    QByteArray field;
    auto addField = [&](QByteArrayView raw) {
        if (format.Utf8)
            writer.AddField(raw);
        else
            writer.AddField(TCodePages::DecodeAnsi(raw).toUtf8());
    };
    qsizetype i = 0;
    const qsizetype size = text.size();
    bool rowOpen = false;
    while (i < size) {
        if (!rowOpen) {
            writer.BeginRow();
            rowOpen = true;
        }
        if (text[i] == '"') {
            // A quoted field: up to the quote not doubled.
            field.clear();
            qsizetype j = i + 1;
            for (;;) {
                const qsizetype quote = text.indexOf('"', j);
                if (quote < 0) {
                    if (error)
                        *error = _("кавычка, открытая в позиции %d, не закрыта", {static_cast<int>(i + format.Start + 1)});
                    return false;
                }
                field.append(text.data() + j, quote - j);
                if (quote + 1 < size && text[quote + 1] == '"') {
                    field += '"';
                    j = quote + 2;
                    continue;
                }
                j = quote + 1;
                break;
            }
            // Anything up to the delimiter after the closing quote belongs
            // to the field too (as spreadsheets read it).
            qsizetype end = j;
            while (end < size && text[end] != delimiter && text[end] != '\n' && text[end] != '\r')
                ++end;
            field.append(text.data() + j, end - j);
            addField(field);
            i = end;
        } else {
            qsizetype end = i;
            while (end < size && text[end] != delimiter && text[end] != '\n' && text[end] != '\r')
                ++end;
            addField(text.sliced(i, end - i));
            i = end;
        }
        if (i < size && text[i] == delimiter) {
            ++i;
            // A delimiter at the end of the file leaves an empty last field
            // (at a line's end the next round reads it).
            if (i >= size)
                addField(QByteArrayView());
            continue;
        }
        // A line ends: CR LF, LF or CR.
        if (i < size && text[i] == '\r')
            ++i;
        if (i < size && text[i] == '\n')
            ++i;
        writer.EndRow();
        rowOpen = false;
    }
    if (rowOpen)
        writer.EndRow();
    return true;
}
