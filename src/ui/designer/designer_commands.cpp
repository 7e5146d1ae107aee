/*
 * Implements the label designer's undoable edits on a layout reached through TDesignerDocument.
 * Each command stores names, rectangles, attribute texts or serialized XML, never object pointers.
 * On every redo and undo it looks its objects up again with Find, changes them, then calls
 * NotifyChanged with the touched names and whether the tree changed. Attributes are read and
 * written through the object's own serializer, so the designer shows and sets the same texts the
 * layout file holds. Copies of objects, for the clipboard and for deleted or inserted objects,
 * travel as one-page layout XML.
 */
#include "designer_commands.h"

#include "domain/files/localization.h"
#include "layout/layout_values.h"
#include "layout/layout_xml.h"

#include <algorithm>

using namespace layout;

namespace {

// Gives the object's position among its parent's children, or -1 when it is not found; the object
// must have a parent.
int IndexAmongSiblings(const TLayoutObject& object)
{
    const auto& children = object.Parent()->Children();
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].get() == &object)
            return static_cast<int>(i);
    }
    return -1;
}

// Puts the object at index among its siblings: it takes the object out, takes every sibling from
// index on, then appends the object followed by them. With A, B, C, D and D moved to 1, D is taken
// out (A, B, C), then B and C (A), and D, B, C are added back, giving A, D, B, C. An index at or
// past the end leaves the object last.
void MoveToIndex(TLayoutObject& object, int index)
{
    TLayoutObject* parent = object.Parent();
    std::unique_ptr<TLayoutObject> taken = parent->TakeChild(&object);
    std::vector<std::unique_ptr<TLayoutObject>> after;
    while (static_cast<int>(parent->Children().size()) > index)
        after.push_back(parent->TakeChild(parent->Children()[static_cast<size_t>(index)].get()));
    parent->AddChild(std::move(taken));
    for (auto& child : after)
        parent->AddChild(std::move(child));
}

} // namespace

// The layout is fetched through the function on each access, so the document always works on
// whatever layout that function currently returns.
TDesignerDocument::TDesignerDocument(std::function<TLayoutReport&()> layout)
    : FLayout(std::move(layout))
{
}

TLayoutObject* TDesignerDocument::Find(const QString& name) const
{
    // An empty name gives null without searching. The label page's changes carry an empty name and
    // are handled apart.
    return name.isEmpty() ? nullptr : Layout().FindObject(name);
}

void TDesignerDocument::NotifyChanged(const QStringList& names, bool structure) const
{
    // Without a listener set, changes are made without any notice.
    if (Changed)
        Changed(names, structure);
}

// ---- attribute access through the serializer -------------------------------------

QString AttributeValue(const TLayoutObject& object, const QString& attribute)
{
    // 2D codes write their text as hex; the designer shows the text.
    if (object.Kind() == TObjectKind::Barcode2D && attribute == QLatin1String("Text"))
        return static_cast<const TBarcodeView&>(object).Text;
    // Writes both attribute lists exactly as the serializer would and searches them, then the
    // Extra attributes; the first match wins.
    TAttributes attributes;
    object.WriteAttributes(attributes);
    object.WriteTrailingAttributes(attributes);
    for (const TAttribute& a : attributes) {
        if (a.Name == attribute)
            return a.Value;
    }
    for (const TAttribute& a : object.Extra) {
        if (a.Name == attribute)
            return a.Value;
    }
    return QString();
}

void SetAttributeValue(TLayoutObject& object, const QString& attribute, const QString& value)
{
    // When ReadAttribute returns true, the object took the value itself. Otherwise the value goes
    // into Extra, replacing the first entry of the same name or appended as a new one.
    if (object.ReadAttribute(attribute, value))
        return;
    for (TAttribute& a : object.Extra) {
        if (a.Name == attribute) {
            a.Value = value;
            return;
        }
    }
    object.Extra.push_back({attribute, value});
}

QByteArray ObjectsToLayoutXml(const std::vector<const TLayoutObject*>& objects)
{
    // Each object is cloned onto the one page of a fresh layout, so the source layout is left
    // unchanged.
    TLayoutReport report;
    auto page = std::make_unique<TReportPage>();
    page->Name = QStringLiteral("Clipboard");
    for (const TLayoutObject* object : objects) {
        std::unique_ptr<TLayoutObject> copy = object->Clone();
        // Kept at their place on the label, whatever they were inside.
        const QPointF absolute = object->AbsolutePosition();
        copy->Left = absolute.x();
        copy->Top = absolute.y();
        page->AddChild(std::move(copy));
    }
    report.Children.push_back(std::move(page));
    return SerializeLayout(report);
}

std::vector<std::unique_ptr<TLayoutObject>> ObjectsFromLayoutXml(const QByteArray& xml, QString* error)
{
    std::vector<std::unique_ptr<TLayoutObject>> objects;
    TLayoutParseError parseError;
    std::unique_ptr<TLayoutReport> report = ParseLayout(xml, &parseError);
    // A parse failure or a layout without a report page gives an empty list; error, when given,
    // gets the parser's reason or "no page".
    if (!report || !report->FirstReportPage()) {
        if (error)
            *error = report ? QStringLiteral("no page") : parseError.Reason;
        return objects;
    }
    TReportPage* page = report->FirstReportPage();
    // Takes the first page's children from the front, so they come back in their order, owned by
    // the caller; any other pages are ignored.
    while (!page->Children().empty())
        objects.push_back(page->TakeChild(page->Children().front().get()));
    return objects;
}

// ---- geometry ------------------------------------------------------------------------

TGeometryCommand::TGeometryCommand(TDesignerDocument& document, const QString& text, std::vector<TChange> changes,
                                   int serial)
    : QUndoCommand(text)
    , FDocument(document)
    , FChanges(std::move(changes))
    , FSerial(serial)
{
}

void TGeometryCommand::Apply(bool after)
{
    QStringList names;
    for (const TChange& change : FChanges) {
        // Objects that no longer exist are skipped and not reported.
        if (TLayoutObject* object = FDocument.Find(change.Name)) {
            const QRectF& r = after ? change.After : change.Before;
            object->Left = r.left();
            object->Top = r.top();
            object->Width = r.width();
            object->Height = r.height();
            names.append(change.Name);
        }
    }
    FDocument.NotifyChanged(names, false);
}

void TGeometryCommand::undo()
{
    Apply(false);
}

void TGeometryCommand::redo()
{
    Apply(true);
}

bool TGeometryCommand::mergeWith(const QUndoCommand* other)
{
    // The static cast holds because QUndoStack only offers commands with the same id, and id is
    // ciGeometry only for geometry commands with a serial.
    const auto* next = static_cast<const TGeometryCommand*>(other);
    // Serial 0 never merges. Otherwise the commands need the same serial and the same object names
    // in the same order.
    if (FSerial == 0 || next->FSerial != FSerial || next->FChanges.size() != FChanges.size())
        return false;
    for (size_t i = 0; i < FChanges.size(); ++i) {
        if (FChanges[i].Name != next->FChanges[i].Name)
            return false;
    }
    // This command keeps its own Before and takes the newer After, so after a drag of many steps
    // one undo goes back to where the drag began.
    for (size_t i = 0; i < FChanges.size(); ++i)
        FChanges[i].After = next->FChanges[i].After;
    return true;
}

// ---- attributes ---------------------------------------------------------------------

TAttributesCommand::TAttributesCommand(TDesignerDocument& document, const QString& text, std::vector<TChange> changes)
    : QUndoCommand(text)
    , FDocument(document)
    , FChanges(std::move(changes))
{
}

void TAttributesCommand::Apply(bool after)
{
    QStringList names;
    bool page = false;
    // Undo goes backwards, so an attribute set twice ends where it began.
    auto apply = [&](const TChange& change) {
        // The label itself has no name here: its changes name none.
        if (change.Name.isEmpty()) {
            // Page changes need a report page; without one they are skipped.
            if (TReportPage* label = FDocument.Page()) {
                SetAttributeValue(*label, change.Attribute, after ? change.After : change.Before);
                page = true;
            }
            return;
        }
        // A renamed object is found by the name it has now.
        const QString lookup = change.Attribute == QLatin1String("Name") ? (after ? change.Before : change.After)
                                                                         : change.Name;
        if (TLayoutObject* object = FDocument.Find(lookup)) {
            SetAttributeValue(*object, change.Attribute, after ? change.After : change.Before);
            // The name is read after the change, so a renamed object is reported once, under its
            // new name.
            if (!names.contains(object->Name))
                names.append(object->Name);
        }
    };
    // Redo runs in list order, undo in reverse. If X is set from 1 to 2 and then from 2 to 3, undo
    // goes back from 3 to 2, then from 2 to 1.
    if (after)
        std::for_each(FChanges.begin(), FChanges.end(), apply);
    else
        std::for_each(FChanges.rbegin(), FChanges.rend(), apply);
    // A rename or any change to the label page is reported as a structure change.
    const bool renamed = std::any_of(FChanges.begin(), FChanges.end(),
                                     [](const TChange& change) { return change.Attribute == QLatin1String("Name"); });
    // A new size of the label lays the whole page out anew.
    FDocument.NotifyChanged(names, renamed || page);
}

void TAttributesCommand::undo()
{
    Apply(false);
}

void TAttributesCommand::redo()
{
    Apply(true);
}

// ---- structure -----------------------------------------------------------------------

TStructureCommand::TStructureCommand(TDesignerDocument& document, const QString& text, std::vector<TEntry> entries,
                                     bool insert)
    : QUndoCommand(text)
    , FDocument(document)
    , FEntries(std::move(entries))
    , FInsert(insert)
{
}

TStructureCommand::TEntry TStructureCommand::EntryOf(const TLayoutObject& object)
{
    TEntry entry;
    entry.Name = object.Name;
    const TLayoutObject* parent = object.Parent();
    // Parent stays empty when the object sits directly on the report page or has no parent, so
    // Insert puts it back on the page.
    if (parent && parent->Kind() != TObjectKind::ReportPage)
        entry.Parent = parent->Name;
    // Index stays -1 when the object has no parent, and Insert then leaves the object last.
    if (parent) {
        const auto& children = parent->Children();
        for (size_t i = 0; i < children.size(); ++i) {
            if (children[i].get() == &object)
                entry.Index = static_cast<int>(i);
        }
    }
    // Cloned into a layout of its own and serialized; its Left and Top are kept as they are,
    // relative to its parent.
    std::unique_ptr<TLayoutObject> copy = object.Clone();
    TLayoutReport report;
    auto page = std::make_unique<TReportPage>();
    page->AddChild(std::move(copy));
    report.Children.push_back(std::move(page));
    entry.Xml = SerializeLayout(report);
    return entry;
}

void TStructureCommand::Insert()
{
    QStringList names;
    for (const TEntry& entry : FEntries) {
        // A parent that is missing, such as one deleted since, falls back to the page; with no
        // page at all the entry is skipped.
        TLayoutObject* parent = entry.Parent.isEmpty() ? FDocument.Page() : FDocument.Find(entry.Parent);
        if (!parent)
            parent = FDocument.Page();
        if (!parent)
            continue;
        // Only the first object of the entry's XML is added, and XML that does not parse adds
        // nothing.
        std::vector<std::unique_ptr<TLayoutObject>> objects = ObjectsFromLayoutXml(entry.Xml);
        if (objects.empty())
            continue;
        // AddChild appends the object. For a parent that now has 4 children, Index 1 (1 < 3) moves
        // the object to 1, while Index 3 is already its place.
        TLayoutObject* added = parent->AddChild(std::move(objects.front()));
        // Back to its place among its siblings.
        if (entry.Index >= 0 && entry.Index < static_cast<int>(parent->Children().size()) - 1)
            MoveToIndex(*added, entry.Index);
        names.append(entry.Name);
    }
    FDocument.NotifyChanged(names, true);
}

void TStructureCommand::Remove()
{
    QStringList names;
    // Entries are taken in reverse order, and a name no longer found is still reported. The taken
    // object is dropped here; the entry's XML is what brings it back.
    for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it) {
        TLayoutObject* object = FDocument.Find(it->Name);
        if (object && object->Parent())
            object->Parent()->TakeChild(object);
        names.append(it->Name);
    }
    FDocument.NotifyChanged(names, true);
}

void TStructureCommand::undo()
{
    // An insert command undoes by removing, and a delete command by inserting, with the same
    // entries.
    if (FInsert)
        Remove();
    else
        Insert();
}

void TStructureCommand::redo()
{
    if (FInsert)
        Insert();
    else
        Remove();
}

// ---- z-order ----------------------------------------------------------------------------

TZOrderCommand::TZOrderCommand(TDesignerDocument& document, const QString& text, const QStringList& names, bool front)
    : QUndoCommand(text)
    , FDocument(document)
    , FNames(names)
    , FFront(front)
{
}


void TZOrderCommand::redo()
{
    // Old indices are taken anew on each redo, so undo restores the order the objects had just
    // before this redo. Names that are not found or have no parent are left out.
    FBefore.clear();
    for (const QString& name : FNames) {
        if (TLayoutObject* object = FDocument.Find(name); object && object->Parent())
            FBefore.emplace_back(name, IndexAmongSiblings(*object));
    }
    // Front: in their order to the end; back: in reverse order to the start.
    if (FFront) {
        // Moving each in turn to the end keeps their relative order: A, B, C, D with B and C
        // brought to the front gives A, D, B, C.
        for (const auto& [name, index] : FBefore) {
            TLayoutObject* object = FDocument.Find(name);
            MoveToIndex(*object, static_cast<int>(object->Parent()->Children().size()) - 1);
        }
    } else {
        // Going in reverse to index 0 keeps their order too: sending B and C to the back moves C
        // and then B, giving B, C, A, D.
        for (auto it = FBefore.rbegin(); it != FBefore.rend(); ++it)
            MoveToIndex(*FDocument.Find(it->first), 0);
    }
    FDocument.NotifyChanged(FNames, true);
}

void TZOrderCommand::undo()
{
    // The moved objects go out first; then each goes back to its old index,
    // lowest first, so every index means what it meant before the move.
    std::vector<std::pair<QString, int>> order = FBefore;
    // Take A, D, B, C after a front move, where B was at 1 and C at 2 before it. Both go out,
    // leaving A, D; B returns to 1 (A, B, D) and C to 2 (A, B, C, D).
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<std::pair<TLayoutObject*, std::unique_ptr<TLayoutObject>>> taken;
    for (const auto& [name, index] : order) {
        TLayoutObject* object = FDocument.Find(name);
        if (object && object->Parent()) {
            TLayoutObject* parent = object->Parent();
            taken.emplace_back(parent, parent->TakeChild(object));
        }
    }
    for (size_t i = 0; i < taken.size(); ++i) {
        TLayoutObject* added = taken[i].first->AddChild(std::move(taken[i].second));
        MoveToIndex(*added, order[i].second);
    }
    FDocument.NotifyChanged(FNames, true);
}

// ---- page setup ---------------------------------------------------------------------

TPageSetupCommand::TPageSetupCommand(const QString& text, TPageSetupState before, TPageSetupState after, TApply apply)
    : QUndoCommand(text)
    , FBefore(std::move(before))
    , FAfter(std::move(after))
    , FApply(std::move(apply))
{
}

void TPageSetupCommand::undo()
{
    // Undo applies the earlier setup with first as false and undo as true.
    FApply(FBefore, false, true);
}

void TPageSetupCommand::redo()
{
    // The first redo is the one QUndoStack::push runs; later redos, after an undo, pass first as
    // false.
    FApply(FAfter, FFirst, false);
    FFirst = false;
}
