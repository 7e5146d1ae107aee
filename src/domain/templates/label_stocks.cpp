/*
 * Gathers label stocks, sheet or roll layouts, from the program's and the user's XML catalogues
 * and from gLabels template folders. It can also save one user stock back and turn a stock into
 * page setup values. Catalogue numbers go through TStockNumbers, which keeps the first
 * out-of-range value as the reason to refuse the stock. gLabels lengths go through GlabelsLength,
 * which returns 0 for anything unusable, and each gLabels stock is then checked as a whole. Every
 * accepted stock gets a paper code from its page size before it is added.
 */
#include "label_stocks.h"

#include "tavka_geometry.h"

#include "domain/common/atomic_file.h"
#include "domain/files/localization.h"
#include "domain/files/program_paths.h"
#include "domain/files/xml_values.h"
#include "layout/document_limits.h"
#include "layout/print_layout.h"
#include "layout/printer_service.h"
#include "layout/units.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>

namespace {

// The numbers of one stock, each checked against its range; the first
// that is not a number within it is the reason the stock is left out.
class TStockNumbers
{
public:
    explicit TStockNumbers(const pugi::xml_node& node)
        : FNode(node)
    {
    }

    // A size or pitch: above 0, at most 10 m; without a fallback it must
    // be there.
    double Size(const char* name, std::optional<double> fallback = std::nullopt)
    {
        // A missing attribute with a fallback returns the fallback unchecked; PitchX, for
        // instance, falls back to the label width already read.
        return Number(name, fallback, 0, layout::kMaxDocumentMm, true,
                      [&](const QString& text) {
                          return _("%s: «%s» — нужно число больше 0 и не больше %s",
                                   {QString::fromLatin1(name), text, QString::number(layout::kMaxDocumentMm)});
                      });
    }
    // A margin: within 10 m either way.
    double Margin(const char* name)
    {
        // A missing margin reads as 0. A margin that is present but not a number in range records
        // the problem and also reads as 0.
        return Number(name, 0, -layout::kMaxDocumentMm, layout::kMaxDocumentMm, false, [&](const QString& text) {
            return _("%s: «%s» — нужно число от %s до %s",
                     {QString::fromLatin1(name), text, QString::number(-layout::kMaxDocumentMm),
                      QString::number(layout::kMaxDocumentMm)});
        });
    }
    // A count of columns or rows: a whole number from 1.
    int Count(const char* name, int high)
    {
        const auto words = [&](const QString& text) {
            return _("%s: «%s» — нужно целое число от 1 до %s", {QString::fromLatin1(name), text, QString::number(high)});
        };
        // Number checks the range 1..high and treats a missing count as 1. A value in range but
        // fractional, such as "2.5", is then refused here.
        const double value = Number(name, 1, 1, high, false, words);
        // Only the first problem is kept, so an earlier number's reason is never overwritten.
        if (value != std::floor(value) && FProblem.isEmpty())
            FProblem = words(Text(name));
        return static_cast<int>(value);
    }

    QString Text(const char* name) const { return QString::fromUtf8(FNode.attribute(name).value()).trimmed(); }
    // Why the stock is left out; empty while every number was one.
    const QString& Problem() const { return FProblem; }

private:
    template <typename Words>
    double Number(const char* name, std::optional<double> fallback, double low, double high, bool aboveLow, Words&& words)
    {
        // Presence of the attribute decides, not its text: an empty attribute is read and checked
        // like any other text.
        if (!FNode.attribute(name) && fallback)
            return *fallback;
        const QString text = Text(name);
        const std::optional<double> value = ReadXmlNumber(text, low, high, aboveLow);
        if (value)
            return *value;
        if (FProblem.isEmpty())
            FProblem = words(text);
        // A failed read still returns a number, the fallback or 0. The recorded problem is what
        // refuses the stock.
        return fallback.value_or(0);
    }

    pugi::xml_node FNode;
    QString FProblem;
};

QString Text(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value()).trimmed();
}

void SetNumber(pugi::xml_node& node, const char* name, double value)
{
    // Ten significant digits write a value like 215.9 as 215.9 and a whole count like 3 as "3".
    node.append_attribute(name).set_value(QString::number(value, 'g', 10).toUtf8().constData());
}

// A standard paper's code for a size in millimetres (256 when none).
int PaperCodeOf(double width, double height)
{
    // The size is turned upright before lookup, so a 297 × 210 page gets the same code as 210 ×
    // 297. Any code of 0 or below becomes 256.
    const QSizeF portrait = width > height ? QSizeF(height, width) : QSizeF(width, height);
    const int code = layout::TPrinterService::CodeOfSize(portrait);
    return code > 0 ? code : 256;
}

} // namespace

QString TLabelStock::Title() const
{
    // The trim drops the leading space of an empty maker: maker "" with code "L7160" and name
    // "Address" gives "L7160 — Address".
    if (!Maker.isEmpty() || !Code.isEmpty())
        return QStringLiteral("%1 %2 — %3").arg(Maker, Code, Name).trimmed();
    return Name;
}

bool ReadLabelStocks(const QString& file, std::vector<TLabelStock>& stocks, QString* error, QStringList* refused)
{
    QFile input(file);
    // A missing catalogue is not an error; it adds no stocks and returns true.
    if (!input.exists())
        return true;
    if (!input.open(QIODevice::ReadOnly)) {
        if (error)
            *error = input.errorString();
        return false;
    }
    const QByteArray bytes = input.readAll();
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
    // A parse failure or a wrong root element refuses the whole file. The error gets pugixml's
    // description or a fixed text.
    if (!parsed || std::string_view(document.document_element().name()) != "LabelStocks") {
        if (error)
            *error = parsed ? QStringLiteral("not a label stock catalogue") : QString::fromUtf8(parsed.description());
        return false;
    }
    for (pugi::xml_node node : document.document_element().children("Stock")) {
        TLabelStock stock;
        stock.Name = Text(node, "Name");
        // A name in the interface language, where the file gives one
        // ("Name_en").
        const QString ownName = Text(node, ("Name_" + TLocalization::ActiveLanguageCode().toLatin1()).constData());
        if (!ownName.isEmpty())
            stock.Name = ownName;
        // A stock with no name at all is skipped without a line in refused.
        if (stock.Name.isEmpty())
            continue;
        // Any Kind other than "roll", including none, reads as a sheet.
        stock.Roll = Text(node, "Kind") == QLatin1String("roll");
        TStockNumbers numbers(node);
        stock.LabelWidth = numbers.Size("LabelWidth");
        stock.LabelHeight = numbers.Size("LabelHeight");
        if (stock.Roll) {
            // One label a page, the page the label's size.
            stock.PageWidth = stock.LabelWidth;
            stock.PageHeight = stock.LabelHeight;
            stock.PitchX = stock.LabelWidth;
            stock.PitchY = stock.LabelHeight;
        } else {
            stock.PageWidth = numbers.Size("PageWidth", 210);
            stock.PageHeight = numbers.Size("PageHeight", 297);
            stock.MarginLeft = numbers.Margin("MarginLeft");
            stock.MarginTop = numbers.Margin("MarginTop");
            // Counts are capped by the layout limits, kMaxLabelColumns across and
            // kMaxLabelsPerSheet down.
            stock.Columns = numbers.Count("Columns", layout::kMaxLabelColumns);
            stock.Rows = numbers.Count("Rows", layout::kMaxLabelsPerSheet);
            // The pitches default to the label size, meaning labels with no gap between them.
            stock.PitchX = numbers.Size("PitchX", stock.LabelWidth);
            stock.PitchY = numbers.Size("PitchY", stock.LabelHeight);
        }
        // All numbers are read before this check, but only the first problem is reported for the
        // stock.
        if (!numbers.Problem().isEmpty()) {
            if (refused)
                refused->append(_("Заготовка «%s» из файла %s не принята: %s", {stock.Name, file, numbers.Problem()}));
            continue;
        }
        // The paper code is worked out only for stocks that were accepted.
        stock.PaperSize = PaperCodeOf(stock.PageWidth, stock.PageHeight);
        stocks.push_back(stock);
    }
    return true;
}

bool SaveLabelStock(const QString& file, const TLabelStock& stock, QString* error)
{
    pugi::xml_document document;
    // An existing file that cannot be opened or parsed is treated as empty, and the rewritten file
    // then holds only this stock.
    if (QFile::exists(file)) {
        QFile input(file);
        if (input.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = input.readAll();
            document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
        }
    }
    pugi::xml_node root = document.document_element();
    if (!root || std::string_view(root.name()) != "LabelStocks") {
        document.reset();
        pugi::xml_node declaration = document.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "UTF-8";
        root = document.append_child("LabelStocks");
    }
    const QByteArray name = stock.Name.toUtf8();
    for (pugi::xml_node node : root.children("Stock")) {
        // Stocks match on the Name attribute exactly as stored. The first match is removed and the
        // new node is appended, so a saved stock moves to the end.
        if (name == node.attribute("Name").value()) {
            root.remove_child(node);
            break;
        }
    }
    pugi::xml_node node = root.append_child("Stock");
    node.append_attribute("Name").set_value(name.constData());
    node.append_attribute("Kind").set_value(stock.Roll ? "roll" : "sheet");
    SetNumber(node, "LabelWidth", stock.LabelWidth);
    SetNumber(node, "LabelHeight", stock.LabelHeight);
    // A roll stock stores only its kind and label size, which is all ReadLabelStocks reads for a
    // roll.
    if (!stock.Roll) {
        SetNumber(node, "PageWidth", stock.PageWidth);
        SetNumber(node, "PageHeight", stock.PageHeight);
        SetNumber(node, "MarginLeft", stock.MarginLeft);
        SetNumber(node, "MarginTop", stock.MarginTop);
        SetNumber(node, "PitchX", stock.PitchX);
        SetNumber(node, "PitchY", stock.PitchY);
        SetNumber(node, "Columns", stock.Columns);
        SetNumber(node, "Rows", stock.Rows);
    }
    std::ostringstream stream;
    document.save(stream, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string text = stream.str();
    // The target's folder is created before the atomic write.
    QDir().mkpath(QFileInfo(file).absolutePath());
    return WriteFileAtomically(file, QByteArray(text.data(), static_cast<qsizetype>(text.size())), error);
}

double GlabelsLength(const QString& text)
{
    static const std::pair<const char*, double> units[] = {{"mm", 1.0}, {"cm", 10.0}, {"in", 25.4}, {"pt", 25.4 / 72.0}, {"pc", 25.4 / 6.0}};
    QString number = text.trimmed();
    // For example "72" gives 25.4 mm and "2.5cm" gives 25 mm.
    double factor = 25.4 / 72.0; // a bare number is points
    // No unit in the table ends with another unit, so the first suffix that matches is the only
    // one.
    for (const auto& [suffix, toMm] : units) {
        if (number.endsWith(QLatin1String(suffix))) {
            number.chop(static_cast<qsizetype>(std::strlen(suffix)));
            factor = toMm;
            break;
        }
    }
    bool ok = false;
    const double value = number.trimmed().toDouble(&ok) * factor;
    // Anything unreadable, not finite, not positive or beyond the document limit gives 0, which
    // the callers reject.
    return ok && std::isfinite(value) && value > 0 && value <= layout::kMaxDocumentMm ? value : 0;
}

void ReadGlabelsTemplates(const QString& folder, std::vector<TLabelStock>& stocks)
{
    // Files are read in name order, so the stocks from one folder always come in the same order.
    for (const QFileInfo& info : QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        pugi::xml_document document;
        // A file that cannot be parsed is skipped whole, and nothing is reported.
        if (!document.load_file(QFile::encodeName(info.absoluteFilePath()).constData()))
            continue;
        for (pugi::xml_node product : document.document_element().children("Template")) {
            const pugi::xml_node rectangle = product.child("Label-rectangle");
            const pugi::xml_node layout = rectangle.child("Layout");
            // Only templates with a Label-rectangle holding a Layout are used; other label shapes
            // are left out.
            if (!rectangle || !layout)
                continue;
            TLabelStock stock;
            stock.Maker = Text(product, "brand");
            stock.Code = Text(product, "part");
            stock.Name = Text(product, "description");
            const QString size = Text(product, "size");
            // Two named page sizes are fixed in millimetres; any other size reads its width and
            // height attributes.
            if (size == QLatin1String("A4")) {
                stock.PageWidth = 210;
                stock.PageHeight = 297;
            } else if (size == QLatin1String("US-Letter")) {
                stock.PageWidth = 215.9;
                stock.PageHeight = 279.4;
            } else {
                stock.PageWidth = GlabelsLength(Text(product, "width"));
                stock.PageHeight = GlabelsLength(Text(product, "height"));
            }
            stock.LabelWidth = GlabelsLength(Text(rectangle, "width"));
            stock.LabelHeight = GlabelsLength(Text(rectangle, "height"));
            // Only the counts go through TStockNumbers; lengths use GlabelsLength and are checked
            // together below.
            TStockNumbers counts(layout);
            stock.Columns = counts.Count("nx", layout::kMaxLabelColumns);
            stock.Rows = counts.Count("ny", layout::kMaxLabelsPerSheet);
            stock.MarginLeft = GlabelsLength(Text(layout, "x0"));
            stock.MarginTop = GlabelsLength(Text(layout, "y0"));
            // With a single column or row the pitch is set to the label size, so the pitch check
            // below passes.
            stock.PitchX = stock.Columns > 1 ? GlabelsLength(Text(layout, "dx")) : stock.LabelWidth;
            stock.PitchY = stock.Rows > 1 ? GlabelsLength(Text(layout, "dy")) : stock.LabelHeight;
            // A pitch may be up to 0.01 mm short of the label: a 63.5 mm label with a 63.499 mm
            // pitch passes. Margins are not checked here, and an unusable margin is already 0.
            if (!counts.Problem().isEmpty() || stock.PageWidth <= 0 || stock.PageHeight <= 0 || stock.LabelWidth <= 0 ||
                stock.LabelHeight <= 0 ||
                stock.PitchX < stock.LabelWidth - 0.01 || stock.PitchY < stock.LabelHeight - 0.01)
                continue;
            stock.PaperSize = PaperCodeOf(stock.PageWidth, stock.PageHeight);
            stocks.push_back(stock);
        }
    }
}

QStringList GlabelsTemplateFolders()
{
    QStringList folders;
    // Returns only the listed folders that exist as directories, in list order.
    for (const char* folder : {"/usr/share/glabels-qt/templates", "/usr/share/glabels-3.0/templates", "/usr/share/glabels/templates",
                               "/usr/local/share/glabels-3.0/templates"}) {
        if (QFileInfo(QString::fromLatin1(folder)).isDir())
            folders.append(QString::fromLatin1(folder));
    }
    return folders;
}

TStockPageSetup PageSetupOf(const TLabelStock& stock)
{
    TStockPageSetup setup;
    setup.PaperSize = stock.PaperSize;
    setup.PageWidth = stock.PageWidth;
    setup.PageHeight = stock.PageHeight;
    // A roll page is the label itself, so only the label size is set; the other fields keep
    // TStockPageSetup's defaults.
    if (stock.Roll) {
        setup.LabelWidth = stock.LabelWidth;
        setup.LabelHeight = stock.LabelHeight;
        return setup;
    }
    // The label a hair smaller than the stock's, in the whole layout units
    // it is placed by; the gaps make up the pitch.
    const auto fitted = [](double mm) { return std::floor(mm * layout::kUnitsPerMm - 0.01) / layout::kUnitsPerMm; };
    setup.LabelWidth = fitted(stock.LabelWidth);
    setup.LabelHeight = fitted(stock.LabelHeight);
    // The gap is the pitch minus the fitted label, so fitted label plus gap still equals the
    // pitch. A single column gets no horizontal gap, while Dy is always set.
    setup.Dx = stock.Columns > 1 ? stock.PitchX - setup.LabelWidth : 0;
    setup.Dy = stock.PitchY - setup.LabelHeight;
    setup.MarginLeft = MarginTenths(stock.MarginLeft);
    setup.MarginTop = MarginTenths(stock.MarginTop);
    // What is left beside the labels, down to the tenth below (a hair of
    // rounding never takes a row or a column away).
    const auto tenthsBelow = [](double mm) { return std::max(0.0, std::floor(mm * 10 + 1e-6) / 10); };
    // The labels' width uses the stock's own sizes, not the fitted ones: 3 columns of 63.5 mm at a
    // 66 mm pitch take 2 × 66 + 63.5 = 195.5 mm.
    const double content = (stock.Columns - 1) * stock.PitchX + stock.LabelWidth;
    // The remainder is floored to tenths. The 1e-6 keeps a remainder computed as 7.2999999 at 7.3,
    // a remainder of 7.349 gives 7.3, and a negative one gives 0.
    setup.MarginRight = tenthsBelow(stock.PageWidth - setup.MarginLeft - content);
    // The height counts rows times pitch, so the gap below the last row counts as part of the
    // labels' height.
    setup.MarginBottom = tenthsBelow(stock.PageHeight - setup.MarginTop - stock.Rows * stock.PitchY);
    return setup;
}

QString UserLabelStockFile()
{
    return TProgramPaths::GetSettingPath() + QStringLiteral("LabelStocks.xml");
}

std::vector<TLabelStock> LabelStockCatalogue(QStringList* problems)
{
    std::vector<TLabelStock> stocks;
    // The program's catalogue is read before the user's, so program stocks are listed first;
    // nothing merges a name found in both files.
    for (const QString& file : {TProgramPaths::ExePath() + QStringLiteral("LabelStocks.xml"), UserLabelStockFile()}) {
        QString error;
        // A file that fails as a whole adds one line to problems. Stocks refused one by one are
        // appended to problems by ReadLabelStocks itself.
        if (!ReadLabelStocks(file, stocks, &error, problems) && problems)
            problems->append(_("Файл заготовок %s не прочитан: %s", {file, error}));
    }
    // gLabels folders come last, and their unreadable files or templates add nothing to problems.
    for (const QString& folder : GlabelsTemplateFolders())
        ReadGlabelsTemplates(folder, stocks);
    return stocks;
}
