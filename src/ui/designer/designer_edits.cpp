// The designer's edits: insertion, clipboard, deletion, z-order, alignment,
// attributes, fonts and the editors of a double-click. Each is one command
// on the undo stack.

#include "designer_window.h"

#include "layout/part_sketch.h"

#include "designer_commands.h"
#include "designer_scene.h"
#include "object_editors.h"
#include "object_inspector.h"
#include "parameter_panel.h"
#include "ui/dialogs/message_service.h"
#include "domain/files/localization.h"
#include "domain/table/data_table.h"
#include "domain/table/param_panel.h"
#include "layout/layout_values.h"
#include "layout/picture_data.h"
#include "layout/units.h"
#include "workspace/tavka_workspace.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFont>
#include <QMimeData>
#include <QRegularExpression>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

using namespace layout;

namespace {

// The clipboard carries objects in the layout's own XML form under a type
// of ours, and as plain text.
const char kObjectsMime[] = "application/x-tavka-layout-objects";

// Gives the name stem for new objects of each kind, and "Object" for any other kind. InsertObject
// passes it to UniqueName, while Paste and DuplicateSelection add the first free number to it
// themselves.
QString BaseNameOf(TObjectKind kind)
{
    switch (kind) {
    case TObjectKind::Memo:
        return QStringLiteral("Memo");
    case TObjectKind::Barcode:
        return QStringLiteral("BarCode");
    case TObjectKind::Barcode2D:
        return QStringLiteral("Barcode2D");
    case TObjectKind::Picture:
        return QStringLiteral("Picture");
    case TObjectKind::Shape:
        return QStringLiteral("Shape");
    case TObjectKind::Line:
        return QStringLiteral("Line");
    case TObjectKind::PartSketch:
        return QStringLiteral("PartSketch");
    default:
        return QStringLiteral("Object");
    }
}

bool ValidName(const QString& name)
{
    // The name must start with a Latin letter, a letter from the Cyrillic block (U+0400 to U+04FF)
    // or an underscore, and may then contain digits as well. An empty name fails. The pattern is
    // static, so it is compiled only once.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_\\x{0400}-\\x{04FF}][A-Za-z0-9_\\x{0400}-\\x{04FF}]*$"));
    return identifier.match(name).hasMatch();
}

} // namespace

// Asks the layout for a free name built from the stem, so all callers use the same rule for what
// counts as taken.
QString TDesignerWindow::UniqueName(const QString& base) const
{
    return FDocument->Layout().UniqueName(base);
}

// Builds one new view of the tool's kind with default content and a default size in millimetres,
// places it from the requested rectangle and pushes a single insert command. The tool None returns
// before anything is pushed.
void TDesignerWindow::InsertObject(TInsertTool tool, const QRectF& requested)
{
    if (!FDocument->Page())
        return;
    std::unique_ptr<TLayoutObject> object;
    QSizeF size;
    switch (tool) {
    case TInsertTool::Memo: {
        auto memo = std::make_unique<TMemoView>();
        memo->Text = _("Текст");
        object = std::move(memo);
        size = QSizeF(MmToUnits(30), MmToUnits(6));
        break;
    }
    case TInsertTool::Barcode: {
        auto barcode = std::make_unique<TBarcodeView>(false);
        barcode->BarType = QStringLiteral("bcCode128");
        object = std::move(barcode);
        size = QSizeF(MmToUnits(50), MmToUnits(15));
        break;
    }
    case TInsertTool::Barcode2D: {
        auto barcode = std::make_unique<TBarcodeView>(true);
        barcode->Text = QStringLiteral("12345678");
        object = std::move(barcode);
        size = QSizeF(MmToUnits(20), MmToUnits(20));
        break;
    }
    case TInsertTool::Picture:
        object = std::make_unique<TPictureView>();
        size = QSizeF(MmToUnits(20), MmToUnits(20));
        break;
    case TInsertTool::Shape:
        object = std::make_unique<TShapeView>();
        size = QSizeF(MmToUnits(20), MmToUnits(10));
        break;
    case TInsertTool::Line:
        object = std::make_unique<TLineView>();
        size = QSizeF(MmToUnits(30), 0);
        break;
    case TInsertTool::PartSketch: {
        auto sketch = std::make_unique<TPartSketchView>();
        sketch->UseParameters(ParameterNames());
        object = std::move(sketch);
        size = QSizeF(MmToUnits(40), MmToUnits(25));
        break;
    }
    case TInsertTool::None:
        return;
    }
    QRectF rect = requested;
    // A press without a drag arrives as a rectangle under one unit each way; it then keeps its
    // top-left corner and takes the kind's default size.
    const bool clicked = rect.width() < 1 && rect.height() < 1;
    if (clicked)
        rect.setSize(size);
    // A line dragged wider than tall becomes exactly horizontal. One dragged taller than wide
    // keeps its height, so its box is not flattened.
    if (tool == TInsertTool::Line && rect.height() < rect.width())
        rect.setHeight(0);
    // A sketch is wanted on the label: one drawn across its edge keeps the
    // part inside, one placed by a click shrinks to fit and moves in.
    if (tool == TInsertTool::PartSketch) {
        const QRectF label(0, 0, FDocument->Page()->Width, FDocument->Page()->Height);
        const QRectF drawn = rect.intersected(label);
        if (!clicked && drawn.width() >= MmToUnits(5) && drawn.height() >= MmToUnits(5)) {
            rect = drawn;
        } else {
            // The default size shrinks only when the label is smaller than it. For example, with a
            // 30×20 mm label and a 40×25 mm default, the scale is min(1, 0.75, 0.8) = 0.75, giving
            // 30×18.75 mm. Scaling first keeps each clamp's upper bound at or above zero.
            const double scale = std::min({1.0, label.width() / size.width(), label.height() / size.height()});
            rect.setSize(size * scale);
            rect.moveLeft(std::clamp(rect.left(), 0.0, label.width() - rect.width()));
            rect.moveTop(std::clamp(rect.top(), 0.0, label.height() - rect.height()));
        }
    }
    // The name is copied out before the push, because the new object is found and selected by name
    // once the command has run.
    object->Name = UniqueName(BaseNameOf(object->Kind()));
    object->Left = rect.left();
    object->Top = rect.top();
    object->Width = rect.width();
    object->Height = rect.height();
    const QString name = object->Name;
    const TLayoutObject* view = object.get();
    TStructureCommand::TEntry entry = TStructureCommand::EntryOf(*view);
    // Every entry inserted in this file gets an Index of -1, and the final true argument marks the
    // command as an insertion. DeleteSelection keeps the index from EntryOf and passes false.
    entry.Index = -1;
    FUndo->push(new TStructureCommand(*FDocument, _("Вставка: %s", {name}), {entry}, true));
    // QUndoStack::push runs the command's redo at once, so the object already exists when it is
    // selected here.
    FScene->SelectNames({name});
}

// Places a parameter's caption and value at the left edge, under the lowest view on the page. The
// bottom edges are measured relative to the page's own position.
void TDesignerWindow::InsertParameterBelow(const QString& name)
{
    const TReportPage* page = FDocument->Page();
    if (!page)
        return;
    double bottom = 0;
    page->ForEach([page, &bottom](const TLayoutObject& object) {
        if (&object != page && object.IsView())
            bottom = std::max(bottom, object.AbsolutePosition().y() - page->AbsolutePosition().y() + object.Height);
    });
    const double height = MmToUnits(5);
    // If a 5 mm row would not fit, the pair goes back to the top instead. For example, on a 50 mm
    // page whose lowest view ends at 47 mm, 47 + 5 > 50, so y becomes 0.
    InsertParameter(name, QPointF(0, bottom + height <= page->Height ? bottom : 0));
    // Focus goes back to the design view after the insert.
    FView->setFocus(Qt::OtherFocusReason);
}

void TDesignerWindow::InsertParameter(const QString& name, const QPointF& at)
{
    // Two texts side by side: the name, and its value (selected). They stay
    // on the label: moved in from its right and bottom edges, narrowed on a
    // label narrower than the pair.
    double captionWidth = MmToUnits(25);
    // Both widths shrink in proportion only when the label is narrower than the pair. For example,
    // on a 44 mm label the total of 55 mm gives a scale of 0.8, so the widths become 20 and 24 mm.
    double valueWidth = MmToUnits(30);
    const double height = MmToUnits(5);
    QPointF place = at;
    if (const TReportPage* page = FDocument->Page()) {
        if (captionWidth + valueWidth > page->Width) {
            const double scale = page->Width / (captionWidth + valueWidth);
            captionWidth *= scale;
            valueWidth *= scale;
        }
        // The max(0, …) keeps each clamp's range valid when the label is still smaller than the
        // pair. Without a page, the requested point is used as it is.
        place.setX(std::clamp(at.x(), 0.0, std::max(0.0, page->Width - captionWidth - valueWidth)));
        place.setY(std::clamp(at.y(), 0.0, std::max(0.0, page->Height - height)));
    }
    auto caption = std::make_unique<TMemoView>();
    caption->Name = UniqueName(QStringLiteral("Memo"));
    caption->Text = name;
    caption->Left = place.x();
    caption->Top = place.y();
    caption->Width = captionWidth;
    caption->Height = height;
    const QString captionName = caption->Name;
    std::vector<TStructureCommand::TEntry> entries{TStructureCommand::EntryOf(*caption)};
    // Both texts go into one command, so a single undo removes both of them.
    entries.back().Index = -1;
    auto value = std::make_unique<TMemoView>();
    // Unique beside the caption, which is not in the layout yet.
    for (int i = 1;; ++i) {
        const QString candidate = QStringLiteral("Memo%1").arg(i);
        if (!FDocument->Find(candidate) && candidate.compare(captionName, Qt::CaseInsensitive) != 0) {
            value->Name = candidate;
            break;
        }
    }
    // The value text is the parameter's name in square brackets; the caption shows the bare name.
    value->Text = u'[' + name + u']';
    value->Left = place.x() + caption->Width;
    value->Top = place.y();
    value->Width = valueWidth;
    value->Height = height;
    const QString valueName = value->Name;
    entries.push_back(TStructureCommand::EntryOf(*value));
    entries.back().Index = -1;
    FUndo->push(new TStructureCommand(*FDocument, _("Вставка параметра %s", {name}), entries, true));
    FScene->SelectNames({valueName});
}

// Deletes every selected object with one command, whose text carries the count. With nothing
// selected, no command is pushed.
void TDesignerWindow::DeleteSelection()
{
    std::vector<TStructureCommand::TEntry> entries;
    for (TLayoutObject* object : SelectedObjects())
        entries.push_back(TStructureCommand::EntryOf(*object));
    if (entries.empty())
        return;
    FUndo->push(new TStructureCommand(*FDocument, _("Удаление: %d", {static_cast<int>(entries.size())}), entries, false));
}

void TDesignerWindow::CopySelection()
{
    std::vector<const TLayoutObject*> objects;
    for (TLayoutObject* object : SelectedObjects())
        objects.push_back(object);
    if (objects.empty())
        return;
    const QByteArray xml = ObjectsToLayoutXml(objects);
    // The clipboard takes ownership of the mime data it is given. The same bytes go out under the
    // private type and as UTF-8 text.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kObjectsMime), xml);
    data->setText(QString::fromUtf8(xml));
    QApplication::clipboard()->setMimeData(data);
}

void TDesignerWindow::CutSelection()
{
    // The copy has to come first, because the deletion removes the selected objects from the
    // layout.
    CopySelection();
    DeleteSelection();
}

// Pastes the objects that the clipboard's layout XML describes as one insert command. The private
// type is preferred; plain text is the fallback, so XML copied as text also pastes.
void TDesignerWindow::Paste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    QByteArray xml = data->data(QString::fromLatin1(kObjectsMime));
    if (xml.isEmpty())
        xml = data->text().toUtf8();
    QString error;
    // A parse error is not reported on its own; it shows up only as an empty result.
    std::vector<std::unique_ptr<TLayoutObject>> objects = ObjectsFromLayoutXml(xml, &error);
    // Objects that are not views are dropped, so only views are pasted.
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const std::unique_ptr<TLayoutObject>& object) { return !object->IsView(); }),
                  objects.end());
    if (objects.empty()) {
        TDialogs::ErrBox(_("В буфере обмена нет объектов тавки"));
        return;
    }
    // At the cursor when it is over the page, else beside the originals.
    QRectF bounds;
    for (const auto& object : objects)
        bounds = bounds.isNull() ? QRectF(object->Left, object->Top, object->Width, object->Height).normalized()
                                 : bounds.united(QRectF(object->Left, object->Top, object->Width, object->Height).normalized());
    QPointF offset(MmToUnits(2), MmToUnits(2));
    const QPoint cursor = FView->viewport()->mapFromGlobal(QCursor::pos());
    if (FView->viewport()->rect().contains(cursor)) {
        const QPointF at = FView->mapToScene(cursor);
        if (FScene->PageRect().contains(at))
            offset = at - bounds.topLeft();
    }
    std::vector<TStructureCommand::TEntry> entries;
    QStringList names;
    QStringList taken;
    for (auto& object : objects) {
        // New names where the page (or this paste) has them already.
        QString name = object->Name;
        // Pasted names are kept unless they are empty, already used on the page, or already taken
        // earlier in this paste (compared regardless of case). Those get the stem plus the first
        // free number.
        if (name.isEmpty() || FDocument->Find(name) || taken.contains(name, Qt::CaseInsensitive)) {
            const QString base = BaseNameOf(object->Kind());
            for (int i = 1;; ++i) {
                name = base + QString::number(i);
                if (!FDocument->Find(name) && !taken.contains(name, Qt::CaseInsensitive))
                    break;
            }
        }
        object->Name = name;
        taken.append(name);
        object->Left += offset.x();
        object->Top += offset.y();
        entries.push_back(TStructureCommand::EntryOf(*object));
        entries.back().Index = -1;
        names.append(name);
    }
    FUndo->push(new TStructureCommand(*FDocument, _("Вставка: %d", {static_cast<int>(entries.size())}), entries, true));
    FScene->SelectNames(names);
}

void TDesignerWindow::DuplicateSelection()
{
    std::vector<const TLayoutObject*> objects;
    for (TLayoutObject* object : SelectedObjects())
        objects.push_back(object);
    if (objects.empty())
        return;
    // Writing the selection to XML and reading it back gives independent copies without touching
    // the originals.
    std::vector<std::unique_ptr<TLayoutObject>> copies = ObjectsFromLayoutXml(ObjectsToLayoutXml(objects));
    std::vector<TStructureCommand::TEntry> entries;
    QStringList names;
    for (auto& copy : copies) {
        QString name;
        // Unlike Paste, every copy is renamed to the stem plus the first free number; the list of
        // names already given doubles as the set of taken names.
        for (int i = 1;; ++i) {
            name = BaseNameOf(copy->Kind()) + QString::number(i);
            if (!FDocument->Find(name) && !names.contains(name, Qt::CaseInsensitive))
                break;
        }
        copy->Name = name;
        copy->Left += MmToUnits(2);
        copy->Top += MmToUnits(2);
        entries.push_back(TStructureCommand::EntryOf(*copy));
        entries.back().Index = -1;
        names.append(name);
    }
    FUndo->push(new TStructureCommand(*FDocument, _("Дублирование: %d", {static_cast<int>(entries.size())}), entries, true));
    FScene->SelectNames(names);
}

// Only views are selected; other items keep their current selection state.
void TDesignerWindow::SelectAll()
{
    for (TObjectItem* item : FScene->ObjectItems()) {
        if (item->Object()->IsView())
            item->setSelected(true);
    }
}

void TDesignerWindow::BringToFront(bool front)
{
    const QStringList names = FScene->SelectedNames();
    if (names.isEmpty())
        return;
    // One command moves all selected objects to the front or to the back; the same names are
    // selected again after it has run.
    FUndo->push(new TZOrderCommand(*FDocument, front ? _("На передний план") : _("На задний план"), names, front));
    FScene->SelectNames(names);
}

void TDesignerWindow::AlignSelection(TAlign how)
{
    // Moves or resizes the selection with one geometry command. Alignment needs at least two
    // objects and distribution at least three; otherwise nothing is pushed.
    const std::vector<TLayoutObject*> objects = SelectedObjects();
    if (objects.size() < 2)
        return;
    // Aligned to the first selected object (distribution: between the
    // outermost ones).
    const TLayoutObject* anchor = objects.front();
    // The anchor is the first of SelectedObjects, and everything is compared in absolute
    // coordinates.
    const QRectF reference(anchor->AbsolutePosition(), QSizeF(anchor->Width, anchor->Height));
    std::vector<TGeometryCommand::TChange> changes;
    std::vector<const TLayoutObject*> order(objects.begin(), objects.end());
    if (how == alDistributeH || how == alDistributeV) {
        if (objects.size() < 3)
            return;
        const bool horizontal = how == alDistributeH;
        std::sort(order.begin(), order.end(), [horizontal](const TLayoutObject* a, const TLayoutObject* b) {
            return horizontal ? a->AbsolutePosition().x() < b->AbsolutePosition().x()
                              : a->AbsolutePosition().y() < b->AbsolutePosition().y();
        });
        double total = 0;
        for (const TLayoutObject* object : order)
            total += horizontal ? object->Width : object->Height;
        const QPointF first = order.front()->AbsolutePosition();
        const QPointF last = order.back()->AbsolutePosition();
        const double span = horizontal ? last.x() + order.back()->Width - first.x() : last.y() + order.back()->Height - first.y();
        // The outer objects stay where they are, and the free space is split into equal gaps. For
        // example, x of 0, 20 and 50 with widths of 10 gives a span of 60, a total of 30 and a gap
        // of 15, so the objects end up at 0, 25 and 50. Overlapping objects give a negative gap.
        const double gap = (span - total) / (order.size() - 1);
        double at = horizontal ? first.x() : first.y();
        for (const TLayoutObject* object : order) {
            const QRectF before(object->Left, object->Top, object->Width, object->Height);
            QRectF after = before;
            const QPointF absolute = object->AbsolutePosition();
            if (horizontal)
                after.moveLeft(before.left() + (at - absolute.x()));
            else
                after.moveTop(before.top() + (at - absolute.y()));
            at += (horizontal ? object->Width : object->Height) + gap;
            changes.push_back({object->Name, before, after});
        }
    } else {
        for (const TLayoutObject* object : order) {
            const QRectF before(object->Left, object->Top, object->Width, object->Height);
            const QPointF absolute = object->AbsolutePosition();
            QRectF after = before;
            switch (how) {
            // Each case moves the edge or centre of the object onto the anchor's. The same-size
            // cases change only the size and leave the position alone. Every object gets a change
            // entry, the anchor included.
            case alLeft: after.moveLeft(before.left() + reference.left() - absolute.x()); break;
            case alRight: after.moveLeft(before.left() + reference.right() - (absolute.x() + object->Width)); break;
            case alTop: after.moveTop(before.top() + reference.top() - absolute.y()); break;
            case alBottom: after.moveTop(before.top() + reference.bottom() - (absolute.y() + object->Height)); break;
            case alHCenter: after.moveLeft(before.left() + reference.center().x() - (absolute.x() + object->Width / 2)); break;
            case alVCenter: after.moveTop(before.top() + reference.center().y() - (absolute.y() + object->Height / 2)); break;
            case alSameWidth: after.setWidth(reference.width()); break;
            case alSameHeight: after.setHeight(reference.height()); break;
            default: break;
            }
            changes.push_back({object->Name, before, after});
        }
    }
    FUndo->push(new TGeometryCommand(*FDocument, _("Выравнивание"), changes));
}

void TDesignerWindow::SetLabelSize(const QString& attribute, double millimetres, const QString& text)
{
    TReportPage* page = FDocument->Page();
    if (!page)
        return;
    const QString before = AttributeValue(*page, attribute);
    // The values are compared as formatted text, so setting the same size does not add an undo
    // step.
    const QString after = FormatFloat(millimetres);
    if (before != after)
        FUndo->push(new TAttributesCommand(*FDocument, text, {{QString(), attribute, before, after}}));
}

void TDesignerWindow::SetAttribute(const QString& attribute, const QString& value, const QString& text)
{
    const std::vector<TLayoutObject*> objects = SelectedObjects();
    if (objects.empty())
        return;
    // A rename is allowed only for a single selection. An invalid or taken name shows an error and
    // refreshes the inspector, which shows the old name again.
    if (attribute == QLatin1String("Name")) {
        if (objects.size() != 1 || value == objects.front()->Name)
            return;
        if (!ValidName(value)) {
            TDialogs::ErrBox(_("Имя «%s» не подходит: буквы, цифры и подчёркивание, первой — буква", {value}));
            FInspector->Refresh();
            return;
        }
        if (FDocument->Find(value)) {
            TDialogs::ErrBox(_("Имя «%s» уже есть на тавке", {value}));
            FInspector->Refresh();
            return;
        }
    }
    std::vector<TAttributesCommand::TChange> changes;
    for (TLayoutObject* object : objects) {
        const QString before = AttributeValue(*object, attribute);
        // Only objects whose current value differs are changed; if none differ, no command is
        // pushed.
        if (before != value)
            changes.push_back({object->Name, attribute, before, value});
    }
    if (changes.empty())
        return;
    FUndo->push(new TAttributesCommand(*FDocument, text, changes));
    // The renamed object is selected again under its new name.
    if (attribute == QLatin1String("Name"))
        FScene->SelectNames({value});
}

// Converts the font of each text, 1D barcode or part sketch into a QFont, lets the change edit the
// font and colour, and stores the attributes that differ in one command. Other kinds, Barcode2D
// included, are skipped.
void TDesignerWindow::ChangeFont(const std::function<void(QFont&, int&)>& change, const QString& text)
{
    std::vector<TAttributesCommand::TChange> changes;
    for (TLayoutObject* object : SelectedObjects()) {
        TFontSpec spec;
        if (object->Kind() == TObjectKind::Memo)
            spec = EffectiveFont(static_cast<const TMemoView&>(*object));
        else if (object->Kind() == TObjectKind::Barcode)
            spec = static_cast<const TBarcodeView&>(*object).Font;
        else if (object->Kind() == TObjectKind::PartSketch)
            spec = static_cast<const TPartSketchView&>(*object).Font;
        else
            continue;
        QFont font(spec.Name);
        // The stored height is a negative pixel size at 96 dpi. For example, -16 becomes 12 pt
        // here and goes back to -16 below. The style bits are 1 bold, 2 italic, 4 underline and 8
        // strikeout.
        font.setPointSizeF(std::abs(spec.Height) * 72.0 / 96.0);
        font.setBold(spec.Style & 1);
        font.setItalic(spec.Style & 2);
        font.setUnderline(spec.Style & 4);
        font.setStrikeOut(spec.Style & 8);
        int colour = spec.Color;
        change(font, colour);
        TFontSpec changed = spec;
        changed.Name = font.family();
        changed.Height = -static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0));
        changed.Style = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0);
        changed.Color = colour;
        auto put = [&](const char* attribute, const QString& after) {
            const QString before = AttributeValue(*object, QString::fromLatin1(attribute));
            if (before != after)
                changes.push_back({object->Name, QString::fromLatin1(attribute), before, after});
        };
        put("Font.Name", changed.Name);
        put("Font.Height", QString::number(changed.Height));
        put("Font.Style", QString::number(changed.Style));
        put("Font.Color", QString::number(changed.Color));
        // The charset is written back unchanged, and only where the stored attribute differs from
        // it.
        put("Font.Charset", QString::number(changed.Charset));
        // A text that took its page's font now has one of its own.
        if (object->Kind() == TObjectKind::Memo)
            put("ParentFont", FormatBool(false));
    }
    if (!changes.empty())
        FUndo->push(new TAttributesCommand(*FDocument, text, changes));
}

// Opens the editor that fits the object's kind and records what the editor returns as one
// attribute command. A cancelled editor changes nothing. Kinds with no editor open the inspector
// instead.
void TDesignerWindow::EditObject(TLayoutObject* object)
{
    if (!object)
        return;
    QStringList parameters;
    // The names of the workspace's parameter panel are passed to each editor.
    for (const TParamPanel::TEntry& entry : FWorkspace.Table().Panel().Entries())
        parameters.append(entry.Name);
    const QString name = object->Name;
    std::vector<TAttributesCommand::TChange> changes;
    auto put = [&](const QString& attribute, const QString& after) {
        const QString before = AttributeValue(*object, attribute);
        if (before != after)
            changes.push_back({name, attribute, before, after});
    };
    switch (object->Kind()) {
    case TObjectKind::Memo: {
        TMemoEditor editor(static_cast<TMemoView*>(object)->Text, parameters, this);
        if (editor.exec() != QDialog::Accepted)
            return;
        put(QStringLiteral("Text"), editor.Text());
        break;
    }
    case TObjectKind::Barcode:
    case TObjectKind::Barcode2D: {
        TTavkaWorkspace* workspace = &FWorkspace;
        TBarcodeEditor editor(*static_cast<TBarcodeView*>(object), parameters, this,
                              [workspace](const QString& kind, const QString& expression, bool calcCheckSum) {
                                  const auto problem = workspace->BarcodeDataProblem(kind, expression, calcCheckSum);
                                  return std::pair{problem.Message, problem.Transliterated};
                              });
        if (editor.exec() != QDialog::Accepted)
            return;
        for (const auto& [attribute, value] : editor.Attributes())
            put(attribute, value);
        break;
    }
    case TObjectKind::Picture: {
        TPictureEditor editor(*static_cast<TPictureView*>(object), parameters, this);
        if (editor.exec() != QDialog::Accepted)
            return;
        for (const auto& [attribute, value] : editor.Attributes())
            put(attribute, value);
        // Picture data is encoded into Picture.PropData only when the editor holds embedded bytes.
        if (!editor.EmbeddedBytes().isEmpty())
            put(QStringLiteral("Picture.PropData"), EncodePicturePropData(editor.EmbeddedClass(), editor.EmbeddedBytes()));
        break;
    }
    default:
        FInspectorAction->setChecked(true);
        return;
    }
    if (!changes.empty())
        FUndo->push(new TAttributesCommand(*FDocument, _("Изменение: %s", {name}), changes));
}

void TDesignerWindow::SelectByParameterName(const QString& name)
{
    // The first entry of the inspector's object list (the page's objects in
    // order, by name) that contains the parameter's name.
    if (name.isEmpty())
        return;
    const TReportPage* page = FDocument->Page();
    if (!page)
        return;
    QString found;
    page->ForEach([&](const TLayoutObject& object) {
        // The match is a case-sensitive substring match on object names, taken in the order
        // ForEach visits them. The page itself and objects of the Raw kind are skipped.
        if (found.isEmpty() && &object != page && object.Kind() != TObjectKind::Raw && object.Name.contains(name))
            found = object.Name;
    });
    if (found.isEmpty())
        return;
    // The inspector is opened and the found object is selected, then the view scrolls to its item
    // if the scene has one.
    FInspectorAction->setChecked(true);
    FScene->SelectNames({found});
    if (TObjectItem* item = FScene->ItemOf(found))
        FView->ensureVisible(item);
}
