#include "workbook_reader.h"

#include "localization.h"
#include "number_format.h"
#include "sheet_data.h"
#include "domain/common/system_locale.h"
#include "domain/common/system_memory.h"

#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <pugixml.hpp>
#include <zip.h>

#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <cmath>
#include <future>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace ss = orcus::spreadsheet;

namespace {

// A cell as the file gives it: 16 bytes, whatever the sheet's size.
struct TCell
{
    enum TKind : quint8 { Empty, Number, String, Bool, DateTime };
    TKind Kind = Empty;
    quint32 Format = 0; // the cell format (xf) index
    union {
        double Value;
        quint32 Text; // index into the workbook's strings
    };
    TCell()
        : Value(0)
    {
    }
};

struct TSheet
{
    QString Name;
    std::vector<std::vector<TCell>> Rows;
};

// Raised from inside the import to end it: a sheet too large.
struct TTooLarge : std::runtime_error
{
    TTooLarge()
        : std::runtime_error("too many rows")
    {
    }
};

} // namespace

struct TWorkbook::TData
{
    std::vector<TSheet> Sheets;
    std::vector<std::string> Strings; // UTF-8
    // The number format of each cell format, as given.
    std::vector<size_t> CellFormatNumberFormats;
    struct TNumberFormatEntry
    {
        size_t Id = 0;
        bool HasId = false;
        QString Code;
    };
    std::vector<TNumberFormatEntry> NumberFormats;
    QDate Origin{1899, 12, 30};

    // The texts of the formats, resolved once.
    std::vector<TNumberFormat> Resolved;
    void ResolveFormats()
    {
        Resolved.clear();
        for (size_t reference : CellFormatNumberFormats) {
            // xlsx names a format by its id, ods by its place in the list.
            const TNumberFormatEntry* entry = nullptr;
            for (const TNumberFormatEntry& candidate : NumberFormats) {
                if (candidate.HasId && candidate.Id == reference) {
                    entry = &candidate;
                    break;
                }
            }
            if (!entry && reference < NumberFormats.size() && !NumberFormats[reference].HasId)
                entry = &NumberFormats[reference];
            Resolved.push_back(entry ? NumberFormatOf(-1, entry->Code) : NumberFormatOf(static_cast<int>(reference), QString()));
        }
    }
};

namespace {

using TData = TWorkbook::TData;

class TSharedStrings : public ss::iface::import_shared_strings
{
public:
    explicit TSharedStrings(TData& data)
        : FData(data)
    {
    }
    size_t append(std::string_view s) override
    {
        FData.Strings.emplace_back(s);
        return FData.Strings.size() - 1;
    }
    size_t add(std::string_view s) override
    {
        const auto known = FIndex.find(s);
        if (known != FIndex.end())
            return known->second;
        const size_t index = append(s);
        FIndex.emplace(std::string(s), index);
        return index;
    }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void append_segment(std::string_view s) override { FSegments += s; }
    size_t commit_segments() override
    {
        // Cells of texts paragraph by paragraph (.ods) repeat the same few
        // texts: each is kept once.
        const size_t index = add(FSegments);
        FSegments.clear();
        return index;
    }

private:
    TData& FData;
    // Looked up by view: an .ods passes every text cell through here.
    struct TViewHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, size_t, TViewHash, std::equal_to<>> FIndex;
    std::string FSegments;
};

// Only the number formats of the styles matter: they decide the text.
class TStyles : public ss::iface::import_styles
{
public:
    explicit TStyles(TData& data)
        : FData(data)
    {
    }
    void set_font_count(size_t) override {}
    void set_font_bold(bool) override {}
    void set_font_italic(bool) override {}
    void set_font_name(std::string_view) override {}
    void set_font_size(double) override {}
    void set_font_underline(ss::underline_t) override {}
    void set_font_underline_width(ss::underline_width_t) override {}
    void set_font_underline_mode(ss::underline_mode_t) override {}
    void set_font_underline_type(ss::underline_type_t) override {}
    void set_font_underline_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_strikethrough_style(ss::strikethrough_style_t) override {}
    void set_strikethrough_type(ss::strikethrough_type_t) override {}
    void set_strikethrough_width(ss::strikethrough_width_t) override {}
    void set_strikethrough_text(ss::strikethrough_text_t) override {}
    size_t commit_font() override { return FFonts++; }
    void set_fill_count(size_t) override {}
    void set_fill_pattern_type(ss::fill_pattern_t) override {}
    void set_fill_fg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_fill_bg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    size_t commit_fill() override { return FFills++; }
    void set_border_count(size_t) override {}
    void set_border_style(ss::border_direction_t, ss::border_style_t) override {}
    void set_border_color(ss::border_direction_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_border_width(ss::border_direction_t, double, orcus::length_unit_t) override {}
    size_t commit_border() override { return FBorders++; }
    void set_cell_hidden(bool) override {}
    void set_cell_locked(bool) override {}
    void set_cell_print_content(bool) override {}
    void set_cell_formula_hidden(bool) override {}
    size_t commit_cell_protection() override { return FProtections++; }
    void set_number_format_count(size_t) override {}
    void set_number_format_identifier(size_t id) override
    {
        FFormat.Id = id;
        FFormat.HasId = true;
    }
    void set_number_format_code(std::string_view s) override { FFormat.Code = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
    size_t commit_number_format() override
    {
        FData.NumberFormats.push_back(FFormat);
        FFormat = {};
        return FData.NumberFormats.size() - 1;
    }
    void set_cell_xf_count(size_t) override {}
    void set_cell_style_xf_count(size_t) override {}
    void set_dxf_count(size_t) override {}
    void set_xf_font(size_t) override {}
    void set_xf_fill(size_t) override {}
    void set_xf_border(size_t) override {}
    void set_xf_protection(size_t) override {}
    void set_xf_number_format(size_t index) override { FXfNumberFormat = index; }
    void set_xf_style_xf(size_t) override {}
    void set_xf_apply_alignment(bool) override {}
    void set_xf_horizontal_alignment(ss::hor_alignment_t) override {}
    void set_xf_vertical_alignment(ss::ver_alignment_t) override {}
    size_t commit_cell_xf() override
    {
        FData.CellFormatNumberFormats.push_back(FXfNumberFormat);
        FXfNumberFormat = 0;
        return FData.CellFormatNumberFormats.size() - 1;
    }
    size_t commit_cell_style_xf() override
    {
        FXfNumberFormat = 0;
        return FStyleXfs++;
    }
    size_t commit_dxf() override
    {
        FXfNumberFormat = 0;
        return FDxfs++;
    }
    void set_cell_style_count(size_t) override {}
    void set_cell_style_name(std::string_view) override {}
    void set_cell_style_xf(size_t) override {}
    void set_cell_style_builtin(size_t) override {}
    void set_cell_style_parent_name(std::string_view) override {}
    size_t commit_cell_style() override { return FCellStyles++; }

private:
    TData& FData;
    TData::TNumberFormatEntry FFormat;
    size_t FXfNumberFormat = 0;
    size_t FFonts = 0, FFills = 0, FBorders = 0, FProtections = 0, FStyleXfs = 0, FDxfs = 0, FCellStyles = 0;
};

class TSheetImport;

// A formula's stored result becomes the cell.
class TFormulaResult : public ss::iface::import_formula
{
public:
    explicit TFormulaResult(TSheetImport& sheet)
        : FSheet(sheet)
    {
    }
    void set_position(ss::row_t row, ss::col_t col) override
    {
        FRow = row;
        FCol = col;
        FHasResult = false;
    }
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override;
    void set_result_value(double value) override;
    void set_result_bool(bool value) override;
    void set_result_empty() override {}
    void commit() override {}

private:
    TSheetImport& FSheet;
    ss::row_t FRow = 0;
    ss::col_t FCol = 0;
    bool FHasResult = false;
};

class TSheetImport : public ss::iface::import_sheet
{
public:
    TSheetImport(TData& data, size_t sheet)
        : FData(data)
        , FSheet(sheet)
        , FFormula(*this)
    {
    }

    ss::iface::import_formula* get_formula() override { return &FFormula; }

    TCell& At(ss::row_t row, ss::col_t col)
    {
        if (row < 0 || col < 0 || row >= TWorkbook::kMaxSheetRows)
            throw TTooLarge();
        auto& rows = FData.Sheets[FSheet].Rows;
        if (static_cast<size_t>(row) >= rows.size())
            rows.resize(static_cast<size_t>(row) + 1);
        auto& cells = rows[static_cast<size_t>(row)];
        if (static_cast<size_t>(col) >= cells.size())
            cells.resize(static_cast<size_t>(col) + 1);
        return cells[static_cast<size_t>(col)];
    }
    void SetText(ss::row_t row, ss::col_t col, std::string_view s)
    {
        FData.Strings.emplace_back(s);
        TCell& cell = At(row, col);
        cell.Kind = TCell::String;
        cell.Text = static_cast<quint32>(FData.Strings.size() - 1);
    }
    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override { SetText(row, col, s); }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override
    {
        TCell& cell = At(row, col);
        cell.Kind = TCell::String;
        cell.Text = sindex;
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override
    {
        TCell& cell = At(row, col);
        cell.Kind = TCell::Number;
        cell.Value = value;
    }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override
    {
        TCell& cell = At(row, col);
        cell.Kind = TCell::Bool;
        cell.Value = value ? 1 : 0;
    }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute, double second) override
    {
        const QDate date(year, month, day);
        TCell& cell = At(row, col);
        cell.Kind = TCell::DateTime;
        cell.Value = (date.isValid() ? static_cast<double>(QDate(1899, 12, 30).daysTo(date)) : 0) +
                     (hour * 3600 + minute * 60 + second) / 86400.0;
    }
    void set_format(ss::row_t row, ss::col_t col, size_t xf_index) override { At(row, col).Format = static_cast<quint32>(xf_index); }
    void set_format(ss::row_t rowStart, ss::col_t colStart, ss::row_t rowEnd, ss::col_t colEnd, size_t xf_index) override
    {
        // Whole columns or rows get a format: only cells that hold something
        // take it.
        auto& rows = FData.Sheets[FSheet].Rows;
        for (ss::row_t row = rowStart; row <= rowEnd && static_cast<size_t>(row) < rows.size(); ++row) {
            auto& cells = rows[static_cast<size_t>(row)];
            for (ss::col_t col = colStart; col <= colEnd && static_cast<size_t>(col) < cells.size(); ++col)
                cells[static_cast<size_t>(col)].Format = static_cast<quint32>(xf_index);
        }
    }
    void fill_down_cells(ss::row_t srcRow, ss::col_t srcCol, ss::row_t rangeSize) override
    {
        const TCell source = At(srcRow, srcCol);
        for (ss::row_t i = 1; i <= rangeSize; ++i)
            At(srcRow + i, srcCol) = source;
    }
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

private:
    TData& FData;
    size_t FSheet;
    TFormulaResult FFormula;
};

void TFormulaResult::set_result_string(std::string_view value)
{
    FSheet.SetText(FRow, FCol, value);
}

void TFormulaResult::set_result_value(double value)
{
    FSheet.set_value(FRow, FCol, value);
}

void TFormulaResult::set_result_bool(bool value)
{
    FSheet.set_bool(FRow, FCol, value);
}

class TGlobalSettings : public ss::iface::import_global_settings
{
public:
    explicit TGlobalSettings(TData& data)
        : FData(data)
    {
    }
    void set_origin_date(int year, int month, int day) override { FData.Origin = QDate(year, month, day); }
    void set_default_formula_grammar(ss::formula_grammar_t grammar) override { FGrammar = grammar; }
    ss::formula_grammar_t get_default_formula_grammar() const override { return FGrammar; }
    void set_character_set(orcus::character_set_t) override {}

private:
    TData& FData;
    ss::formula_grammar_t FGrammar = ss::formula_grammar_t::xlsx;
};

// Cell addresses in A1 notation ("B12", "$B$12", "Лист1!B12"), zero-based.
class TAddresses : public ss::iface::import_reference_resolver
{
public:
    ss::src_address_t resolve_address(std::string_view address) override
    {
        const size_t bang = address.rfind('!');
        if (bang != std::string_view::npos)
            address.remove_prefix(bang + 1);
        ss::src_address_t at{0, 0, 0};
        size_t i = 0;
        int column = 0;
        for (; i < address.size(); ++i) {
            const char ch = address[i];
            if (ch == '$')
                continue;
            if (ch >= 'A' && ch <= 'Z')
                column = column * 26 + (ch - 'A' + 1);
            else if (ch >= 'a' && ch <= 'z')
                column = column * 26 + (ch - 'a' + 1);
            else
                break;
        }
        long row = 0;
        for (; i < address.size(); ++i) {
            const char ch = address[i];
            if (ch >= '0' && ch <= '9')
                row = std::min(row * 10 + (ch - '0'), 100000000L);
            else if (ch != '$')
                throw std::invalid_argument("not a cell address");
        }
        at.column = column - 1;
        at.row = static_cast<ss::row_t>(row - 1);
        return at;
    }
    ss::src_range_t resolve_range(std::string_view range) override
    {
        const size_t colon = range.find(':');
        if (colon == std::string_view::npos) {
            const ss::src_address_t one = resolve_address(range);
            return {one, one};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

class TFactory : public ss::iface::import_factory
{
public:
    explicit TFactory(TData& data)
        : FData(data)
        , FStrings(data)
        , FStyles(data)
        , FSettings(data)
    {
    }
    ss::iface::import_global_settings* get_global_settings() override { return &FSettings; }
    ss::iface::import_shared_strings* get_shared_strings() override { return &FStrings; }
    ss::iface::import_styles* get_styles() override { return &FStyles; }
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override { return &FAddresses; }
    ss::iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override
    {
        FData.Sheets.push_back({QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), {}});
        FImports.push_back(std::make_unique<TSheetImport>(FData, FData.Sheets.size() - 1));
        return FImports.back().get();
    }
    ss::iface::import_sheet* get_sheet(std::string_view name) override
    {
        const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        for (size_t i = 0; i < FData.Sheets.size(); ++i) {
            if (FData.Sheets[i].Name == wanted)
                return FImports[i].get();
        }
        return nullptr;
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override
    {
        return index >= 0 && static_cast<size_t>(index) < FImports.size() ? FImports[static_cast<size_t>(index)].get() : nullptr;
    }
    void finalize() override {}

private:
    TData& FData;
    TSharedStrings FStrings;
    TStyles FStyles;
    TGlobalSettings FSettings;
    TAddresses FAddresses;
    std::vector<std::unique_ptr<TSheetImport>> FImports;
};


// The zip entry of a name, read whole; empty when there is none.
QByteArray ZipEntry(zip_t* archive, const char* name)
{
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || stat.size > (1ull << 31))
        return {};
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file)
        return {};
    QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    if (read != static_cast<zip_int64_t>(stat.size))
        return {};
    return bytes;
}

// The sheets' parts of an .xlsx in workbook order (the order the import
// appends them in).
std::vector<std::string> SheetParts(zip_t* archive)
{
    std::vector<std::string> parts;
    pugi::xml_document workbook, relations;
    const QByteArray workbookXml = ZipEntry(archive, "xl/workbook.xml");
    const QByteArray relationsXml = ZipEntry(archive, "xl/_rels/workbook.xml.rels");
    if (!workbook.load_buffer(workbookXml.constData(), static_cast<size_t>(workbookXml.size())) ||
        !relations.load_buffer(relationsXml.constData(), static_cast<size_t>(relationsXml.size())))
        return parts;
    for (pugi::xml_node sheet : workbook.document_element().child("sheets").children("sheet")) {
        const std::string id = sheet.attribute("r:id").value();
        std::string target;
        for (pugi::xml_node relation : relations.document_element().children("Relationship")) {
            if (id == relation.attribute("Id").value())
                target = relation.attribute("Target").value();
        }
        if (!target.empty() && target.front() == '/')
            target.erase(0, 1);
        else if (!target.empty())
            target = "xl/" + target;
        parts.push_back(target);
    }
    return parts;
}

// A cell whose text is written inline in the sheet (t="inlineStr").
struct TInlineCell
{
    size_t Sheet = 0;
    ss::row_t Row = 0;
    ss::col_t Column = 0;
    std::string Text;
};

// Cells with their text inline, as many exporting programs write them, are
// passed over by the import: they are found in the sheets' parts here,
// each such cell on its own. This reads the archive a second time, so it
// runs beside the import and its cells are put in afterwards.
std::vector<TInlineCell> InlineStrings(const QByteArray& bytes)
{
    std::vector<TInlineCell> found;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (!source)
        return found;
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        zip_source_free(source);
        return found;
    }
    const std::vector<std::string> parts = SheetParts(archive);
    TAddresses addresses;
    for (size_t sheet = 0; sheet < parts.size(); ++sheet) {
        const QByteArray xml = ZipEntry(archive, parts[sheet].c_str());
        for (qsizetype at = xml.indexOf("inlineStr"); at >= 0; at = xml.indexOf("inlineStr", at + 9)) {
            const qsizetype start = xml.lastIndexOf("<c", at);
            const qsizetype end = xml.indexOf("</c>", at);
            if (start < 0 || end < 0)
                break;
            pugi::xml_document cell;
            if (!cell.load_buffer(xml.constData() + start, static_cast<size_t>(end + 4 - start)))
                continue;
            const pugi::xml_node element = cell.first_child();
            if (std::string_view(element.attribute("t").value()) != "inlineStr")
                continue;
            std::string text;
            for (pugi::xml_node piece : element.child("is").children()) {
                if (std::string_view(piece.name()) == "t")
                    text += piece.child_value();
                else if (std::string_view(piece.name()) == "r")
                    text += piece.child("t").child_value();
            }
            try {
                const ss::src_address_t address = addresses.resolve_address(element.attribute("r").value());
                if (address.row < 0 || address.column < 0 || address.row >= TWorkbook::kMaxSheetRows)
                    continue;
                found.push_back({sheet, address.row, address.column, std::move(text)});
            } catch (const std::exception&) {
                continue;
            }
        }
    }
    zip_close(archive);
    return found;
}

// The memory reading the workbook takes: its sheets' XML uncompressed,
// times what the import was measured to hold per byte of it (100,000 rows
// x 74 columns: 2.2 x the sheet for .xlsx, 5.6 x the content for .ods).
qint64 MemoryToRead(const QByteArray& bytes, bool ods)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (!source)
        return 0;
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        zip_source_free(source);
        return 0;
    }
    qint64 xml = 0;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
            !(stat.valid & ZIP_STAT_NAME))
            continue;
        const std::string_view name(stat.name);
        const bool sheet = ods ? name == "content.xml"
                               : (name.starts_with("xl/worksheets/") && name.ends_with(".xml")) || name == "xl/sharedStrings.xml";
        if (sheet)
            xml += static_cast<qint64>(std::min<zip_uint64_t>(stat.size, 1ull << 40));
    }
    zip_close(archive);
    return ods ? xml * 6 : xml * 5 / 2;
}

} // namespace

bool IsWorkbookFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("xlsx") || suffix == QLatin1String("ods");
}

TWorkbook::TWorkbook()
    : FData(std::make_unique<TData>())
{
}

TWorkbook::~TWorkbook() = default;

bool TWorkbook::Read(const QString& path, QString* error)
{
    FData = std::make_unique<TData>();
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();
    // A zip file starts "PK"; an encrypted workbook is an OLE compound file.
    if (bytes.startsWith("\xD0\xCF\x11\xE0"))
        return fail(_("файл защищён паролем или сохранён в старом формате; сохраните его как .xlsx или .ods без пароля"));
    if (!bytes.startsWith("PK"))
        return fail(_("это не файл электронной таблицы"));
    const std::string_view stream(bytes.constData(), static_cast<size_t>(bytes.size()));
    const bool ods = QFileInfo(path).suffix().compare(QLatin1String("ods"), Qt::CaseInsensitive) == 0;
    // A workbook that would exhaust the memory is refused before the
    // import starts: the system would end the program, and with it the
    // person's unsaved work.
    const qint64 limit = FMemoryLimit > 0 ? FMemoryLimit : AvailableMemoryBytes();
    if (const qint64 needed = MemoryToRead(bytes, ods); limit > 0 && needed > limit) {
        constexpr qint64 kMb = 1024 * 1024;
        return fail(_("для чтения нужно около %d МБ памяти, а доступно %d МБ; сохраните лист как .csv: он читается с малым запасом",
                      {(needed + kMb - 1) / kMb, limit / kMb}));
    }
    try {
        TFactory factory(*FData);
        if (ods) {
            orcus::orcus_ods reader(&factory);
            reader.read_stream(stream);
        } else {
            std::future<std::vector<TInlineCell>> inlineCells = std::async(std::launch::async, InlineStrings, std::cref(bytes));
            orcus::orcus_xlsx reader(&factory);
            // (The future waits for its thread however the import ends.)
            reader.read_stream(stream);
            for (const TInlineCell& cell : inlineCells.get()) {
                if (cell.Sheet >= FData->Sheets.size())
                    continue;
                TSheetImport import(*FData, cell.Sheet);
                import.SetText(cell.Row, cell.Column, cell.Text);
            }
        }
    } catch (const TTooLarge&) {
        FData = std::make_unique<TData>();
        return fail(_("лист длиннее %d строк", {kMaxSheetRows}));
    } catch (const std::exception& failure) {
        FData = std::make_unique<TData>();
        const QString why = QString::fromLocal8Bit(failure.what()).trimmed();
        return fail(why.isEmpty() ? _("файл повреждён или это не электронная таблица")
                                  : _("файл повреждён или это не электронная таблица (%s)", {why}));
    }
    if (FData->Sheets.empty())
        return fail(_("в файле нет ни одного листа"));
    FData->ResolveFormats();
    return true;
}

int TWorkbook::SheetCount() const
{
    return static_cast<int>(FData->Sheets.size());
}

QString TWorkbook::SheetName(int sheet) const
{
    return FData->Sheets[static_cast<size_t>(sheet)].Name;
}

int TWorkbook::FilledRows(int sheet) const
{
    int filled = 0;
    for (const auto& row : FData->Sheets[static_cast<size_t>(sheet)].Rows) {
        for (const TCell& cell : row) {
            if (cell.Kind != TCell::Empty) {
                ++filled;
                break;
            }
        }
    }
    return filled;
}

namespace {

// How one workbook's cells read: formats, symbols and words taken once.
class TCellTexts
{
public:
    explicit TCellTexts(const TWorkbook::TData& data)
        : FData(data)
        , FSymbols{TSystemLocale::DecimalSeparator(), QChar(0x00A0)}
        , FYes(_("ИСТИНА"))
        , FNo(_("ЛОЖЬ"))
        // A workbook counting from 1904 moves its serial dates to 1900's
        // count.
        , FOriginShift(static_cast<double>(QDate(1899, 12, 30).daysTo(data.Origin)))
    {
    }

    // The text of a cell that is not a string.
    QString Text(const TCell& cell) const
    {
        const TNumberFormat format = cell.Format < FData.Resolved.size() ? FData.Resolved[cell.Format] : TNumberFormat();
        switch (cell.Kind) {
        case TCell::Bool:
            return cell.Value != 0 ? FYes : FNo;
        case TCell::Number: {
            const bool dated = format.Kind == TNumberFormat::Date || format.Kind == TNumberFormat::DateTime;
            return FormatNumber(dated ? cell.Value + FOriginShift : cell.Value, format, FSymbols);
        }
        case TCell::DateTime: {
            TNumberFormat shown = format;
            if (shown.Kind != TNumberFormat::Date && shown.Kind != TNumberFormat::DateTime && shown.Kind != TNumberFormat::Time)
                shown.Kind = cell.Value == std::floor(cell.Value) ? TNumberFormat::Date : TNumberFormat::DateTime;
            return FormatNumber(cell.Value, shown, FSymbols);
        }
        case TCell::String: {
            const std::string& text = String(cell);
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
        case TCell::Empty:
            break;
        }
        return QString();
    }

    const std::string& String(const TCell& cell) const
    {
        static const std::string none;
        return cell.Text < FData.Strings.size() ? FData.Strings[cell.Text] : none;
    }

private:
    const TWorkbook::TData& FData;
    TNumberSymbols FSymbols;
    QString FYes;
    QString FNo;
    double FOriginShift;
};

qsizetype LastFilled(const std::vector<TCell>& row)
{
    qsizetype last = -1;
    for (qsizetype c = 0; c < static_cast<qsizetype>(row.size()); ++c) {
        if (row[static_cast<size_t>(c)].Kind != TCell::Empty)
            last = c;
    }
    return last;
}

} // namespace

void TWorkbook::ForEachRow(int sheet, const std::function<void(const QStringList&)>& rowTexts) const
{
    const TCellTexts texts(*FData);
    QStringList cells;
    for (const auto& row : FData->Sheets[static_cast<size_t>(sheet)].Rows) {
        cells.clear();
        const qsizetype last = LastFilled(row);
        for (qsizetype c = 0; c <= last; ++c)
            cells.append(texts.Text(row[static_cast<size_t>(c)]));
        rowTexts(cells);
    }
}

void TWorkbook::WriteRows(int sheet, TSheetDataWriter& writer) const
{
    const TCellTexts texts(*FData);
    for (const auto& row : FData->Sheets[static_cast<size_t>(sheet)].Rows) {
        writer.BeginRow();
        const qsizetype last = LastFilled(row);
        for (qsizetype c = 0; c <= last; ++c) {
            const TCell& cell = row[static_cast<size_t>(c)];
            if (cell.Kind == TCell::String) {
                const std::string& text = texts.String(cell);
                writer.AddField(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
            } else if (cell.Kind == TCell::Empty) {
                writer.AddField(QByteArrayView());
            } else {
                writer.AddField(texts.Text(cell).toUtf8());
            }
        }
        writer.EndRow();
    }
}
