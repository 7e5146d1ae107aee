#pragma once

#include "domain/templates/tavka_geometry.h"
#include "layout/layout_objects.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QUndoCommand>

#include <functional>
#include <vector>

// The edits of the label designer, each one undoable. Commands find their
// objects by name on every redo and undo (names are unique in a layout),
// so they never hold pointers into a layout that may be rebuilt.

// The layout the designer edits and the one place told after each change.
class TDesignerDocument
{
public:
    // The layout is the workspace's current template, edited in place.
    explicit TDesignerDocument(std::function<layout::TLayoutReport&()> layout);

    layout::TLayoutReport& Layout() const { return FLayout(); }
    layout::TReportPage* Page() const { return Layout().FirstReportPage(); }
    layout::TLayoutObject* Find(const QString& name) const;

    // Called after every change: the names of the objects it touched (all
    // objects when the structure changed).
    std::function<void(const QStringList& names, bool structure)> Changed;
    void NotifyChanged(const QStringList& names, bool structure) const;

private:
    std::function<layout::TLayoutReport&()> FLayout;
};

// Ids of commands that merge while the same objects go on changing.
enum TCommandId { ciGeometry = 1, ciAttributes = 2 };

// Position and size of objects (move, resize, arrow keys, align).
class TGeometryCommand : public QUndoCommand
{
public:
    struct TChange
    {
        QString Name;
        QRectF Before; // Left, Top, Width, Height
        QRectF After;
    };
    // Commands of one drag or one held key (the same serial, not 0) merge
    // into one undo step.
    TGeometryCommand(TDesignerDocument& document, const QString& text, std::vector<TChange> changes, int serial = 0);
    void undo() override;
    void redo() override;
    int id() const override { return FSerial != 0 ? ciGeometry : -1; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    void Apply(bool after);
    TDesignerDocument& FDocument;
    std::vector<TChange> FChanges;
    int FSerial;
};

// Attributes of objects as the serializer reads them (every property of
// the inspector and the toolbars).
class TAttributesCommand : public QUndoCommand
{
public:
    struct TChange
    {
        QString Name;      // the object
        QString Attribute; // "Font.Height", "HAlign" ...
        QString Before;
        QString After;
    };
    TAttributesCommand(TDesignerDocument& document, const QString& text, std::vector<TChange> changes);
    void undo() override;
    void redo() override;

private:
    void Apply(bool after);
    TDesignerDocument& FDocument;
    std::vector<TChange> FChanges;
};

// Objects added to or taken from the label page (insert, paste, delete,
// cut, duplicate); each kept as its layout XML with its place.
class TStructureCommand : public QUndoCommand
{
public:
    struct TEntry
    {
        QString Name;
        QString Parent; // empty: the label page
        int Index = -1;  // among the parent's children
        QByteArray Xml;  // the object as a one-object layout
    };
    // insert: the entries come in on redo; otherwise they go.
    TStructureCommand(TDesignerDocument& document, const QString& text, std::vector<TEntry> entries, bool insert);
    void undo() override;
    void redo() override;

    // An entry for an object of the document (delete) or a new one (insert).
    static TEntry EntryOf(const layout::TLayoutObject& object);

private:
    void Insert();
    void Remove();
    TDesignerDocument& FDocument;
    std::vector<TEntry> FEntries;
    bool FInsert;
};

// Z-order: objects moved to the front (end of their parent's children) or
// the back.
class TZOrderCommand : public QUndoCommand
{
public:
    TZOrderCommand(TDesignerDocument& document, const QString& text, const QStringList& names, bool front);
    void undo() override;
    void redo() override;

private:
    TDesignerDocument& FDocument;
    QStringList FNames;
    bool FFront;
    std::vector<std::pair<QString, int>> FBefore; // name, index
};

// The sheet and the label's size a page setup gives.
struct TPageSetupState
{
    TParamTavka Param;
    double LabelWidthMm = 0;
    double LabelHeightMm = 0;
};

// A confirmed page setup. The command holds the setups before and after;
// taking one (and writing it into the template file) is the designer's,
// told whether it is the step's first time.
class TPageSetupCommand : public QUndoCommand
{
public:
    using TApply = std::function<void(const TPageSetupState& state, bool first, bool undo)>;
    TPageSetupCommand(const QString& text, TPageSetupState before, TPageSetupState after, TApply apply);
    void undo() override;
    void redo() override;

private:
    TPageSetupState FBefore;
    TPageSetupState FAfter;
    TApply FApply;
    bool FFirst = true;
};

// The attribute text of an object as the serializer writes it (empty when
// it does not write it).
QString AttributeValue(const layout::TLayoutObject& object, const QString& attribute);
// Sets one attribute through the object's reader.
void SetAttributeValue(layout::TLayoutObject& object, const QString& attribute, const QString& value);

// One object as a layout text of its own, and back.
QByteArray ObjectsToLayoutXml(const std::vector<const layout::TLayoutObject*>& objects);
std::vector<std::unique_ptr<layout::TLayoutObject>> ObjectsFromLayoutXml(const QByteArray& xml, QString* error = nullptr);
