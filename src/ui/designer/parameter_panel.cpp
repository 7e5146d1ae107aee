/*
 * Finds which parameter names the designer's page already uses and shows the names in a list that
 * can be dragged from. ParamUsed walks every object of the page and looks for the name in memo
 * texts, in barcode and picture expressions and in the expressions of part sketches. RefreshUsed
 * calls it once per row to strike used names out. SetNames rebuilds the rows and keeps the
 * selected name. mimeData packs the dragged name under the panel's own MIME type and also as
 * bracketed plain text.
 */
#include "parameter_panel.h"

#include "layout/part_sketch.h"

#include <algorithm>

#include "designer_commands.h"
#include "domain/files/localization.h"
#include "domain/params/fixed_param.h"

#include <QMimeData>

using namespace layout;

bool ParamUsed(const TDesignerDocument& document, const QString& name)
{
    const TReportPage* page = document.Page();
    // A document without a page uses nothing, and an empty name never counts as used.
    if (!page || name.isEmpty())
        return false;
    // "[Name]", its transliteration "[TV:Name]", or the bare name of a
    // barcode; the print date by its name in any language of the program.
    const bool printDate = IsPrintDateName(name);
    // Trims the candidate and drops one leading "TV:", so " TV:Width " matches the name "Width".
    // When the name is a print-date name, any print-date name matches it.
    auto names = [&](QString candidate) {
        candidate = candidate.trimmed();
        if (candidate.startsWith(QLatin1String("TV:")))
            candidate = candidate.mid(3);
        return candidate == name || (printDate && IsPrintDateName(candidate));
    };
    bool used = false;
    // True when the whole text is the name, as a barcode's bare expression is, or when any "[...]"
    // span holds it. For "Size [Width]x[Height]" the first span is "Width".
    auto uses = [&](const QString& text) {
        if (names(text))
            return true;
        for (qsizetype open = text.indexOf(u'['); open >= 0; open = text.indexOf(u'[', open + 1)) {
            const qsizetype close = text.indexOf(u']', open);
            // A '[' with no later ']' cannot close, so no later '[' can close either.
            if (close < 0)
                break;
            if (names(text.mid(open + 1, close - open - 1)))
                return true;
        }
        return false;
    };
    // ForEach cannot be stopped, so once a match is found each remaining object returns at once.
    page->ForEach([&](const TLayoutObject& object) {
        if (used)
            return;
        switch (object.Kind()) {
        case TObjectKind::Memo:
            used = uses(static_cast<const TMemoView&>(object).Text);
            break;
        case TObjectKind::Barcode:
        case TObjectKind::Barcode2D:
            used = uses(static_cast<const TBarcodeView&>(object).Expression);
            break;
        case TObjectKind::Picture:
            used = uses(static_cast<const TPictureView&>(object).Expression);
            break;
        case TObjectKind::PartSketch: {
            const QStringList expressions = static_cast<const TPartSketchView&>(object).Expressions();
            used = std::any_of(expressions.begin(), expressions.end(), uses);
            break;
        }
        // Any other kind of object never counts as using a parameter.
        default:
            break;
        }
    });
    return used;
}

TParameterPanel::TParameterPanel(QWidget* parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("lstParams"));
    setAccessibleName(_("Параметры"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void TParameterPanel::SetNames(const QStringList& names)
{
    // Remembers the selected name before clear() drops the rows, then reselects it by exact text.
    // If that name is no longer offered, the selection stays as clear() left it.
    const QString current = currentItem() ? currentItem()->text() : QString();
    clear();
    addItems(names);
    const QList<QListWidgetItem*> again = findItems(current, Qt::MatchExactly);
    if (!again.isEmpty())
        setCurrentItem(again.front());
}

void TParameterPanel::RefreshUsed(const TDesignerDocument& document)
{
    // Each row walks the whole page once, so the cost grows with rows times objects.
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* row = item(i);
        QFont font = row->font();
        font.setStrikeOut(ParamUsed(document, row->text()));
        row->setFont(font);
    }
}

QMimeData* TParameterPanel::mimeData(const QList<QListWidgetItem*>& items) const
{
    // The returned object goes to Qt's drag, which takes ownership of it. Only the first item is
    // packed; single selection makes it the only one. A plain-text drop receives "[Width]" for
    // "Width".
    auto* data = new QMimeData;
    if (!items.isEmpty()) {
        data->setData(QString::fromLatin1(MimeType), items.front()->text().toUtf8());
        data->setText(u'[' + items.front()->text() + u']');
    }
    return data;
}
