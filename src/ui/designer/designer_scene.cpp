/*
 * Shows each layout object of the document's page as a TObjectItem on a QGraphicsScene and paints
 * it through PaintObject with one render context that the scene owns. Rebuild creates the items in
 * the page's ForEach order and keys them by lower-case name. SyncItems re-reads positions and
 * sizes after edits. The shared context's Resolve is either the data resolver or one that answers
 * a variable with its bracketed name, and items swap it briefly while they paint. Any issue
 * PaintObject reports is turned into an item's warning mark and tooltip, then removed from the
 * context. drawBackground paints the desk, the page, the grid dots and the label's frame under the
 * items.
 */
#include "designer_scene.h"

#include "designer_commands.h"
#include "domain/files/localization.h"
#include "layout/barcodes.h"
#include "layout/layout_objects.h"
#include "layout/units.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

using namespace layout;

TObjectItem::TObjectItem(TLayoutObject* object, TDesignerScene* scene)
    : FObject(object)
    , FScene(scene)
    , FName(object->Name)
{
    // Only objects whose IsView() holds can be picked; the others still paint but never appear in
    // SelectedNames.
    setFlag(QGraphicsItem::ItemIsSelectable, object->IsView());
    Sync();
}

void TObjectItem::Sync()
{
    // This must run before FSize changes so the scene drops the old box from its index; otherwise
    // the old area keeps stale drawing.
    prepareGeometryChange();
    FName = FObject->Name;
    setPos(FObject->AbsolutePosition());
    FSize = QSizeF(FObject->Width, FObject->Height);
    update();
}

QRectF TObjectItem::boundingRect() const
{
    // Lines and negative sizes: the box of both corners, with room for
    // pens and the warning mark.
    const QRectF box = QRectF(QPointF(0, 0), FSize).normalized();
    // A 3-unit margin on each side, for example a 100×20 box becomes (-3,-3) with size 106×26, so
    // wide pens and the corner mark are repainted with the item.
    return box.adjusted(-3, -3, 3, 3);
}

void TObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The context is shared by all items; this method changes its Resolve and Issues and puts both
    // back before it returns.
    TRenderContext& context = FScene->Context();
    painter->save();
    if (FObject->Kind() == TObjectKind::Band || FObject->Kind() == TObjectKind::DataBand) {
        // Bands have no ink of their own: a tinted strip with their name.
        painter->fillRect(QRectF(QPointF(0, 0), FSize), QColor(220, 230, 245, 120));
        painter->setPen(QColor(120, 140, 180));
        painter->drawText(QRectF(QPointF(2, 0), FSize), Qt::AlignLeft | Qt::AlignTop, FObject->Name);
    } else {
        // PaintObject draws at the object's own Left and Top, so shifting by those lands the
        // drawing on the item's origin, which setPos has already put at the absolute position.
        painter->translate(-FObject->Left, -FObject->Top);
        // The count is remembered so that only the issues added by this paint are read and then
        // removed.
        const size_t issues = context.Issues.size();
        // Without data a barcode shows its own code as a sample, not an
        // error for its [Name].
        const bool sample = !FScene->ShowsData() &&
                            (FObject->Kind() == TObjectKind::Barcode || FObject->Kind() == TObjectKind::Barcode2D);
        // A copy of the current resolver, so it can be restored after either of the sample cases.
        const TVariableResolver resolve = context.Resolve;
        if (sample) {
            const QString code = static_cast<const TBarcodeView*>(FObject)->Text.isEmpty()
                                     ? QStringLiteral("12345678")
                                     : static_cast<const TBarcodeView*>(FObject)->Text;
            context.Resolve = [code](const QString&, QString& value) {
                value = code;
                return true;
            };
        }
        // A part sketch shows a sample part while names are shown.
        const bool sampleSketch = !FScene->ShowsData() && FObject->Kind() == TObjectKind::PartSketch;
        // Resolve is cleared for this one paint and restored just below, together with the barcode
        // case.
        if (sampleSketch)
            context.Resolve = nullptr;
        PaintObject(*painter, *FObject, context);
        if (sample || sampleSketch)
            context.Resolve = resolve;
        FWarning.clear();
        // Only the last new issue is used: a part-sketch issue with two Details gives the size
        // message, and any other issue gives the barcode message with issue.Message.
        if (context.Issues.size() > issues) {
            const TRenderIssue& issue = context.Issues.back();
            FWarning = FObject->Kind() == TObjectKind::PartSketch && issue.Details.size() == 2
                           ? _("Длина или ширина детали не число: «%s» × «%s». Эскиз не нарисован.", {issue.Details[0], issue.Details[1]})
                           : _("Штрихкод не может закодировать значение: %s", {issue.Message});
            // The issues are trimmed back so they do not build up over repaints and the next item
            // starts from a clean count.
            context.Issues.resize(issues);
        }
    }
    painter->restore();
    if (!FWarning.isEmpty()) {
        // A small warning mark in the corner; the tooltip says why.
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(230, 120, 0));
        const QRectF box = QRectF(QPointF(0, 0), FSize).normalized();
        QPolygonF mark;
        mark << box.topRight() << box.topRight() + QPointF(-8, 0) << box.topRight() + QPointF(0, 8);
        painter->drawPolygon(mark);
    }
    // The tooltip is rebuilt on every paint, so it follows the current warning.
    setToolTip(FWarning.isEmpty() ? FObject->Name : FObject->Name + QStringLiteral("\n") + FWarning);
}

// ---- the scene ---------------------------------------------------------------------------

TDesignerScene::TDesignerScene(TDesignerDocument& document, QObject* parent)
    : QGraphicsScene(parent)
    , FDocument(document)
{
    FContext.Purpose = TPaintPurpose::Designer;
    // Without data: a variable shows as its [Name].
    FContext.Resolve = [](const QString& name, QString& value) {
        // For example, a variable Price shows as "[Price]".
        value = u'[' + name + u']';
        return true;
    };
    Rebuild();
}

void TDesignerScene::SetDataResolver(TVariableResolver resolver)
{
    FDataResolver = std::move(resolver);
    // An empty resolver means names mode; ShowsData reads the same member.
    if (FDataResolver) {
        FContext.Resolve = FDataResolver;
    } else {
        FContext.Resolve = [](const QString& name, QString& value) {
            value = u'[' + name + u']';
            return true;
        };
    }
    update();
}

TSketchData TDesignerScene::SketchDataOf(const TPartSketchView& sketch)
{
    if (!FDataResolver)
        return SampleSketch();
    // Each expression of the sketch is expanded as a text template against the record's resolver.
    return EvaluateSketch(sketch, [this](const QString& expression) { return FContext.TextTemplate(expression).Expand(FDataResolver); });
}

void TDesignerScene::Rebuild()
{
    // The selection is saved by name because clear() deletes the items; names that no longer exist
    // drop out in SelectNames.
    const QStringList selected = SelectedNames();
    clear();
    // clear() has deleted the items FItems points to, so the map is emptied straight away.
    FItems.clear();
    const TReportPage* page = FDocument.Page();
    if (!page) {
        setSceneRect(0, 0, 100, 100);
        return;
    }
    // The desk around the page leaves room to drag objects beside it.
    const double margin = MmToUnits(20);
    // 20 mm is about 75.6 units at 96 per inch, so a 400×200 page gives the rect (-75.6, -75.6)
    // with size 551.2×351.2.
    setSceneRect(QRectF(-margin, -margin, page->Width + 2 * margin, page->Height + 2 * margin));
    qreal z = 0;
    page->ForEach([&](const TLayoutObject& object) {
        if (&object == page || object.Kind() == TObjectKind::Raw)
            return;
        auto* item = new TObjectItem(const_cast<TLayoutObject*>(&object), this);
        // Stacking follows ForEach order, so later objects paint over earlier ones.
        item->setZValue(z++);
        addItem(item);
        // The lower-case key makes ItemOf case-insensitive; with duplicate names the later item
        // replaces the earlier one in the map, and the earlier one stays in the scene but ItemOf
        // cannot reach it.
        FItems.insert(object.Name.toLower(), item);
    });
    SelectNames(selected);
    update();
}

void TDesignerScene::SyncItems(const QStringList& names)
{
    for (const QString& name : names) {
        if (TObjectItem* item = ItemOf(name))
            item->Sync();
    }
    // Children of a moved band move with it.
    for (TObjectItem* item : ObjectItems()) {
        // Every item whose parent is not the page is resynced, whether or not its name was passed.
        if (item->Object()->Parent() && item->Object()->Parent()->Kind() != TObjectKind::ReportPage)
            item->Sync();
    }
    update();
}

QList<TObjectItem*> TDesignerScene::ObjectItems() const
{
    QList<TObjectItem*> items;
    // Items come bottom-first; each is treated as a TObjectItem because Rebuild adds only those.
    for (QGraphicsItem* item : this->items(Qt::AscendingOrder))
        items.append(static_cast<TObjectItem*>(item));
    return items;
}

QList<TObjectItem*> TDesignerScene::SelectedObjectItems() const
{
    QList<TObjectItem*> items;
    for (TObjectItem* item : ObjectItems()) {
        if (item->isSelected())
            items.append(item);
    }
    return items;
}

QStringList TDesignerScene::SelectedNames() const
{
    QStringList names;
    for (TObjectItem* item : SelectedObjectItems())
        names.append(item->Name());
    return names;
}

void TDesignerScene::SelectNames(const QStringList& names)
{
    // The selection is replaced, not extended; unknown names are skipped.
    clearSelection();
    for (const QString& name : names) {
        if (TObjectItem* item = ItemOf(name))
            item->setSelected(true);
    }
}

QRectF TDesignerScene::PageRect() const
{
    const TReportPage* page = FDocument.Page();
    return page ? QRectF(0, 0, page->Width, page->Height) : QRectF();
}

void TDesignerScene::SetGridStepMm(double step)
{
    // A step of zero or less becomes 1 mm.
    FGridStepMm = step > 0 ? step : 1;
    update();
}

void TDesignerScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    // A grey desk, the page with a light shadow, its fill and frame, grid
    // dots at the step (only where they lie 4 screen pixels apart or more).
    painter->fillRect(rect, QColor(0x9A, 0x9E, 0xA4));
    const QRectF page = PageRect();
    if (page.isEmpty())
        return;
    painter->fillRect(page.translated(3, 3), QColor(0, 0, 0, 60));
    const TReportPage* label = FDocument.Page();
    painter->fillRect(page, label->Color != clNone ? ToQColor(label->Color) : QColor(Qt::white));
    // m11 is the painter's horizontal scale, that is, the view's zoom.
    const double scale = painter->transform().m11();
    const double step = MmToUnits(FGridStepMm);
    // 1 mm is about 3.78 units, so at zoom 1 no dots are drawn (3.78 < 4), while at zoom 1.5 they
    // are (5.67).
    if (FGridVisible && step * scale >= 4) {
        painter->setPen(QPen(QColor(150, 150, 160), 0));
        const QRectF area = rect.intersected(page);
        QVector<QPointF> dots;
        // Starting at the first multiple of the step keeps dots at fixed page positions whatever
        // rect is exposed: with left 10 and step 3.78, ceil(2.65)=3 gives 11.34.
        for (double x = std::ceil(area.left() / step) * step; x <= area.right(); x += step) {
            for (double y = std::ceil(area.top() / step) * step; y <= area.bottom(); y += step)
                dots.append(QPointF(x, y));
        }
        painter->drawPoints(dots.constData(), static_cast<int>(dots.size()));
    }
    // The label's own frame, as it prints.
    if (label->Frame.Typ != 0) {
        // A temporary memo the size of the page carries the label's frame, and it is painted with
        // its own context so the shared Resolve and Issues are left alone.
        TMemoView frame;
        frame.Width = page.width();
        frame.Height = page.height();
        frame.Frame = label->Frame;
        TRenderContext context;
        context.Purpose = TPaintPurpose::Designer;
        PaintObject(*painter, frame, context);
    }
    // The outline is drawn last, over the frame.
    painter->setPen(QPen(QColor(90, 90, 90), 0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(page);
}
