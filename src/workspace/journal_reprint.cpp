/*
 * Turns stored journal labels back into a printable report. TJournalLabelSource serves each
 * label's name/value pairs as one data row. TemplateVariables walks a layout and collects the
 * variable names its objects use. JournalLayout parses a stored template document into a print
 * layout. BuildJournalReport groups consecutive labels by template id, builds each template's
 * layout once, and adds one report item per group. PrintChoicesText summarizes copy and duplex
 * choices as a short text.
 */
#include "journal_reprint.h"

#include "domain/templates/template_document.h"
#include "journal/print_journal.h"
#include "layout/layout_objects.h"
#include "layout/part_sketch.h"
#include "layout/report_output.h"
#include "layout/text_template.h"

#include <QHash>

TJournalLabelSource::TJournalLabelSource(std::vector<TJournalLabel> labels)
    : FLabels(std::move(labels))
{
}

bool TJournalLabelSource::Value(int row, const QString& name, QString& value) const
{
    // This is a linear search with a case-insensitive name match, and the first match wins. On a
    // miss, value is left untouched. Row is not range-checked, so callers must pass 0 to size-1.
    for (const auto& [stored, text] : FLabels[static_cast<size_t>(row)].Values) {
        if (stored.compare(name, Qt::CaseInsensitive) == 0) {
            value = text;
            return true;
        }
    }
    return false;
}

QStringList TJournalLabelSource::RowTexts(int row) const
{
    QStringList texts;
    // Values come out in their stored order, and the names are dropped.
    for (const auto& pair : FLabels[static_cast<size_t>(row)].Values)
        texts.append(pair.second);
    return texts;
}

int TJournalLabelSource::RecordOfRow(int row) const
{
    return FLabels[static_cast<size_t>(row)].Record;
}

namespace {

void AddNames(QStringList& names, const QString& text)
{
    // Names that are empty or already present are skipped. The list therefore keeps first-seen
    // order without duplicates, and the contains check is case-sensitive.
    for (const QString& name : layout::TTextTemplate(text).VariableNames()) {
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
}

// A barcode's or picture's expression: a text with "[Name]" parts, or a
// bare name ("<Name>" too).
void AddExpression(QStringList& names, const QString& expression)
{
    const QString plain = expression.trimmed();
    // Expressions starting with a quote are literals and add no name. For example, "'text'" adds
    // nothing, "Code [Article]" is parsed as a template, and " <Color> " becomes "Color".
    if (plain.isEmpty() || plain.startsWith(u'\'') || plain.startsWith(u'"'))
        return;
    if (plain.contains(u'[')) {
        AddNames(names, plain);
        return;
    }
    QString name = plain;
    if (name.startsWith(u'<') && name.endsWith(u'>'))
        name = name.mid(1, name.size() - 2).trimmed();
    if (!names.contains(name))
        names.append(name);
}

} // namespace

// Each object under every top-level child is visited. Only memos with expressions on, barcodes (1D
// and 2D both read as TBarcodeView), pictures and part sketches add names.
QStringList TemplateVariables(const layout::TLayoutReport& report)
{
    using namespace layout;
    QStringList names;
    for (const auto& child : report.Children) {
        child->ForEach([&names](const TLayoutObject& object) {
            switch (object.Kind()) {
            case TObjectKind::Memo: {
                const auto& memo = static_cast<const TMemoView&>(object);
                // With expressions off, the memo text is printed as-is, so its brackets do not
                // name variables.
                if (memo.AllowExpressions)
                    AddNames(names, memo.Text);
                break;
            }
            case TObjectKind::Barcode:
            case TObjectKind::Barcode2D:
                AddExpression(names, static_cast<const TBarcodeView&>(object).Expression);
                break;
            case TObjectKind::Picture:
                AddExpression(names, static_cast<const TPictureView&>(object).Expression);
                break;
            case TObjectKind::PartSketch:
                for (const QString& expression : static_cast<const TPartSketchView&>(object).Expressions())
                    AddNames(names, expression);
                break;
            default:
                break;
            }
        });
    }
    return names;
}

std::shared_ptr<const layout::TPrintLayout> JournalLayout(const QByteArray& document, QString* error)
{
    TParsedShablon parsed;
    // On a parse failure, null is returned and the parser's own error is kept.
    if (!ParseShablonDocument(document, parsed, error))
        return nullptr;
    // Geometry starts from the document defaults and is then overridden by the gaps and page
    // settings read from TavkaParam.
    TParamTavka geometry = TParamTavka::DocumentDefaults(QString());
    const pugi::xml_node tavkaParam = parsed.Root.child("TavkaParam");
    ReadTavkaGaps(tavkaParam, geometry);
    ReadPageParam(tavkaParam, geometry);
    auto built = layout::TPrintLayout::Build(*parsed.Layout, SheetOf(geometry));
    if (!built && error)
        *error = QStringLiteral("the template has no label page");
    return built;
}

// Groups are runs of equal TemplateId. For example, ids 5,5,7,5 give three items (5 twice, then 7,
// then 5), but template 5 is fetched and built only once thanks to the layouts cache. Report and
// itemTemplates are cleared first, so after a failure they hold only the items added before it.
bool BuildJournalReport(TPrintJournal& journal, const std::vector<TJournalLabel>& labels,
                        layout::TPreparedReport& report, std::vector<TJournalTemplate>* itemTemplates, QString* error)
{
    report.Clear();
    if (itemTemplates)
        itemTemplates->clear();
    QHash<qint64, std::shared_ptr<const layout::TPrintLayout>> layouts;
    QHash<qint64, TJournalTemplate> stored;
    size_t start = 0;
    while (start < labels.size()) {
        const qint64 templateId = labels[start].TemplateId;
        size_t end = start;
        while (end < labels.size() && labels[end].TemplateId == templateId)
            ++end;
        auto found = layouts.constFind(templateId);
        if (found == layouts.constEnd()) {
            TJournalTemplate journalTemplate;
            if (!journal.Template(templateId, journalTemplate, error))
                return false;
            auto built = JournalLayout(journalTemplate.Content, error);
            if (!built)
                return false;
            found = layouts.insert(templateId, built);
            stored.insert(templateId, journalTemplate);
        }
        if (itemTemplates)
            itemTemplates->push_back(stored.value(templateId));
        // Each item gets its own copy of its run of labels, so rows are numbered from 0 within the
        // group.
        report.AddItem(*found, std::make_shared<TJournalLabelSource>(
                                   std::vector<TJournalLabel>(labels.begin() + static_cast<std::ptrdiff_t>(start),
                                                              labels.begin() + static_cast<std::ptrdiff_t>(end))));
        start = end;
    }
    return true;
}

QString PrintChoicesText(const layout::TPrintChoices& choices)
{
    QStringList parts;
    // For example, Copies=3 with Collate and Duplex=1 gives "3 copies, collated, duplex 1". With
    // one copy and a negative Duplex, the result is empty.
    if (choices.Copies > 1)
        parts.append(QStringLiteral("%1 copies").arg(choices.Copies) + (choices.Collate ? QStringLiteral(", collated") : QString()));
    if (choices.Duplex >= 0)
        parts.append(QStringLiteral("duplex %1").arg(choices.Duplex));
    return parts.join(QStringLiteral(", "));
}
