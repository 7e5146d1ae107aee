/*
 * Reads an OpenDocument spreadsheet package into workbook data. ReadOds streams styles.xml and
 * then content.xml through one TOdsReader, so data styles and cell styles from both parts are
 * known before content's cells look them up. The reader is an event handler. Number-namespace
 * elements build a TDataStyle that becomes a TNumberFormat when its element closes, and style
 * elements record cell styles with their data style and parent. Table elements drive a
 * TSheetBuilder row by row, and each cell's attributes, paragraphs and spaces are gathered until
 * the cell closes. Builder refusals and exhausted read limits stop the stream through Check.
 */
#include "ods_reader.h"

#include "xml_stream.h"
#include "zip_package.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kStyle = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr std::string_view kNumber = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
constexpr std::string_view kDraw = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";

// A cell holds at most this many characters in the spreadsheet programs;
// a run of spaces written as a count is not spelled out beyond it.
constexpr qint64 kMaxSpaces = 32767;

// Returns the fallback when the attribute is absent (null data), not a number, followed by other
// characters, or not positive; e.g. "0" gives 1 by default. Overflow gives max/4, so the sums of
// counts made later cannot overflow qint64.
qint64 Count(std::string_view text, qint64 fallback = 1)
{
    if (!text.data())
        return fallback;
    qint64 value = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (code == std::errc::result_out_of_range)
        return std::numeric_limits<qint64>::max() / 4;
    return code == std::errc() && end == text.data() + text.size() && value > 0 ? value : fallback;
}

// "PT18H30M00S", "P1DT2H", "-PT1H" as a fraction of days.
bool ParseDuration(std::string_view text, double& days)
{
    bool negative = false;
    if (text.starts_with('-')) {
        negative = true;
        text.remove_prefix(1);
    }
    if (!text.starts_with('P'))
        return false;
    text.remove_prefix(1);
    bool time = false;
    double seconds = 0;
    while (!text.empty()) {
        if (text.front() == 'T') {
            time = true;
            text.remove_prefix(1);
            continue;
        }
        double amount = 0;
        const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), amount);
        // Every number must be followed by a unit letter. A number running to the end of the text,
        // or no number at all, fails the parse.
        if (code != std::errc() || end == text.data() + text.size())
            return false;
        const char unit = *end;
        text.remove_prefix(static_cast<size_t>(end - text.data()) + 1);
        // 'M' means minutes after 'T' and months before it, because the minute test comes first;
        // 'H' or 'S' before 'T' fails. E.g. "P1DT2H" gives 86400 + 7200 = 93600 s, which is 1.0833
        // days.
        if (unit == 'D')
            seconds += amount * 86400;
        else if (unit == 'H' && time)
            seconds += amount * 3600;
        else if (unit == 'M' && time)
            seconds += amount * 60;
        else if (unit == 'S' && time)
            seconds += amount;
        else if (unit == 'Y' || unit == 'M')
            seconds += amount * (unit == 'Y' ? 365.25 : 30.4375) * 86400;
        else
            return false;
    }
    days = (negative ? -seconds : seconds) / 86400.0;
    // Rejects non-finite results, such as those from huge amounts.
    return std::isfinite(days);
}

// A data style being read: what it shows decides the format.
struct TDataStyle
{
    std::string Name;
    std::string_view Kind; // "number-style", "date-style" ...
    int Decimals = -1;     // -1: not given (as many as the number needs)
    int MinDecimals = -1;  // -1: not given (all decimals shown)
    int IntegerDigits = 1;
    bool Grouping = false;
    bool Placed = false;   // the number's element came: text from here on follows it
    std::string Prefix;
    std::string Suffix;
    std::string PositiveStyle; // the style a "value()>=0" map applies
    bool Scientific = false;
    bool Fraction = false;
    bool HasDate = false;
    bool HasTime = false;

    TNumberFormat Format() const
    {
        TNumberFormat format;
        // decimal-places may hold up to 1000 after reading; only here is it brought into the 0 to
        // kMaxDecimals range.
        const int decimals = std::clamp(Decimals, 0, TNumberFormat::kMaxDecimals);
        if (Kind == "date-style") {
            // The kind of style decides between date and time; the other part only widens it to
            // DateTime.
            format.Kind = HasTime ? TNumberFormat::DateTime : TNumberFormat::Date;
            return format;
        } else if (Kind == "time-style") {
            format.Kind = HasDate ? TNumberFormat::DateTime : TNumberFormat::Time;
            return format;
        } else if (Kind == "text-style") {
            format.Kind = TNumberFormat::Text;
            return format;
        } else if (Kind == "percentage-style") {
            format = {TNumberFormat::Percent, decimals, Grouping};
        } else if (Kind == "number-style" || Kind == "currency-style") {
            if (Scientific)
                format = {TNumberFormat::Scientific, decimals, false};
            else if (Fraction)
                return format;
            else if (Decimals >= 0)
                format = {TNumberFormat::Fixed, decimals, Grouping};
        } else {
            return format;
        }
        if (format.Kind == TNumberFormat::Fixed || format.Kind == TNumberFormat::Percent) {
            format.IntegerDigits = std::clamp(IntegerDigits, 0, TNumberFormat::kMaxDecimals);
            if (MinDecimals >= 0)
                format.OptionalDecimals = std::max(0, decimals - std::min(MinDecimals, decimals));
        }
        format.Prefix = QString::fromUtf8(Prefix.data(), static_cast<qsizetype>(Prefix.size())).left(TNumberFormat::kMaxTextLength);
        format.Suffix = QString::fromUtf8(Suffix.data(), static_cast<qsizetype>(Suffix.size())).left(TNumberFormat::kMaxTextLength);
        // A percentage style writes its sign as text; the format adds it.
        if (format.Kind == TNumberFormat::Percent) {
            // Only the first '%' is removed, from the suffix if it has one, else from the prefix.
            if (const qsizetype sign = format.Suffix.indexOf(u'%'); sign >= 0)
                format.Suffix.remove(sign, 1);
            else if (const qsizetype before = format.Prefix.indexOf(u'%'); before >= 0)
                format.Prefix.remove(before, 1);
        }
        return format;
    }

    // Text of the style ("шт", a currency's symbol) before or after the number.
    void AddText(std::string_view text)
    {
        // Text before the number element becomes the prefix; text after it becomes the suffix.
        std::string& to = Placed ? Suffix : Prefix;
        // Four bytes per character covers any UTF-8 character, so the 32-character cut made in
        // Format has enough bytes to work with.
        const size_t room = static_cast<size_t>(TNumberFormat::kMaxTextLength) * 4;
        if (to.size() < room)
            to.append(text.substr(0, room - to.size()));
    }
};

// A cell style's data style name and parent style name, followed by StyleFormat.
struct TCellStyle
{
    std::string DataStyle;
    std::string Parent;
};

// The styles (data styles and cell styles) of styles.xml and content.xml,
// and the tables of content.xml.
class TOdsReader : public TXmlStream::THandler
{
public:
    TOdsReader(TWorkbook::TData& data, TReadLimits& limits)
        : FData(data)
        , FLimits(limits)
    {
    }

    void SetStream(TXmlStream* stream) { FStream = stream; }

    void Start(std::string_view ns, std::string_view name, const TXmlStream::TAttributes& attributes) override
    {
        // FSkip is the depth inside an ignored subtree: every start inside raises it and every end
        // lowers it, so the whole subtree is dropped.
        if (FSkip > 0) {
            ++FSkip;
            return;
        }
        if (FInCell) {
            StartInCell(ns, name, attributes);
            return;
        }
        if (ns == kNumber) {
            StartDataStyle(name, attributes);
        } else if (ns == kStyle && name == "map" && FStyleDepth > 0) {
            const std::string_view condition = attributes.Value("condition");
            // Only a map for non-negative or positive values is recorded; it names the style that
            // applies to the positive numbers.
            if (condition == "value()>=0" || condition == "value()>0")
                FStyle.PositiveStyle = attributes.Value("apply-style-name");
        } else if (ns == kStyle && (name == "style" || name == "default-style")) {
            if (attributes.Value("family") == "table-cell") {
                // A later style with the same name replaces the earlier entry.
                FCellStyles[std::string(attributes.Value("name"))] = {std::string(attributes.Value("data-style-name")),
                                                                      std::string(attributes.Value("parent-style-name"))};
            }
        } else if (ns == kOffice && name == "spreadsheet") {
            FInSpreadsheet = true;
        } else if (ns == kTable && FInSpreadsheet) {
            StartInTable(name, attributes);
        }
    }

    void End(std::string_view ns, std::string_view name) override
    {
        if (FSkip > 0) {
            --FSkip;
            return;
        }
        if (FInCell) {
            // The cell ends only at its own end tag at depth 0. Skipped subtrees never raised
            // FCellDepth, so the count stays balanced.
            if (ns == kTable && (name == "table-cell" || name == "covered-table-cell") && FCellDepth == 0) {
                FInCell = false;
                EndCell();
            } else {
                --FCellDepth;
                if (ns == kText && (name == "p" || name == "h"))
                    FInParagraph = false;
            }
            return;
        }
        if (ns == kNumber && FStyleDepth > 0) {
            if (ns == kNumber && (name == "text" || name == "currency-symbol"))
                FStyleText = false;
            if (--FStyleDepth == 0) {
                // A style of negative numbers whose others take a style of
                // their own: the sign comes with the number, the rest is the
                // positive numbers' style.
                const auto positive = FStyle.PositiveStyle.empty() ? FDataStyles.end() : FDataStyles.find(FStyle.PositiveStyle);
                // The positive style must already have closed to be found; otherwise this style's
                // own format is used.
                FDataStyles[FStyle.Name] = positive != FDataStyles.end() ? positive->second : FStyle.Format();
            }
        } else if (ns == kOffice && name == "spreadsheet") {
            FInSpreadsheet = false;
        } else if (ns == kTable && FInSpreadsheet) {
            if (name == "table") {
                // Only the outermost table's end finishes the sheet.
                if (--FTables == 0 && FBuilder) {
                    FBuilder->Finish();
                    FBuilder.reset();
                }
            } else if (name == "table-row" && FTables == 1 && FBuilder) {
                // One row element stands for FRowRepeat rows, so the row index advances by that
                // many; the guard stops growth near max/4 so it cannot overflow.
                Check(FBuilder->EndRow(FRowRepeat));
                FRow = FRow > std::numeric_limits<qint64>::max() / 4 ? FRow : FRow + FRowRepeat;
            }
        }
    }

    void Text(std::string_view text) override
    {
        // Style text is captured before cell text. Cell text counts only inside a paragraph of a
        // cell and outside skipped subtrees.
        if (FStyleText) {
            FStyle.AddText(text);
            return;
        }
        if (FSkip == 0 && FInCell && FInParagraph)
            FText.append(text);
    }

private:
    void Check(bool fine)
    {
        // Without a stream nothing stops; ReadOds sets the stream only while a part is being
        // parsed.
        if (!fine && FStream)
            FStream->Stop(FLimits.Error());
    }

    void StartDataStyle(std::string_view name, const TXmlStream::TAttributes& attributes)
    {
        // Inside a data style each nested element raises the depth, and End lowers it until the
        // style closes.
        if (FStyleDepth > 0) {
            ++FStyleDepth;
            if (name == "text" || name == "currency-symbol") {
                FStyleText = true;
            } else if (name == "number") {
                FStyle.Placed = true;
                if (const std::string_view decimals = attributes.Value("decimal-places"); decimals.data())
                    FStyle.Decimals = static_cast<int>(std::min<qint64>(Count(decimals, 0), 1000));
                if (const std::string_view least = attributes.Value("min-decimal-places"); least.data())
                    FStyle.MinDecimals = static_cast<int>(std::min<qint64>(Count(least, 0), 1000));
                if (const std::string_view digits = attributes.Value("min-integer-digits"); digits.data())
                    FStyle.IntegerDigits = static_cast<int>(std::min<qint64>(Count(digits, 0), 1000));
                // Grouping is on only for the exact value "true".
                FStyle.Grouping = attributes.Value("grouping") == "true";
            } else if (name == "scientific-number") {
                FStyle.Placed = true;
                FStyle.Scientific = true;
                // A missing decimal-places gives 0 here.
                FStyle.Decimals = static_cast<int>(std::min<qint64>(Count(attributes.Value("decimal-places"), 0), 1000));
            } else if (name == "fraction") {
                FStyle.Placed = true;
                FStyle.Fraction = true;
            } else if (name == "hours" || name == "minutes" || name == "seconds" || name == "am-pm") {
                FStyle.HasTime = true;
            } else if (name == "day" || name == "month" || name == "year" || name == "day-of-week" || name == "era") {
                FStyle.HasDate = true;
            }
            return;
        }
        // Boolean styles are tracked too, so a cell style naming one finds a General format.
        static constexpr std::string_view kStyles[] = {"number-style", "currency-style", "percentage-style", "date-style",
                                                       "time-style",   "boolean-style",  "text-style"};
        for (std::string_view kind : kStyles) {
            if (name == kind) {
                FStyle = {};
                FStyle.Name = attributes.Value("name");
                FStyle.Kind = kind;
                FStyleDepth = 1;
                return;
            }
        }
    }

    void StartInTable(std::string_view name, const TXmlStream::TAttributes& attributes)
    {
        if (name == "table") {
            // Only a top-level table starts a sheet and resets the column ranges; the builder
            // writes into the sheet just added.
            if (++FTables == 1) {
                const std::string_view tableName = attributes.Value("name");
                FData.Sheets.push_back({QString::fromUtf8(tableName.data(), static_cast<qsizetype>(tableName.size())), {}, {}});
                FBuilder = std::make_unique<TSheetBuilder>(FData, FData.Sheets.back(), FLimits);
                FRow = 0;
                FColumnStarts.clear();
                FColumnFormats.clear();
                FColumnsDefined = 0;
            }
        } else if (FTables != 1 || !FBuilder) {
            // A table inside a cell is not a sheet.
        } else if (name == "table-column") {
            // Each column element adds one range start and its default format; e.g. a first column
            // repeated 3 times then one more give starts [0, 3].
            const qint64 repeat = Count(attributes.Value("number-columns-repeated"));
            const std::string_view style = attributes.Value("default-cell-style-name");
            FColumnStarts.push_back(FColumnsDefined);
            FColumnFormats.push_back(style.data() ? StyleFormat(std::string(style)) : 0);
            FColumnsDefined = std::min(FColumnsDefined + repeat, std::numeric_limits<qint64>::max() / 4);
        } else if (name == "table-row") {
            // The row is announced at its first index; its repeat is applied when the row ends.
            FRowRepeat = Count(attributes.Value("number-rows-repeated"));
            FColumn = 0;
            Check(FBuilder->StartRow(FRow));
        } else if (name == "table-cell" || name == "covered-table-cell") {
            FInCell = true;
            FCellDepth = 0;
            // Covered cells take up columns but add nothing, so the positions of later cells stay
            // right.
            FCovered = name == "covered-table-cell";
            FCellRepeat = Count(attributes.Value("number-columns-repeated"));
            FType = attributes.Value(kOffice, "value-type");
            // The calcext error type overrides the office type, so EndCell treats the cell as
            // text.
            if (attributes.Value("urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0", "value-type") == "error")
                FType = "error";
            auto value = [&attributes](std::string_view attribute) { return std::string(attributes.Value(kOffice, attribute)); };
            FValue = FType == "date" ? value("date-value") : FType == "time" ? value("time-value")
                   : FType == "boolean" ? value("boolean-value") : FType == "string" ? value("string-value") : value("value");
            // Records whether the string-value attribute is present, since an explicit empty value
            // differs from none.
            FHasStringValue = FType == "string" && attributes.Value(kOffice, "string-value").data();
            const std::string_view style = attributes.Value(kTable, "style-name");
            // -1 means the cell has no style of its own, so each column's default format applies.
            FCellStyle = style.data() ? static_cast<qint64>(StyleFormat(std::string(style))) : -1;
            FText.clear();
            FParagraphs = 0;
            FInParagraph = false;
        }
    }

    void StartInCell(std::string_view ns, std::string_view name, const TXmlStream::TAttributes& attributes)
    {
        // Comments, drawings, notes and tables inside a cell are not what
        // the cell shows.
        if ((ns == kOffice && name.starts_with("annotation")) || ns == kDraw || (ns == kText && name == "note") || ns == kTable) {
            FSkip = 1;
            return;
        }
        ++FCellDepth;
        // Covered cells still track depth but gather no text.
        if (ns != kText || FCovered)
            return;
        if (name == "p" || name == "h") {
            // Paragraphs are joined with newlines, so two paragraphs "a" and "b" give "a\nb".
            if (FParagraphs++ > 0)
                FText += '\n';
            FInParagraph = true;
        } else if (!FInParagraph) {
            return;
        } else if (name == "s") {
            // E.g. c="5" adds five spaces; the count is capped at kMaxSpaces and charged to the
            // read limits first.
            const qint64 spaces = std::min(Count(attributes.Value("c")), kMaxSpaces);
            if (FLimits.Charge(spaces))
                FText.append(static_cast<size_t>(spaces), ' ');
            else
                Check(false);
        } else if (name == "tab") {
            FText += '\t';
        } else if (name == "line-break") {
            FText += '\n';
        }
    }

    void EndCell()
    {
        const qint64 first = FColumn;
        // The column advances before anything else, so covered and empty cells still move later
        // cells along.
        FColumn = std::min(FColumn + FCellRepeat, std::numeric_limits<qint64>::max() / 4);
        if (FCovered || !FBuilder)
            return; // a merged range shows its value in its first cell only
        TWorkbookCell cell;
        bool filled = true;
        if (FType == "float" || FType == "percentage" || FType == "currency") {
            cell.Kind = TWorkbookCell::Number;
            filled = ParseXmlNumber(FValue, cell.Value);
        } else if (FType == "date") {
            cell.Kind = TWorkbookCell::DateTime;
            filled = ParseIsoDateTime(FValue, cell.Value);
        } else if (FType == "time") {
            cell.Kind = TWorkbookCell::Time;
            filled = ParseDuration(FValue, cell.Value);
        } else if (FType == "boolean") {
            cell.Kind = TWorkbookCell::Bool;
            cell.Value = FValue == "true" || FValue == "1" ? 1 : 0;
            filled = !FValue.empty();
        } else {
            filled = false;
        }
        if (!filled) {
            // A text, or a value the file does not give as one: what the
            // cell shows.
            const std::string& text = FParagraphs > 0 || !FHasStringValue ? FText : FValue;
            // An empty cell adds nothing.
            if (text.empty())
                return;
            cell.Kind = TWorkbookCell::String;
            cell.Text = FData.Strings.Add(text);
            // Text is charged at three times its byte length.
            if (!FLimits.Charge(static_cast<qint64>(text.size()) * 3))
                return Check(false);
        }
        // Instead of looping over a repeat that reaches past kMaxColumns, one Add is made at its
        // last column.
        if (first + FCellRepeat > TReadLimits::kMaxColumns)
            return Check(FBuilder->Add(first + FCellRepeat - 1, cell)); // names the far column
        for (qint64 column = first; column < first + FCellRepeat; ++column) {
            // The cell's own style wins over the column's default format.
            cell.Format = FCellStyle >= 0 ? static_cast<quint32>(FCellStyle) : ColumnFormat(column);
            if (!FBuilder->Add(column, cell))
                return Check(false);
        }
    }

    quint32 ColumnFormat(qint64 column) const
    {
        // upper_bound finds the first range starting after the column, so the range before it
        // holds the column; e.g. starts [0, 3] and column 4 take the second format. Columns past
        // the last defined one use the last range's format.
        const auto after = std::upper_bound(FColumnStarts.begin(), FColumnStarts.end(), column);
        if (after == FColumnStarts.begin())
            return 0;
        return FColumnFormats[static_cast<size_t>(after - FColumnStarts.begin() - 1)];
    }

    // The format of a cell style: its data style, or its parent's.
    quint32 StyleFormat(const std::string& name)
    {
        // Results are cached by style name, including 0 for styles without a format.
        const auto known = FStyleFormats.find(name);
        if (known != FStyleFormats.end())
            return known->second;
        quint32 index = 0;
        std::string at = name;
        // Walks up to 32 parents; the first style that names a data style decides, and a data
        // style not known gives 0.
        for (int depth = 0; depth < 32; ++depth) {
            const auto style = FCellStyles.find(at);
            if (style == FCellStyles.end())
                break;
            if (!style->second.DataStyle.empty()) {
                const auto dataStyle = FDataStyles.find(style->second.DataStyle);
                if (dataStyle != FDataStyles.end())
                    index = FData.FormatIndex(dataStyle->second);
                break;
            }
            at = style->second.Parent;
        }
        FStyleFormats.emplace(name, index);
        return index;
    }

    TWorkbook::TData& FData;
    TReadLimits& FLimits;
    TXmlStream* FStream = nullptr;
    // Formats by data style name, filled as each data style closes.
    std::unordered_map<std::string, TNumberFormat> FDataStyles;
    std::unordered_map<std::string, TCellStyle> FCellStyles;
    std::unordered_map<std::string, quint32> FStyleFormats;
    TDataStyle FStyle;
    int FStyleDepth = 0;
    bool FStyleText = false;

    bool FInSpreadsheet = false;
    int FTables = 0;
    std::unique_ptr<TSheetBuilder> FBuilder;
    std::vector<qint64> FColumnStarts; // the columns' default formats, by ranges
    std::vector<quint32> FColumnFormats;
    qint64 FColumnsDefined = 0;
    qint64 FRow = 0;
    qint64 FRowRepeat = 1;
    qint64 FColumn = 0;

    bool FInCell = false;
    bool FCovered = false;
    int FCellDepth = 0;
    int FSkip = 0;
    qint64 FCellRepeat = 1;
    std::string FType;
    std::string FValue;
    bool FHasStringValue = false;
    qint64 FCellStyle = -1;
    std::string FText;
    int FParagraphs = 0;
    bool FInParagraph = false;
};

} // namespace

bool ReadOds(const TZipPackage& package, TWorkbook::TData& data, TReadLimits& limits, TPackageProgress& progress,
             QString* error)
{
    // Find gives a negative index for a missing part, which the loop skips.
    const qint64 content = package.Find("content.xml");
    const qint64 styles = package.Find("styles.xml");
    progress.Total = package.Size(content) + package.Size(styles);
    TOdsReader reader(data, limits);
    // styles.xml goes first so its data and cell styles are known when content.xml's cells look
    // them up.
    for (const qint64 part : {styles, content}) {
        if (part < 0)
            continue;
        // Each part gets its own stream, while the same reader keeps the styles and sheets across
        // both parts.
        TXmlStream stream(reader);
        reader.SetStream(&stream);
        QString why;
        const bool parsed = package.Parse(part, stream, progress, &why);
        // The pointer is cleared so that Check never reaches a stream that no longer exists.
        reader.SetStream(nullptr);
        if (!parsed) {
            if (error)
                *error = why;
            return false;
        }
    }
    return true;
}
