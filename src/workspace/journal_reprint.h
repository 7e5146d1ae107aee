#pragma once

#include "journal/journal_types.h"
#include "layout/print_layout.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TPrintJournal;
namespace layout { struct TPrintChoices; }

// Labels of the journal printed again exactly: each with the template
// document it printed with and the values it printed.

// The labels' values as the label source of a print.
class TJournalLabelSource : public layout::TLabelSource
{
public:
    explicit TJournalLabelSource(std::vector<TJournalLabel> labels);
    int RowCount() const override { return static_cast<int>(FLabels.size()); }
    bool Value(int row, const QString& name, QString& value) const override;
    QStringList RowTexts(int row) const override;
    int RecordOfRow(int row) const override;
    const TJournalLabel& Label(int row) const { return FLabels[static_cast<size_t>(row)]; }

private:
    std::vector<TJournalLabel> FLabels;
};

// The variables a template's objects ask for ("[Name]", "TV:Name", a
// barcode's bare parameter name), each once, in order.
QStringList TemplateVariables(const layout::TLayoutReport& layout);

// The print layout of a stored template document; nothing (with the
// reason) when it cannot be read.
std::shared_ptr<const layout::TPrintLayout> JournalLayout(const QByteArray& document, QString* error);

// The labels placed as a new run: one item per run of labels sharing a
// template, in the order given, with each item's template as stored. False
// with the reason when a template cannot be read.
bool BuildJournalReport(TPrintJournal& journal, const std::vector<TJournalLabel>& labels,
                        layout::TPreparedReport& report, std::vector<TJournalTemplate>* itemTemplates, QString* error);

// A print dialog's choices as the journal notes them ("2 copies, collated,
// duplex 1"); empty for the printer's defaults.
QString PrintChoicesText(const layout::TPrintChoices& choices);
