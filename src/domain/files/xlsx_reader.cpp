/*
 * Reads an XLSX zip package into workbook data through streaming XML handlers. ReadXlsx follows
 * relationships from the package root to the workbook part, and from there to the worksheets,
 * styles and shared strings. It parses styles first, to map every cell style to a workbook format,
 * then shared strings, so their pool indices match the file's string numbers, and each worksheet
 * last through TSheetReader, which feeds a TSheetBuilder. Handlers able to pass the memory limit
 * reach their own stream through a pointer variable, set only while ParseStoppable runs, and stop
 * parsing with the limit's reason. Only styles, strings and sheets count towards progress.
 */
#include "xlsx_reader.h"

#include "localization.h"
#include "xml_stream.h"
#include "zip_package.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct TRelationship
{
    std::string Id;
    std::string Type; // the last segment of its type URI ("worksheet")
    std::string Target; // the part it names, resolved
};

// A whole number as XML writes it; the fallback for anything else.
qint64 ParseIndex(std::string_view text, qint64 fallback)
{
    // An absent attribute arrives as a view with no data and gives the fallback; an empty text
    // fails from_chars and gives it too.
    if (!text.data())
        return fallback;
    qint64 value = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a whole number, an optional minus included: "12a" and "1.5" give the
    // fallback.
    return code == std::errc() && end == text.data() + text.size() ? value : fallback;
}

std::string_view LastSegment(std::string_view uri)
{
    // A type ending ".../worksheet" gives "worksheet"; a text with no slash is returned whole.
    const size_t slash = uri.rfind('/');
    return slash == std::string_view::npos ? uri : uri.substr(slash + 1);
}

// A part's relationships (its .rels part).
class TRelationshipsReader : public TXmlStream::THandler
{
public:
    explicit TRelationshipsReader(std::string sourcePart)
        : FSource(std::move(sourcePart))
    {
    }
    void Start(std::string_view, std::string_view name, const TXmlStream::TAttributes& attributes) override
    {
        if (name != "Relationship")
            return;
        const std::string_view id = attributes.Value("Id");
        const std::string_view type = attributes.Value("Type");
        const std::string_view target = attributes.Value("Target");
        // Entries lacking Id, Type or Target are skipped, as are external targets, which name no
        // part inside the package.
        if (!id.data() || !type.data() || !target.data() || attributes.Value("TargetMode") == "External")
            return;
        Relationships.push_back({std::string(id), std::string(LastSegment(type)), TZipPackage::ResolveTarget(FSource, target)});
    }
    void End(std::string_view, std::string_view) override {}

    std::vector<TRelationship> Relationships;

    // The first relationship of the type wins; nullptr when there is none.
    const TRelationship* OfType(std::string_view type) const
    {
        for (const TRelationship& relationship : Relationships) {
            if (relationship.Type == type)
                return &relationship;
        }
        return nullptr;
    }

private:
    std::string FSource;
};

// The workbook part: its sheets in order, and the date system.
class TWorkbookPartReader : public TXmlStream::THandler
{
public:
    struct TSheetEntry
    {
        QString Name;
        std::string RelationshipId;
    };
    void Start(std::string_view, std::string_view name, const TXmlStream::TAttributes& attributes) override
    {
        if (name == "sheet") {
            const std::string_view sheetName = attributes.Value("name");
            const std::string_view id = attributes.Value("id"); // r:id, whatever its prefix
            // A sheet without an id keeps an empty one, finds no relationship later, and is
            // skipped.
            Sheets.push_back({QString::fromUtf8(sheetName.data(), static_cast<qsizetype>(sheetName.size())), std::string(id)});
        } else if (name == "workbookPr") {
            const std::string_view date1904 = attributes.Value("date1904");
            // Only "1" or "true" selects the 1904 date system; anything else keeps 1900.
            Date1904 = date1904 == "1" || date1904 == "true";
        }
    }
    void End(std::string_view, std::string_view) override {}

    std::vector<TSheetEntry> Sheets;
    bool Date1904 = false;
};

// The number formats of the cell formats (the styles part's cellXfs).
class TStylesReader : public TXmlStream::THandler
{
public:
    explicit TStylesReader(TWorkbook::TData& data)
        : FData(data)
    {
    }
    void Start(std::string_view, std::string_view name, const TXmlStream::TAttributes& attributes) override
    {
        // The depth counts nesting from the root at 1. numFmts and cellXfs therefore match only as
        // children of the root, and xf only directly inside cellXfs, so other xf lists are
        // ignored.
        ++FDepth;
        if (name == "numFmts" && FDepth == 2) {
            FInNumFmts = true;
        } else if (name == "cellXfs" && FDepth == 2) {
            FInCellXfs = true;
        } else if (name == "numFmt" && FInNumFmts) {
            const std::string_view id = attributes.Value("numFmtId");
            const std::string_view code = attributes.Value("formatCode");
            if (id.data() && code.data())
                FCodes[ParseIndex(id, -1)] = QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
        } else if (name == "xf" && FInCellXfs && FDepth == 3) {
            // The position in CellFormats is the style index a cell's s attribute gives; an xf
            // without numFmtId uses id 0.
            CellFormats.push_back(FormatOfId(ParseIndex(attributes.Value("numFmtId"), 0)));
        }
    }
    void End(std::string_view, std::string_view name) override
    {
        if (FDepth == 2 && name == "numFmts")
            FInNumFmts = false;
        else if (FDepth == 2 && name == "cellXfs")
            FInCellXfs = false;
        // The depth is lowered only after the name checks, so End compares at the same depth Start
        // saw.
        --FDepth;
    }

    // The workbook's format of each cell format (xf).
    std::vector<quint32> CellFormats;

private:
    // Resolves an id once and caches the workbook format index, so many xfs sharing an id cost one
    // lookup. A custom code is found only if its numFmt came earlier in the part; otherwise the
    // id, clamped to [-1, 100000], picks a built-in format.
    quint32 FormatOfId(long long id)
    {
        const auto known = FOfId.find(id);
        if (known != FOfId.end())
            return known->second;
        const auto code = FCodes.find(id);
        const TNumberFormat format = code != FCodes.end() ? NumberFormatOf(-1, code->second)
                                                          : NumberFormatOf(static_cast<int>(std::clamp(id, -1LL, 100000LL)), QString());
        const quint32 index = FData.FormatIndex(format);
        FOfId.emplace(id, index);
        return index;
    }

    TWorkbook::TData& FData;
    std::unordered_map<long long, QString> FCodes;
    std::unordered_map<long long, quint32> FOfId;
    int FDepth = 0;
    bool FInNumFmts = false;
    bool FInCellXfs = false;
};

// Characters XML cannot carry are written "_xHHHH_" (a line's carriage
// return as "_x000D_"; "_x005F_" is the underscore itself).
void DecodeEscapes(std::string& text)
{
    // A text without "_x" needs no copy.
    if (text.find("_x") == std::string::npos)
        return;
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape is seven characters, "_x" plus four hex digits plus "_", so i + 6 must still
        // lie inside the text.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            int code = 0;
            const auto [end, error] = std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
            // from_chars accepts a leading minus for int, so signs are refused explicitly and all
            // four characters must be hex digits.
            const bool hex = error == std::errc() && end == text.data() + i + 6 && text[i + 2] != '-' && text[i + 2] != '+';
            // Surrogate halves (D800 to DFFF) are no characters alone, and such escapes are left
            // as written.
            if (hex && (code < 0xD800 || code > 0xDFFF)) {
                char utf8[4];
                int length = 0;
                // Four hex digits reach at most FFFF, so one to three UTF-8 bytes suffice:
                // "_x000D_" becomes byte 0D, and "_x00E9_" becomes C3 A9.
                if (code < 0x80) {
                    utf8[length++] = static_cast<char>(code);
                } else if (code < 0x800) {
                    utf8[length++] = static_cast<char>(0xC0 | (code >> 6));
                    utf8[length++] = static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    utf8[length++] = static_cast<char>(0xE0 | (code >> 12));
                    utf8[length++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    utf8[length++] = static_cast<char>(0x80 | (code & 0x3F));
                }
                decoded.append(utf8, static_cast<size_t>(length));
                // Skips the remaining six characters of the escape; the loop's increment passes
                // the last.
                i += 6;
                continue;
            }
        }
        decoded += text[i];
    }
    text = std::move(decoded);
}

// Texts of a string item (<si>, <is>): its <t> and its runs' <t>, not the
// phonetic reading (<rPh>).
class TRichText
{
public:
    void Start(std::string_view name)
    {
        // A counter rather than a flag, so text stays suppressed until every nested phonetic run
        // has closed.
        if (name == "rPh")
            ++FPhonetic;
        else if (name == "t" && FPhonetic == 0)
            FInText = true;
    }
    void End(std::string_view name)
    {
        if (name == "rPh")
            --FPhonetic;
        else if (name == "t")
            FInText = false;
    }
    void Text(std::string_view text)
    {
        // A parser may deliver one <t> in several pieces; they are appended.
        if (FInText)
            FText.append(text);
    }
    std::string Take()
    {
        // Decodes escapes, hands the text over and leaves the item empty for the next string.
        DecodeEscapes(FText);
        std::string text = std::move(FText);
        FText.clear();
        return text;
    }

private:
    std::string FText;
    int FPhonetic = 0;
    bool FInText = false;
};

class TSharedStringsReader : public TXmlStream::THandler
{
public:
    TSharedStringsReader(TWorkbook::TData& data, TReadLimits& limits, TXmlStream*& stream)
        : FData(data)
        , FLimits(limits)
        , FStream(stream)
    {
    }
    void Start(std::string_view, std::string_view name, const TXmlStream::TAttributes&) override
    {
        // Each <si> is one shared string; elements inside it go to TRichText.
        if (name == "si")
            FInItem = true;
        else if (FInItem)
            FItem.Start(name);
    }
    void End(std::string_view, std::string_view name) override
    {
        if (name == "si") {
            FInItem = false;
            const std::string text = FItem.Take();
            // Append, not Add: each <si> takes the next index even when its text repeats or is
            // empty, so pool index n is the file's string n.
            FData.Strings.Append(text);
            // Charged at three times the text's length plus 16 bytes. When this passes the limit,
            // the stream (set while ParseStoppable runs) stops with the limit's reason.
            if (!FLimits.Charge(static_cast<qint64>(text.size()) * 3 + 16) && FStream)
                FStream->Stop(FLimits.Error());
        } else if (FInItem) {
            FItem.End(name);
        }
    }
    void Text(std::string_view text) override
    {
        if (FInItem)
            FItem.Text(text);
    }

private:
    TWorkbook::TData& FData;
    TReadLimits& FLimits;
    TXmlStream*& FStream;
    TRichText FItem;
    bool FInItem = false;
};

// "B12" -> column 1 (zero-based); -1 when there are no letters. Far
// columns saturate so that the limit names them.
qint64 ColumnOfReference(std::string_view reference)
{
    // '$' of an absolute reference is skipped, lower case is accepted, and reading stops at the
    // first non-letter. "AB3" gives 1 × 26 + 2 = 28, so column 27, and "3" gives -1.
    qint64 column = 0;
    size_t i = 0;
    for (; i < reference.size(); ++i) {
        char ch = reference[i];
        if (ch == '$')
            continue;
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z')
            break;
        // Capping at 2^40 keeps a long run of letters inside qint64 and still beyond the column
        // limit, so Add reports it.
        column = std::min<qint64>(column * 26 + (ch - 'A' + 1), 1LL << 40);
    }
    return column - 1;
}


class TSheetReader : public TXmlStream::THandler
{
public:
    TSheetReader(TWorkbook::TData& data, TWorkbookSheet& sheet, TReadLimits& limits, const std::vector<quint32>& cellFormats,
                 quint32 sharedStrings, TXmlStream*& stream)
        : FData(data)
        , FBuilder(data, sheet, limits)
        , FLimits(limits)
        , FCellFormats(cellFormats)
        , FSharedStrings(sharedStrings)
        , FStream(stream)
    {
    }

    void Start(std::string_view, std::string_view name, const TXmlStream::TAttributes& attributes) override
    {
        // Everything before <sheetData> is ignored; its start sets FInData.
        if (!FInData) {
            FInData = name == "sheetData";
            return;
        }
        if (name == "row") {
            // r counts from 1; a row without one follows the last.
            FRow = ParseIndex(attributes.Value("r"), FRow + 2) - 1;
            // Resets the column, so a first cell without a reference lands in column 0.
            FColumn = -1;
            Check(FBuilder.StartRow(FRow));
        } else if (name == "c") {
            const std::string_view reference = attributes.Value("r");
            const qint64 column = ColumnOfReference(reference);
            // A cell whose reference has no letters takes the column after the previous cell.
            FColumn = column >= 0 ? column : FColumn + 1;
            const std::string_view type = attributes.Value("t");
            // A missing t means a number.
            FType = type.data() ? type : "n";
            const qint64 style = ParseIndex(attributes.Value("s"), 0);
            // A missing or out-of-range style gives format 0, General, and so does every style
            // when no styles part was read.
            FFormat = style >= 0 && static_cast<size_t>(style) < FCellFormats.size() ? FCellFormats[static_cast<size_t>(style)] : 0;
            FValue.clear();
            FInCell = true;
        } else if (FInCell) {
            if (name == "v")
                FInValue = true;
            else if (name == "is")
                FInInline = true;
            else if (FInInline)
                FInlineText.Start(name);
        }
    }

    void End(std::string_view, std::string_view name) override
    {
        if (!FInData)
            return;
        if (name == "sheetData") {
            FInData = false;
        } else if (name == "row") {
            // XLSX rows carry no repeat, so each closes with the default of one.
            Check(FBuilder.EndRow());
        } else if (name == "c") {
            FInCell = false;
            // The cell is added on close, once its value text is complete.
            AddCell();
        } else if (name == "v") {
            FInValue = false;
        } else if (name == "is") {
            FInInline = false;
            // An inline string's text becomes the cell's value, with escapes already decoded by
            // Take.
            FValue = FInlineText.Take();
        } else if (FInInline) {
            FInlineText.End(name);
        }
    }

    void Text(std::string_view text) override
    {
        // Value text may arrive in several pieces; they are appended.
        if (FInValue)
            FValue.append(text);
        else if (FInInline)
            FInlineText.Text(text);
    }

    // Must run after the sheet's parse, so rows and cells that came out of order are sorted and
    // merged.
    void Finish() { FBuilder.Finish(); }

private:
    void Check(bool fine)
    {
        // Outside ParseStoppable there is no stream to stop; the failure then stays recorded in
        // the limits only.
        if (!fine && FStream)
            FStream->Stop(FLimits.Error());
    }

    void AddText(std::string_view text)
    {
        // An empty text makes no cell.
        if (text.empty())
            return;
        TWorkbookCell cell;
        cell.Kind = TWorkbookCell::String;
        cell.Format = FFormat;
        // Add stores a repeated text once, so equal formula results share one pooled copy.
        cell.Text = FData.Strings.Add(text);
        Check(FBuilder.Add(FColumn, cell));
    }

    void AddCell()
    {
        TWorkbookCell cell;
        cell.Format = FFormat;
        if (FType == "s") {
            const qint64 index = ParseIndex(FValue, -1);
            // The index must lie below the count of shared strings, so texts pooled by earlier
            // sheets cannot be reached. An empty shared string makes no cell.
            if (index < 0 || index >= FSharedStrings || FData.Strings.At(static_cast<quint32>(index)).empty())
                return;
            cell.Kind = TWorkbookCell::String;
            cell.Text = static_cast<quint32>(index);
            Check(FBuilder.Add(FColumn, cell));
        } else if (FType == "str" || FType == "inlineStr" || FType == "e") {
            DecodeEscapes(FValue);
            AddText(FValue);
        } else if (FType == "b") {
            cell.Kind = TWorkbookCell::Bool;
            // "1" or "true" is true and anything else false; an empty value adds no cell.
            cell.Value = FValue == "1" || FValue == "true" ? 1 : 0;
            if (!FValue.empty())
                Check(FBuilder.Add(FColumn, cell));
        } else if (FType == "d") {
            if (!ParseIsoDateTime(FValue, cell.Value))
                return AddText(FValue);
            cell.Kind = TWorkbookCell::DateTime;
            Check(FBuilder.Add(FColumn, cell));
        } else if (ParseXmlNumber(FValue, cell.Value)) {
            cell.Kind = TWorkbookCell::Number;
            Check(FBuilder.Add(FColumn, cell));
        } else {
            AddText(FValue);
        }
    }

    TWorkbook::TData& FData;
    TSheetBuilder FBuilder;
    TReadLimits& FLimits;
    const std::vector<quint32>& FCellFormats;
    qint64 FSharedStrings;
    TXmlStream*& FStream;
    TRichText FInlineText;
    std::string FType;
    std::string FValue;
    qint64 FRow = -1;
    qint64 FColumn = -1;
    quint32 FFormat = 0;
    bool FInData = false;
    bool FInCell = false;
    bool FInValue = false;
    bool FInInline = false;
};

bool ParsePart(const TZipPackage& package, std::string_view part, TXmlStream::THandler& handler, TPackageProgress& progress,
               QString* error)
{
    TXmlStream stream(handler);
    QString why;
    if (package.Parse(package.Find(part), stream, progress, &why))
        return true;
    if (error)
        *error = why.isEmpty() ? why : QStringLiteral("%1: %2").arg(QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size())), why);
    return false;
}

// A handler that stops its own stream needs to know it.
template <typename THandlerType>
bool ParseStoppable(const TZipPackage& package, std::string_view part, THandlerType& handler, TXmlStream*& stream,
                    TPackageProgress& progress, QString* error)
{
    TXmlStream own(handler);
    // The stream pointer is set only for the parse and cleared afterwards, since own ends when the
    // function returns.
    stream = &own;
    QString why;
    const bool parsed = package.Parse(package.Find(part), own, progress, &why);
    stream = nullptr;
    if (!parsed && error)
        *error = why;
    return parsed;
}

} // namespace

bool ReadXlsx(const TZipPackage& package, TWorkbook::TData& data, TReadLimits& limits, TPackageProgress& progress,
              QString* error)
{
    // The small parts that say where everything is; they count for no
    // progress.
    TPackageProgress none;
    // Root relationships resolve from an empty source part. Without _rels/.rels the workbook is
    // looked for at xl/workbook.xml.
    TRelationshipsReader rootRelationships{std::string()};
    if (package.Has("_rels/.rels") && !ParsePart(package, "_rels/.rels", rootRelationships, none, error))
        return false;
    const TRelationship* document = rootRelationships.OfType("officeDocument");
    const std::string workbookPart = document ? document->Target : std::string("xl/workbook.xml");
    if (!package.Has(workbookPart)) {
        if (error)
            *error = _("это не файл электронной таблицы");
        return false;
    }
    // The workbook's relationships resolve their targets against the workbook part's own path.
    TRelationshipsReader relationships(workbookPart);
    const std::string relationshipsPart = TZipPackage::RelationshipsPart(workbookPart);
    if (package.Has(relationshipsPart) && !ParsePart(package, relationshipsPart, relationships, none, error))
        return false;
    TWorkbookPartReader workbook;
    if (!ParsePart(package, workbookPart, workbook, none, error))
        return false;
    if (workbook.Date1904)
        data.Origin = QDate(1904, 1, 1);

    std::unordered_map<std::string, const TRelationship*> byId;
    // The pointers lead into relationships.Relationships, which no longer changes after its parse.
    for (const TRelationship& relationship : relationships.Relationships)
        byId.emplace(relationship.Id, &relationship);
    struct TSheetPart
    {
        QString Name;
        std::string Part;
    };
    std::vector<TSheetPart> sheets;
    for (const auto& sheet : workbook.Sheets) {
        const auto found = byId.find(sheet.RelationshipId);
        // Chart and dialog sheets hold no cells.
        if (found == byId.end() || found->second->Type != "worksheet")
            continue;
        // A worksheet whose part is absent fails the whole read rather than dropping the sheet.
        if (!package.Has(found->second->Target)) {
            if (error)
                *error = QStringLiteral("%1: missing part").arg(QString::fromStdString(found->second->Target));
            return false;
        }
        sheets.push_back({sheet.Name, found->second->Target});
    }
    const TRelationship* styles = relationships.OfType("styles");
    const TRelationship* strings = relationships.OfType("sharedStrings");
    const std::string stylesPart = styles ? styles->Target : std::string();
    const std::string stringsPart = strings ? strings->Target : std::string();

    // Progress totals the bytes of the styles, shared strings and sheet parts, the only parts
    // parsed with progress.
    progress.Total = package.Size(package.Find(stylesPart)) + package.Size(package.Find(stringsPart));
    for (const TSheetPart& sheet : sheets)
        progress.Total += package.Size(package.Find(sheet.Part));

    TStylesReader stylesReader(data);
    // Styles are read before any sheet, so CellFormats is complete when cells look up their style.
    if (!stylesPart.empty() && package.Has(stylesPart) && !ParsePart(package, stylesPart, stylesReader, progress, error))
        return false;

    TXmlStream* stream = nullptr;
    if (!stringsPart.empty() && package.Has(stringsPart)) {
        TSharedStringsReader stringsReader(data, limits, stream);
        if (!ParseStoppable(package, stringsPart, stringsReader, stream, progress, error))
            return false;
    }
    // Taken after shared strings and before any sheet: indices below it are the file's shared
    // strings, and those above are texts that sheets add.
    const quint32 sharedStrings = data.Strings.Count();

    data.Sheets.reserve(sheets.size());
    for (const TSheetPart& sheet : sheets) {
        // The sheet entry is added first, so the builder fills it in place.
        data.Sheets.push_back({sheet.Name, {}, {}});
        TSheetReader reader(data, data.Sheets.back(), limits, stylesReader.CellFormats, sharedStrings, stream);
        if (!ParseStoppable(package, sheet.Part, reader, stream, progress, error))
            return false;
        // Sorting runs only after a successful parse; a failed one returns before it.
        reader.Finish();
    }
    return true;
}
