#pragma once

#include <QWidget>

class QComboBox;
class QTreeWidget;
class TDesignerWindow;

// The object inspector (F11): the selected objects' properties grouped as
// the property table says, edited in place (sizes in millimetres, colours
// with a swatch, fonts with the font dialog, choices as lists), and a list
// of every object by name to pick one. Several selected objects show their
// common properties, blank where they differ; an edit applies to all as
// one undo step. With nothing selected it shows the label itself: its
// template and its size.
class TObjectInspector : public QWidget
{
    Q_OBJECT

public:
    explicit TObjectInspector(TDesignerWindow& designer, QWidget* parent = nullptr);

    // Shows the current selection anew.
    void Refresh();
    QTreeWidget* Tree() const { return FTree; }
    QComboBox* ObjectList() const { return FObjects; }
    // What the selection does not show and why (a part sketch's sizes
    // without room); hidden when there is nothing to say.
    class QLabel* Note() const { return FNote; }
    void RefreshNote();
    // The editor of an attribute (for tests and keyboard users).
    QWidget* EditorOf(const QString& attribute) const;

private:
    void FillRows();
    void Commit(const QString& attribute, const QString& value, const QString& caption);
    void ShowLabel();
    void MeasureCaptions();
    void FitCaptionColumn();

    TDesignerWindow& FDesigner;
    QComboBox* FObjects = nullptr;
    QTreeWidget* FTree = nullptr;
    class QLabel* FNote = nullptr;
    bool FFilling = false;
    int FCaptionWidth = 150;
};
