#pragma once

#include "designer_view.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QMenu;
class QToolBar;
class QUndoStack;
class TDesignerDocument;
class TDesignerScene;
class TObjectInspector;
class TPageHost;
class TOprionProgram;
class TParameterPanel;
struct TPageSetupState;
class TRuler;
class TTavkaWorkspace;

namespace layout {
class TLayoutObject;
}

// The label window ("Тавка"): the WYSIWYG designer of the current
// template. Parameter panel on the left, toolbars above (standard, text,
// alignment, frame), the page with rulers in the middle, the object
// inspector on the right (F11). It edits the workspace's template in place;
// every change is an undoable command.
class TDesignerWindow : public QWidget
{
    Q_OBJECT

public:
    TDesignerWindow(TTavkaWorkspace& workspace, TPageHost& host, QWidget* parent = nullptr);
    ~TDesignerWindow() override;

    TDesignerScene& Scene() const { return *FScene; }
    TDesignerView& View() const { return *FView; }
    QUndoStack& UndoStack() const { return *FUndo; }
    TDesignerDocument& Document() const { return *FDocument; }
    TObjectInspector& Inspector() const { return *FInspector; }
    TParameterPanel& ParamsPanel() const { return *FParams; }

    // "Вид": the four toolbars and the object inspector.
    QList<QAction*> ToolbarActions() const;
    QAction* InspectorAction() const { return FInspectorAction; }
    QAction* Action(const QString& name) const;

    // Grid step and zoom as the settings keep them.
    void ApplyStoredChoices();
    void StoreChoices(TOprionProgram& options) const;
    int GridStepIndex() const;
    int ScaleIndex() const;
    void SetGridStepIndex(int index);
    void SetScaleIndex(int index);

    void SetActive(bool active);
    // Unsaved changes: the person is asked whether to save them (never
    // when nobody can answer). False when the person cancelled.
    bool MayClose();
    bool MayReplaceTemplate();
    bool Modified() const;
    // The names of the parameters the label may use.
    QStringList ParameterNames() const;
    // The width the toolbars need to show every button.
    int ToolbarsWidth() const;
    // The current template's file (empty for one never saved).
    QString ShablonFile() const;
    void MarkSaved();
    void CommitEdits();
    // The template was replaced: shown anew, with a fresh undo history.
    void ReloadFromWorkspace();
    // "Параметры страницы": the dialog, then the setup confirmed taken as
    // an undoable step. It is written into the template file at once when
    // the label has no other unsaved edits (the dialog says so first), and
    // so are its undo and redo while that holds.
    void EditPage();

    // ---- edits (each one undoable) -------------------------------------------
    void InsertObject(TInsertTool tool, const QRectF& rect);
    void InsertParameter(const QString& name, const QPointF& at);
    // The same below the objects on the label (at its top when there is
    // no room left), the canvas taking the focus.
    void InsertParameterBelow(const QString& name);
    void DeleteSelection();
    void CopySelection();
    void CutSelection();
    void Paste();
    void DuplicateSelection();
    void SelectAll();
    void BringToFront(bool front);
    enum TAlign { alLeft, alRight, alTop, alBottom, alHCenter, alVCenter, alSameWidth, alSameHeight,
                  alDistributeH, alDistributeV };
    void AlignSelection(TAlign how);
    // One attribute on every selected object that understands it.
    void SetAttribute(const QString& attribute, const QString& value, const QString& text);
    // The label's own width or height ("PaperWidth", "PaperHeight"), undoable.
    void SetLabelSize(const QString& attribute, double millimetres, const QString& text);
    // Font attributes of the selected texts and barcodes (a text that took
    // its parent's font gets a font of its own).
    void ChangeFont(const std::function<void(class QFont&, int& colour)>& change, const QString& text);
    void EditObject(layout::TLayoutObject* object);
    // A double-click in the parameter list: selects, in the object
    // inspector, the first object whose name contains the parameter's.
    void SelectByParameterName(const QString& name);

signals:
    void ModifiedChanged(bool modified);

private:
    void BuildActions();
    void BuildToolbars(QWidget* dock);
    void DocumentChanged(const QStringList& names, bool structure);
    void SelectionChanged();
    void RefreshStatus();
    void RefreshVariables();
    void ShowContextMenu(const QPoint& globalPos);
    QString UniqueName(const QString& base) const;
    void TakePageSetup(const TPageSetupState& state, bool first, bool undo);
    std::vector<layout::TLayoutObject*> SelectedObjects() const;

    TTavkaWorkspace& FWorkspace;
    TPageHost& FHost;
    std::unique_ptr<TDesignerDocument> FDocument;
    TDesignerScene* FScene = nullptr;
    QUndoStack* FUndo = nullptr;
    TDesignerView* FView = nullptr;
    TParameterPanel* FParams = nullptr;
    TObjectInspector* FInspector = nullptr;
    QWidget* FToolbarDock = nullptr;
    TRuler* FTopRuler = nullptr;
    TRuler* FLeftRuler = nullptr;
    QToolBar* FStandardBar = nullptr;
    QToolBar* FTextBar = nullptr;
    QToolBar* FAlignBar = nullptr;
    QToolBar* FFrameBar = nullptr;
    QMenu* FToolSetting = nullptr;
    QAction* FInspectorAction = nullptr;
    QComboBox* FStepGrid = nullptr;
    QComboBox* FScale = nullptr;
    QCheckBox* FShowData = nullptr;
    QFontComboBox* FFontName = nullptr;
    QComboBox* FFontSize = nullptr;
    QLabel* FStatus = nullptr;
    bool FUpdatingControls = false;
    // A page setup step wrote the template file: the undo history counts
    // as saved where the step leaves it.
    bool FCleanAfterStep = false;
};
