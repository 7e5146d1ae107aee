#pragma once

#include "layout/part_sketch.h"
#include "layout/renderer.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHash>

#include <functional>

class TDesignerDocument;

namespace layout {
class TLayoutObject;
}

// One object of the label on the designer's page. It wraps the layout
// object (no copy) and paints it through the engine's one paint path, in
// its designer purpose. Scene units are report units (96 per inch).
class TObjectItem : public QGraphicsItem
{
public:
    TObjectItem(layout::TLayoutObject* object, class TDesignerScene* scene);

    const QString& Name() const { return FName; }
    layout::TLayoutObject* Object() const { return FObject; }
    // Takes the object's place and size again.
    void Sync();
    // Why the object is marked (text overflowing its box, a barcode that
    // cannot take its value); empty when it is not.
    const QString& Warning() const { return FWarning; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    layout::TLayoutObject* FObject;
    TDesignerScene* FScene;
    QString FName;
    QSizeF FSize;
    QString FWarning;
};

// The label page: its sheet, its grid and an item per object.
class TDesignerScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit TDesignerScene(TDesignerDocument& document, QObject* parent = nullptr);

    TDesignerDocument& Document() const { return FDocument; }
    // Builds the items anew (after a structural change or a reload).
    void Rebuild();
    // Moves and repaints the items of these objects.
    void SyncItems(const QStringList& names);
    TObjectItem* ItemOf(const QString& name) const { return FItems.value(name.toLower()); }
    QList<TObjectItem*> ObjectItems() const;
    QList<TObjectItem*> SelectedObjectItems() const;
    QStringList SelectedNames() const;
    void SelectNames(const QStringList& names);
    QRectF PageRect() const;

    // The grid step in millimetres (drawn and snapped to).
    double GridStepMm() const { return FGridStepMm; }
    void SetGridStepMm(double step);
    bool GridVisible() const { return FGridVisible; }
    void SetGridVisible(bool visible)
    {
        FGridVisible = visible;
        update();
    }

    // "Show data": texts and barcodes take the values of a record instead
    // of their [Name]. The resolver answers a variable's value.
    void SetDataResolver(layout::TVariableResolver resolver);
    bool ShowsData() const { return static_cast<bool>(FDataResolver); }
    layout::TRenderContext& Context() { return FContext; }
    // The values a part sketch shows on the page: the record's, or the
    // sample part while names are shown.
    layout::TSketchData SketchDataOf(const layout::TPartSketchView& sketch);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    TDesignerDocument& FDocument;
    QHash<QString, TObjectItem*> FItems; // by lower-case name
    double FGridStepMm = 1;
    bool FGridVisible = true;
    layout::TVariableResolver FDataResolver;
    layout::TRenderContext FContext;
};
