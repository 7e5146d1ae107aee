#include "parameter_panel.h"

#include "layout/part_sketch.h"

#include <algorithm>

#include "designer_commands.h"
#include "domain/files/localization.h"

#include <QMimeData>

using namespace layout;

bool ParamUsed(const TDesignerDocument& document, const QString& name)
{
    const TReportPage* page = document.Page();
    if (!page || name.isEmpty())
        return false;
    const QString bracketed = u'[' + name + u']';
    bool used = false;
    auto uses = [&](const QString& text) { return text.contains(bracketed) || text == name; };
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
    const QString current = currentItem() ? currentItem()->text() : QString();
    clear();
    addItems(names);
    const QList<QListWidgetItem*> again = findItems(current, Qt::MatchExactly);
    if (!again.isEmpty())
        setCurrentItem(again.front());
}

void TParameterPanel::RefreshUsed(const TDesignerDocument& document)
{
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* row = item(i);
        QFont font = row->font();
        font.setStrikeOut(ParamUsed(document, row->text()));
        row->setFont(font);
    }
}

QMimeData* TParameterPanel::mimeData(const QList<QListWidgetItem*>& items) const
{
    auto* data = new QMimeData;
    if (!items.isEmpty()) {
        data->setData(QString::fromLatin1(MimeType), items.front()->text().toUtf8());
        data->setText(u'[' + items.front()->text() + u']');
    }
    return data;
}
