/*
 * Drives the label designer through its public methods and through synthetic mouse and keyboard
 * input, then checks the outcome in the serialized template, the undo stack, files on disk and the
 * message texts that the fixture collects in Seen. Every test starts from the fixture's main
 * window switched to the label work window, with Designer pointing at that window's designer.
 * Modal dialogs are answered by handlers queued with Answer before the action that opens them; the
 * handlers are used in the order the dialogs appear. Some tests also render the scene to an image,
 * export PDFs, and call pdftoppm, pdfinfo or CUPS to compare what is shown with what prints.
 */
#include "ui_fixture.h"

#include "support/qt_print.h"
#include "support/tools.h"
#include "ui/designer/calibration_dialog.h"
#include "ui/designer/designer_commands.h"
#include "ui/designer/designer_scene.h"
#include "ui/designer/designer_window.h"
#include "ui/designer/object_editors.h"
#include "ui/designer/object_inspector.h"
#include "ui/designer/page_setup_dialog.h"
#include "ui/designer/parameter_panel.h"
#include "domain/table/data_table.h"
#include "layout/layout_values.h"
#include "layout/layout_xml.h"
#include "layout/part_sketch.h"
#include "layout/print_layout.h"
#include "layout/printer_service.h"
#include "domain/files/printer_calibration.h"
#include "domain/files/program_options.h"
#include "domain/templates/label_stocks.h"
#include "layout/report_output.h"
#include "layout/test_sheet.h"
#include "layout/units.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontInfo>
#include <QPushButton>
#include <QTreeWidget>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTreeWidgetItemIterator>
#include <QUndoStack>

#include <cups/cups.h>

#include <algorithm>

using namespace layout;

namespace {

// Fixture for the designer tests: the label work window is shown and the designer's address is
// kept, and two helpers let tests compare whole template states and reach objects by name.
class TDesignerTest : public TUiTest
{
protected:
    // The base set-up runs before Window is used, and the label work window is shown before the
    // designer is looked up, so every test starts with the designer that is actually on screen.
    void SetUp() override
    {
        TUiTest::SetUp();
        Window->ShowWorkWindow(TfrmMainTavka::wwLabel);
        Designer = &Window->Designer();
    }
    // Serializes the whole current template to XML bytes, so that an edit, an undo or a save round
    // trip can be checked by comparing two byte arrays exactly.
    QByteArray Xml() const { return SerializeLayout(Workspace().Shablon()); }
    // Looks the name up in the live template, so the returned pointer shows later edits; tests
    // treat a null result as "no object of that name".
    TLayoutObject* Object(const QString& name) const { return Workspace().Shablon().FindObject(name); }

    // Non-owning pointer into the main window, set in SetUp and valid for the whole test.
    TDesignerWindow* Designer = nullptr;
};

} // namespace

// Records a snapshot after each of ten edits, then undoes them one by one back to the start and
// redoes them all, comparing every intermediate state byte for byte.
TEST_F(TDesignerTest, EveryEditUndoesAndRedoes)
{
    // states[0] is the template before any edit; after the ten steps below the vector holds eleven
    // snapshots.
    std::vector<QByteArray> states{Xml()};
    auto step = [&](const std::function<void()>& edit) {
        edit();
        states.push_back(Xml());
        // A step that changed nothing would leave two equal snapshots, and a no-op undo could then
        // pass unnoticed, so each step must alter the XML.
        ASSERT_NE(states.back(), states[states.size() - 2]) << "the edit changed nothing";
    };
    // A zero-sized rectangle inserts as a click would; the new memo becomes the selection, which
    // is read on the next line.
    step([&] { Designer->InsertObject(TInsertTool::Memo, QRectF(MmToUnits(5), MmToUnits(5), 0, 0)); });
    const QString memo = Designer->Scene().SelectedNames().value(0);
    step([&] { Designer->InsertObject(TInsertTool::Barcode, QRectF(MmToUnits(5), MmToUnits(30), MmToUnits(40), MmToUnits(12))); });
    const QString barcode = Designer->Scene().SelectedNames().value(0);
    // Applies to whatever is selected, here the barcode just inserted.
    step([&] { Designer->SetAttribute(QStringLiteral("Expression"), QStringLiteral("[TV:ID детали]"), QStringLiteral("x")); });
    // Nudges the still-selected barcode by one step right and two down in a single undoable
    // command.
    step([&] { Designer->View().Nudge(1, 2, false); });
    // Both objects are selected so the left alignment has two edges to line up.
    step([&] {
        Designer->Scene().SelectNames({memo, barcode});
        Designer->AlignSelection(TDesignerWindow::alLeft);
    });
    // ChangeFont hands the selection's font to the callback to be edited in place; the integer
    // parameter is left untouched here.
    step([&] { Designer->ChangeFont([](QFont& font, int&) { font.setBold(true); font.setPointSize(14); }, QStringLiteral("x")); });
    step([&] { Designer->SetAttribute(QStringLiteral("Frame.Typ"), QStringLiteral("15"), QStringLiteral("x")); });
    step([&] { Designer->BringToFront(false); });
    // Renaming is undoable too, so undo must bring back the old name that the memo variable still
    // holds.
    step([&] {
        Designer->Scene().SelectNames({memo});
        Designer->SetAttribute(QStringLiteral("Name"), QStringLiteral("OrderCaption"), QStringLiteral("x"));
    });
    // Deletes the renamed memo, the last of the ten steps.
    step([&] { Designer->DeleteSelection(); });

    // All the steps above went through the designer's commands, so this one stack holds them all.
    QUndoStack& undo = Designer->UndoStack();
    EXPECT_TRUE(Designer->Modified());
    // Undo of step i must restore states[i - 1]; with eleven snapshots i runs from 10 down to 1,
    // ending at the untouched template.
    for (size_t i = states.size() - 1; i > 0; --i) {
        undo.undo();
        EXPECT_EQ(Xml(), states[i - 1]) << "undo of step " << i;
    }
    // Back at the first state the designer counts the document as unmodified again.
    EXPECT_FALSE(Designer->Modified());
    // Redo replays the steps in the same order, each reaching the snapshot taken after it.
    for (size_t i = 1; i < states.size(); ++i) {
        undo.redo();
        EXPECT_EQ(Xml(), states[i]) << "redo of step " << i;
    }
}

// Both redo shortcuts must act on the designer's undo stack.
TEST_F(TDesignerTest, CtrlYAndCtrlShiftZRedo)
{
    Designer->InsertObject(TInsertTool::Shape, QRectF(10, 10, 40, 40));
    // Each pass undoes the insertion, checks that a redo is pending and sends the keys; the second
    // pass undoes the insertion that the first pass's redo brought back.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        Designer->UndoStack().undo();
        ASSERT_TRUE(Designer->UndoStack().canRedo());
        // The keys are sent to the focused canvas, as a person pressing them there would send
        // them.
        Designer->View().setFocus();
        QTest::keySequence(&Designer->View(), keys);
        // Once the redo is done no further redo is left, which shows the shortcut took effect.
        EXPECT_FALSE(Designer->UndoStack().canRedo()) << keys.toString().toStdString();
    }
}

// Drags an object with the mouse and expects it to land on the grid or on another object's edge,
// then drags again with Alt and expects no snapping.
TEST_F(TDesignerTest, DraggingSnapsToTheGridAndToOtherObjects)
{
    Designer->SetGridStepIndex(2); // 1 mm
    TDesignerView& view = Designer->View();
    // At zoom 2 the pixel offsets of the drag cover half as much of the label as at zoom 1.
    view.SetZoom(2);
    TLayoutObject* date = Object(QStringLiteral("PrintDate"));
    TLayoutObject* size = Object(QStringLiteral("PartSize"));
    // The press starts at the centre of PrintDate, converted to viewport pixels, so it lands
    // inside the object.
    const QPointF start = view.mapFromScene(date->AbsolutePosition() + QPointF(date->Width / 2, date->Height / 2));
    // The offset is deliberately fractional and not a whole number of millimetres, so an unsnapped
    // drop would sit off the grid.
    const QPointF offGrid = start + QPointF(-37.3, 5.2);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, start.toPoint());
    // An intermediate move comes before the final one so the view sees a drag in progress rather
    // than a single jump.
    QTest::mouseMove(view.viewport(), (start + QPointF(-20, 2)).toPoint());
    QTest::mouseMove(view.viewport(), offGrid.toPoint());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, offGrid.toPoint());
    const double leftMm = UnitsToMm(date->Left);
    const double topMm = UnitsToMm(date->Top);
    // With a 1 mm grid a snapped position is a whole number of millimetres: 12.0000001 mm counts
    // as on the grid, 12.3 mm does not.
    const bool onGrid = std::fabs(leftMm - std::round(leftMm)) < 1e-6 && std::fabs(topMm - std::round(topMm)) < 1e-6;
    // Alternatively the left or the right edge lines up with PartSize's, which is snapping to
    // another object.
    const bool onObject = std::fabs(date->Left - size->Left) < 1e-6 || std::fabs(date->Left + date->Width - (size->Left + size->Width)) < 1e-6;
    EXPECT_TRUE(onGrid || onObject) << leftMm << " " << topMm;
    // A drag with several mouse moves must end as a single command on the stack.
    EXPECT_EQ(Designer->UndoStack().count(), 1) << "one drag, one undo step";

    // Alt moves freely.
    const QPointF again = view.mapFromScene(date->AbsolutePosition() + QPointF(date->Width / 2, date->Height / 2));
    // The Alt modifier is given on both the press and the release.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::AltModifier, again.toPoint());
    QTest::mouseMove(view.viewport(), (again + QPointF(7, 3)).toPoint());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::AltModifier, (again + QPointF(7, 3)).toPoint());
    const double freeMm = UnitsToMm(date->Left);
    // After a free move of (7, 3) pixels the left edge is expected more than 0.001 mm away from a
    // whole millimetre.
    EXPECT_GT(std::fabs(freeMm - std::round(freeMm)), 1e-3) << "no snapping with Alt";
    // The free drag is still one undoable command, the second on the stack.
    EXPECT_EQ(Designer->UndoStack().count(), 2);
}

// Copies two objects, pastes them into a new template twice, and checks that plain text on the
// clipboard is refused without changing anything.
TEST_F(TDesignerTest, TheClipboardCarriesObjectsBetweenTemplates)
{
    // Both objects are copied together as one selection.
    Designer->Scene().SelectNames({QStringLiteral("PartName"), QStringLiteral("PartBarcode")});
    Designer->CopySelection();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The clipboard's plain text carries the layout XML, recognised here by the barcode element's
    // name.
    EXPECT_TRUE(data->text().contains(QStringLiteral("TfrxBarCodeView"))) << "the layout's own XML as text too";
    // The text is kept because the copy will be checked against it in another template.
    const QString nameText = static_cast<TMemoView*>(Object(QStringLiteral("PartName")))->Text;

    // Answers are queued before the trigger because the new-template dialog runs modally inside
    // trigger().
    Answer([](QWidget* dialog) { Press(dialog, 7); }); // no standard parameters
    Window->Action(QStringLiteral("ActionNewShablon"))->trigger();
    // In the fresh template the copied names are free, so the objects keep them.
    Designer->Paste();
    auto* pasted = static_cast<TMemoView*>(Object(QStringLiteral("PartName")));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Text, nameText);
    EXPECT_NE(Object(QStringLiteral("PartBarcode")), nullptr);
    // Pasted again: new names.
    Designer->Paste();
    // With the names taken, the second paste gives generated names made of a type name and a
    // number.
    EXPECT_NE(Object(QStringLiteral("Memo1")), nullptr);
    EXPECT_NE(Object(QStringLiteral("BarCode1")), nullptr);

    // Text without any layout XML.
    QApplication::clipboard()->setText(QStringLiteral("просто текст"));
    // The refusal message is answered with 1 and its text is recorded in Seen.
    Answer([](QWidget* dialog) { Press(dialog, 1); });
    const QByteArray before = Xml();
    Designer->Paste();
    EXPECT_EQ(Seen.last(), QStringLiteral("В буфере обмена нет объектов тавки"));
    // The refused paste leaves the template byte for byte as it was.
    EXPECT_EQ(Xml(), before);
}

// Edits properties through the inspector's editors and checks that ranges and invalid names are
// refused.
TEST_F(TDesignerTest, TheInspectorEditsAndRefusesBadValues)
{
    // The inspector is shown before selecting, so it has editors for the selection.
    Designer->InspectorAction()->setChecked(true);
    Designer->Scene().SelectNames({QStringLiteral("PartName")});
    // Editors are found by property name; qobject_cast yields null if the editor is of another
    // type, hence the ASSERT.
    auto* left = qobject_cast<QDoubleSpinBox*>(Designer->Inspector().EditorOf(QStringLiteral("Left")));
    ASSERT_NE(left, nullptr);
    // The editor shows millimetres while the object stores layout units, hence MmToUnits(12.5) in
    // the check below.
    left->setValue(12.5);
    // QDoubleSpinBox::setValue does not emit editingFinished, so the signal is emitted by hand to
    // commit the value.
    emit left->editingFinished();
    EXPECT_NEAR(Object(QStringLiteral("PartName"))->Left, MmToUnits(12.5), 1e-6);
    auto* width = qobject_cast<QDoubleSpinBox*>(Designer->Inspector().EditorOf(QStringLiteral("Width")));
    ASSERT_NE(width, nullptr);
    // These values are never committed; only the spin box's range is tested, clamping -5 to 0 and
    // 1e9 to 10000 mm.
    width->setValue(-5);
    EXPECT_EQ(width->value(), 0) << "no negative width";
    width->setValue(1e9);
    EXPECT_EQ(width->value(), 10000) << "no size beyond 10 m";

    auto* name = qobject_cast<QLineEdit*>(Designer->Inspector().EditorOf(QStringLiteral("Name")));
    ASSERT_NE(name, nullptr);
    // One name starts with a digit and the other already belongs to an object, and each must be
    // refused with a message answered by 1.
    for (const char* bad : {"1bad", "PartSize"}) {
        Answer([](QWidget* dialog) { Press(dialog, 1); });
        const QByteArray before = Xml();
        // The editor is looked up afresh on each pass, so no pointer to an editor that a rebuild
        // of the rows could have replaced is kept.
        name = qobject_cast<QLineEdit*>(Designer->Inspector().EditorOf(QStringLiteral("Name")));
        name->setText(QString::fromLatin1(bad));
        // QLineEdit marks its text as modified only on typing, so the flag is set by hand as a
        // person's edit would set it.
        name->setModified(true);
        emit name->editingFinished();
        EXPECT_EQ(Xml(), before) << bad;
    }
    // Seen holds the two refusals in the order the names were tried: the malformed name first, the
    // duplicate second.
    EXPECT_TRUE(Seen[0].contains(QStringLiteral("не подходит")));
    EXPECT_TRUE(Seen[1].contains(QStringLiteral("уже есть")));
}

// Drops a parameter onto the label and checks that a caption and a value text appear, and how
// ParamUsed decides whether a parameter is used.
TEST_F(TDesignerTest, ADroppedParameterBecomesTwoTextsAndIsStruckOut)
{
    // Nothing is selected beforehand, so the selection afterwards can only come from the inserted
    // pair.
    Designer->Scene().SelectNames({});
    // The count is taken before the example data is loaded; the check after the drop expects
    // exactly two more children than this.
    const int before = static_cast<int>(Workspace().Shablon().FirstReportPage()->Children().size());
    LoadExample();
    Designer->InsertParameter(QStringLiteral("Кромка L1 обозн."), QPointF(MmToUnits(2), MmToUnits(40)));
    EXPECT_EQ(static_cast<int>(Workspace().Shablon().FirstReportPage()->Children().size()), before + 2);
    const QStringList selected = Designer->Scene().SelectedNames();
    // Of the two new texts only the value text stays selected, and it holds the parameter in
    // square brackets.
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(static_cast<TMemoView*>(Object(selected[0]))->Text, QStringLiteral("[Кромка L1 обозн.]"));
    // ParamUsed finds the bracketed parameter name in the template's texts.
    EXPECT_TRUE(ParamUsed(Designer->Document(), QStringLiteral("Кромка L1 обозн.")));
    EXPECT_FALSE(ParamUsed(Designer->Document(), QStringLiteral("Нет такого")));
    // The transliterated form uses its parameter too; a name that merely
    // starts the same does not.
    static_cast<TMemoView*>(Object(selected[0]))->Text = QStringLiteral("[TV:Кромка L2 обозн.]");
    // The text is rewritten directly, outside the undo stack, only to test ParamUsed on the TV:
    // form.
    EXPECT_TRUE(ParamUsed(Designer->Document(), QStringLiteral("Кромка L2 обозн.")));
    // "Кромка L2" is a prefix of the name in the text, yet counts as unused: the whole name must
    // match.
    EXPECT_FALSE(ParamUsed(Designer->Document(), QStringLiteral("Кромка L2")));

    // Dropped near the label's right and bottom edges, the pair stays on it.
    const TReportPage* page = Workspace().Shablon().FirstReportPage();
    // A drop 3 mm from the right edge and 1 mm from the bottom must be pulled inward so the value
    // text still fits on the page.
    Designer->InsertParameter(QStringLiteral("Материал"), QPointF(page->Width - MmToUnits(3), page->Height - MmToUnits(1)));
    const auto* value = Object(Designer->Scene().SelectedNames().value(0));
    ASSERT_NE(value, nullptr);
    // The 0.01 allowance absorbs rounding in the unit conversion.
    EXPECT_LE(value->Left + value->Width, page->Width + 0.01);
    EXPECT_LE(value->Top + value->Height, page->Height + 0.01);
    // Pulled inward only that far, the value text still starts at least 25 mm from the left edge.
    EXPECT_GT(value->Left, MmToUnits(25) - 0.01) << "the caption sits to its left, on the label";
}

// By keyboard: Enter in the parameter list puts the parameter on the label,
// below what is there, selected, with the canvas taking the focus.
TEST_F(TDesignerTest, EnterInTheParameterListPutsTheParameterOnTheLabel)
{
    // Keyboard focus is given only inside the active window, so the test waits until the window
    // manager has activated it.
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    LoadExample();
    Designer->Scene().SelectNames({});
    const TReportPage* page = Workspace().Shablon().FirstReportPage();
    const int before = static_cast<int>(page->Children().size());
    TParameterPanel& list = Designer->ParamsPanel();
    // Exactly one item in the parameter list carries that text.
    const QList<QListWidgetItem*> found = list.findItems(QStringLiteral("Материал"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list.setCurrentItem(found.front());
    list.setFocus();
    // Focus can arrive later than setFocus returns, so the test waits up to five seconds before
    // pressing Return.
    ASSERT_TRUE(QTest::qWaitFor([&list] { return QApplication::focusWidget() == &list; }, 5000));
    QTest::keyClick(&list, Qt::Key_Return);
    // Return inserts the same caption and value pair that a drop would.
    EXPECT_EQ(static_cast<int>(page->Children().size()), before + 2);
    const auto* value = static_cast<TMemoView*>(Object(Designer->Scene().SelectedNames().value(0)));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Text, QStringLiteral("[Материал]"));
    // With no drop point, the pair is placed below the existing objects but must still lie on the
    // page.
    EXPECT_LE(value->Top + value->Height, page->Height + 0.01) << "on the label";
    EXPECT_EQ(QApplication::focusWidget(), &Designer->View());
}

// Checks the question about unsaved changes when a new template is started, and that opening a
// template by command asks nothing.
TEST_F(TDesignerTest, UnsavedChangesAreAskedAboutBeforeAnotherTemplate)
{
    Designer->InsertObject(TInsertTool::Shape, QRectF(10, 10, 40, 40));
    // The window's modified mark follows the designer's unsaved edit.
    EXPECT_TRUE(Window->isWindowModified());
    const QByteArray changed = Xml();
    Answer([](QWidget* dialog) { Press(dialog, 2); }); // cancel
    Window->Action(QStringLiteral("ActionNewShablon"))->trigger();
    // After Cancel the edited template is kept as it was.
    EXPECT_EQ(Xml(), changed);
    EXPECT_EQ(Seen.last(), QStringLiteral("Шаблон изменён. Сохранить изменения?"));
    // Two dialogs come in turn this time, the save question and then the one about standard
    // parameters, answered in that order.
    Answer([](QWidget* dialog) { Press(dialog, 7); }); // do not save
    Answer([](QWidget* dialog) { Press(dialog, 7); }); // no standard parameters
    Window->Action(QStringLiteral("ActionNewShablon"))->trigger();
    // A new, empty template replaced the edited one and is not marked as modified.
    EXPECT_NE(Xml(), changed);
    EXPECT_FALSE(Window->isWindowModified());
    // A template opened by a command never asks.
    Designer->InsertObject(TInsertTool::Line, QRectF(10, 10, 40, 0));
    Window->WMCopyData(QStringLiteral("/SHABLONFILE=") + Program + QStringLiteral("TavkiShab.tv"));
    EXPECT_NE(Object(QStringLiteral("PartBarcode")), nullptr);
}

// Saves a designed template to a .tvx file, reopens it, and expects identical XML and no unsaved
// mark.
TEST_F(TDesignerTest, SavedAndReopenedAsDesigned)
{
    Designer->InsertObject(TInsertTool::Memo, QRectF(MmToUnits(3), MmToUnits(3), MmToUnits(20), MmToUnits(5)));
    const QByteArray designed = Xml();
    const QString file = Path(QStringLiteral("mine.tvx"));
    ASSERT_TRUE(Workspace().SaveShablonToFile(file));
    // The save went through the workspace, not the designer's save action, so the designer is told
    // explicitly that its document is saved.
    Designer->MarkSaved();
    ASSERT_TRUE(Workspace().OpenShablonFile(file, true, true));
    QByteArray reopened = Xml();
    // The save and open round trip must reproduce the template byte for byte.
    EXPECT_EQ(reopened, designed);
    EXPECT_FALSE(Designer->Modified());
}

// Renders a label without variables in the designer and through PDF export, rasterises both, and
// compares their dark pixels.
TEST_F(TDesignerTest, WhatTheDesignerShowsIsWhatPrints)
{
    // A label without variables: the designer and the printed page show
    // the same ink.
    Answer([](QWidget* dialog) { Press(dialog, 7); });
    // A fresh template, so only the two objects added below carry ink.
    Window->Action(QStringLiteral("ActionNewShablon"))->trigger();
    TReportPage* page = Workspace().Shablon().FirstReportPage();
    // The objects are added to the page model directly, outside the undo stack; the scene learns
    // of them only through ReloadFromWorkspace below.
    auto memo = std::make_unique<TMemoView>();
    memo->Name = QStringLiteral("Title");
    memo->Left = MmToUnits(4);
    memo->Top = MmToUnits(4);
    memo->Width = MmToUnits(60);
    memo->Height = MmToUnits(10);
    memo->Text = QStringLiteral("ШКАФ 2400");
    memo->ParentFont = false;
    memo->Font.Height = -27;
    memo->Frame.Typ = 15;
    page->AddChild(std::move(memo));
    auto code = std::make_unique<TBarcodeView>();
    code->Name = QStringLiteral("Code");
    code->BarType = QStringLiteral("bcCode128");
    code->Text = QStringLiteral("Z-102-17");
    code->Left = MmToUnits(4);
    code->Top = MmToUnits(20);
    code->Width = MmToUnits(60);
    code->Height = MmToUnits(20);
    page->AddChild(std::move(code));
    // The scene is rebuilt from the workspace, since the model was changed behind its back.
    Designer->ReloadFromWorkspace();
    // Grid and selection marks are turned off so the rendered image shows only what would print.
    Designer->Scene().SetGridVisible(false);
    Designer->Scene().clearSelection();

    // Scene rendering uses scale pixels per layout unit and the PDF is rasterised at 96 × scale
    // dpi; the two images are compared pixel for pixel on that basis.
    const double scale = 2;
    const QSize pixels(qRound(page->Width * scale), qRound(page->Height * scale));
    QImage shown(pixels, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter painter(&shown);
        painter.setRenderHint(QPainter::Antialiasing);
        // The page rectangle of the scene is drawn into the whole image, with antialiasing like a
        // printed page.
        Designer->Scene().render(&painter, QRectF(QPointF(0, 0), pixels), Designer->Scene().PageRect());
    }
    // The sheet is exactly the label's size in millimetres, so the PDF page holds a single label.
    TSheet sheet;
    sheet.Width = UnitsToMm(page->Width);
    sheet.Height = UnitsToMm(page->Height);
    TPreparedReport report;
    // A data source of one record in which no field has a value; the label uses no variables
    // anyway.
    struct TOne : TLabelSource
    {
        int RowCount() const override { return 1; }
        bool Value(int, const QString&, QString&) const override { return false; }
    };
    // One report item: the layout built for the sheet, with the one-record source.
    report.AddItem(TPrintLayout::Build(Workspace().Shablon(), sheet), std::make_shared<TOne>());
    const QString pdf = Path(QStringLiteral("page.pdf"));
    ASSERT_TRUE(ExportPdf(report, pdf).Ok);
    // pdftoppm with -singlefile writes the page as page.png next to the PDF, read below.
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(96 * scale), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, Path(QStringLiteral("page"))});
    const QImage printed = QImage(Path(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(printed.isNull());
    int ink = 0;
    int differ = 0;
    // A two-pixel border on each side is skipped to ignore edge rounding, and only the area common
    // to both images is compared.
    for (int y = 2; y < std::min(shown.height(), printed.height()) - 2; ++y) {
        for (int x = 2; x < std::min(shown.width(), printed.width()) - 2; ++x) {
            // A pixel counts as ink when its gray level is below 128, on a scale of 0 to 255.
            const bool a = qGray(shown.pixel(x, y)) < 128;
            const bool b = qGray(printed.pixel(x, y)) < 128;
            // ink counts pixels dark in either image and differ those dark in only one; for 5000
            // ink pixels up to 499 may differ.
            ink += a || b;
            differ += a != b;
        }
    }
    // At least 1000 ink pixels, so that two blank images cannot pass the comparison.
    ASSERT_GT(ink, 1000);
    EXPECT_LT(differ, ink / 10) << differ << " of " << ink << " ink pixels differ";
}

// Enters a negative gap in the page setup, dismisses the refusal, corrects the gap in the
// still-open dialog, and expects only the corrected value stored.
TEST_F(TDesignerTest, PageSetupRefusesLabelsOnTopOfEachOther)
{
    // The first handler serves the page setup: it types -90 into the X gap and presses OK from a
    // zero-delay timer, so the click is handled by the dialog's own event loop after the handler
    // returns.
    Answer([](QWidget* dialog) {
        auto* dx = dialog->findChild<QLineEdit*>(QStringLiteral("edDx"));
        dx->setText(QStringLiteral("-90"));
        // The refusal, then a sane gap.
        QTimer::singleShot(0, dialog, [dialog, dx] {
            Press(dialog, "btnOk");
        });
        Q_UNUSED(dx);
    });
    // The second handler serves the refusal message; after it closes, the timer finds the page
    // setup still modal, types 3 and presses OK again.
    Answer([](QWidget* message) {
        Press(message, 1);
        QTimer::singleShot(0, [] {
            QWidget* setup = QApplication::activeModalWidget();
            setup->findChild<QLineEdit*>(QStringLiteral("edDx"))->setText(QStringLiteral("3"));
            Press(setup, "btnOk");
        });
    });
    Window->Action(QStringLiteral("ActionEditPage"))->trigger();
    // The refusal text names the X axis.
    EXPECT_TRUE(Seen.last().contains(QStringLiteral("по оси X")));
    // Only the corrected gap reaches the stored parameters; the refused -90 never does.
    EXPECT_DOUBLE_EQ(Workspace().ParamTavka.dx, 3);
}

// Preview, a closed page setup and a run on the same template keep the
// unsaved mark and the undo history; a run that must load another
// template asks about the unsaved label first.
TEST_F(TDesignerTest, APreviewOrPageSetupKeepsTheUnsavedLabel)
{
    // The example data gives the label a template file of its own, which is read before and after
    // the page change.
    LoadExample();
    // A label without unsaved edits has its new page written into its
    // file at once.
    const QString file = Designer->ShablonFile();
    const QByteArray before = ReadTestFile(file);
    Answer([](QWidget* dialog) {
        // The label width becomes 82 mm, so the file written must differ from the one read before.
        dialog->findChild<QLineEdit*>(QStringLiteral("LabelWidthE"))->setText(QStringLiteral("82"));
        Press(dialog, "btnOk");
    });
    Window->Action(QStringLiteral("ActionEditPage"))->trigger();
    EXPECT_FALSE(Window->isWindowModified()) << "saved with the page";
    // The status line confirms that the parameters were written into the template.
    EXPECT_TRUE(Window->findChild<QLabel*>(QStringLiteral("DesignerStatus"))->text().contains(QStringLiteral("записаны в шаблон")))
        << "and said";
    const QByteArray onDisk = ReadTestFile(file);
    EXPECT_NE(onDisk, before);

    Designer->InsertObject(TInsertTool::Shape, QRectF(10, 10, 40, 40));
    ASSERT_TRUE(Window->isWindowModified());
    // The depth of the undo stack is kept to show that the preview below adds and removes nothing.
    const int steps = Designer->UndoStack().count();

    // The preview dialog is rejected at once; only its effect on the unsaved state matters.
    Answer([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    Window->Action(QStringLiteral("ActionShowPreview"))->trigger();
    EXPECT_TRUE(Window->isWindowModified()) << "after a preview";
    EXPECT_EQ(Designer->UndoStack().count(), steps);

    // Page setup OK while the label has unsaved edits: the file on disk
    // is not touched, the new page joins the unsaved edits as one more
    // step; the undo history stays.
    Answer([](QWidget* dialog) { Press(dialog, "btnOk"); });
    Window->Action(QStringLiteral("ActionEditPage"))->trigger();
    EXPECT_EQ(Designer->UndoStack().count(), steps + 1);
    EXPECT_TRUE(Window->isWindowModified()) << "the page waits with the edits";
    EXPECT_EQ(ReadTestFile(file), onDisk);
    EXPECT_TRUE(Designer->UndoStack().canUndo());


    // A row naming another template: asked first; Cancel keeps the label
    // and prints nothing.
    Designer->InsertObject(TInsertTool::Line, QRectF(10, 60, 40, 0));
    const QByteArray changed = Xml();
    const QString other = Path(QStringLiteral("other.tv"));
    // A copy of the shipped template under another name, so the data row names a template other
    // than the one being edited.
    ASSERT_TRUE(QFile::copy(Program + QStringLiteral("TavkiShab.tv"), other));
    // The data table gains a column for the template name, and the first row's cell is set to the
    // copy's path.
    Workspace().AddDataParam(QStringLiteral("Шаблон тавки"));
    TDataTable& table = Workspace().Table();
    table.SetCellText(0, table.FindColumnByName(QStringLiteral("Шаблон тавки")), other);
    Answer([](QWidget* dialog) { Press(dialog, 2); });
    Window->Action(QStringLiteral("ActionShowPreview"))->trigger();
    EXPECT_EQ(Seen.last(), QStringLiteral("Шаблон изменён. Сохранить изменения?"));
    // After Cancel, neither the other template was loaded nor the unsaved label lost.
    EXPECT_EQ(Xml(), changed);
    EXPECT_TRUE(Window->isWindowModified());
}

// "Выход" leaves without the closing question, but never with an unsaved
// label unasked.
TEST_F(TDesignerTest, ExitAsksAboutAnUnsavedLabel)
{
    // An unsaved edit, so exiting must ask first.
    Designer->InsertObject(TInsertTool::Shape, QRectF(10, 10, 40, 40));
    QAction* exit = Window->findChild<QAction*>(QStringLiteral("ItemExit"));
    ASSERT_NE(exit, nullptr);
    Answer([](QWidget* dialog) { Press(dialog, 2); }); // cancel
    exit->trigger();
    // With Cancel the window stays open.
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Seen.last(), QStringLiteral("Шаблон изменён. Сохранить изменения?"));
    Answer([](QWidget* dialog) { Press(dialog, 7); }); // leave it unsaved
    exit->trigger();
    // The second answer leaves the label unsaved and the window closes with no further question
    // queued.
    EXPECT_FALSE(Window->isVisible()) << "no closing question after the answer";
}

// The barcode editor names the character the kind cannot take and offers
// the transliterated form, which encodes.
TEST_F(TDesignerTest, TheBarcodeEditorWarnsOfValuesItCannotEncode)
{
    // Builds a barcode editor on a standalone barcode whose expression cannot be encoded, checks
    // the warning, then accepts the transliterated form.
    LoadExample();
    // The barcode lives only in this test and is never added to the template; the editor reads and
    // reports its settings.
    TBarcodeView barcode;
    barcode.BarType = QStringLiteral("bcCode128");
    barcode.Expression = QStringLiteral("[ID детали]");
    // The callback forwards the editor's check to the workspace and hands back the problem message
    // and the transliterated expression as a pair.
    TBarcodeEditor editor(barcode, {QStringLiteral("ID детали")}, Window.get(), [this](const QString& kind, const QString& expression, bool check) {
        const auto problem = Workspace().BarcodeDataProblem(kind, expression, check);
        return std::pair{problem.Message, problem.Transliterated};
    });
    EXPECT_EQ(editor.Kind()->currentText(), QStringLiteral("Code 128")) << "the kind by the name people know";
    EXPECT_FALSE(editor.DataWarning()->isHidden());
    // The warning quotes a character in guillemets and names the kind by its display name.
    EXPECT_TRUE(editor.DataWarning()->text().contains(QStringLiteral("«З»")) &&
                editor.DataWarning()->text().contains(QStringLiteral("Code 128")))
        << editor.DataWarning()->text().toStdString();
    ASSERT_FALSE(editor.UseTransliteration()->isHidden());
    // The click rewrites the expression into its TV: form, which then encodes, so the warning
    // hides.
    editor.UseTransliteration()->click();
    EXPECT_EQ(editor.Expression()->currentText(), QStringLiteral("[TV:ID детали]"));
    EXPECT_TRUE(editor.DataWarning()->isHidden());
    // Attributes returns property name and value pairs in stored form: the engine's name
    // bcCode128, not the "Code 128" the list shows.
    const auto attributes = editor.Attributes();
    EXPECT_TRUE(attributes.contains({QStringLiteral("BarType"), QStringLiteral("bcCode128")}));
    EXPECT_TRUE(attributes.contains({QStringLiteral("Expression"), QStringLiteral("[TV:ID детали]")}));
}

// The label's own size: set in page setup (refused when it does not fit
// the sheet) and, with nothing selected, in the inspector, undoably.
TEST_F(TDesignerTest, TheLabelSizeIsSetInPageSetupAndTheInspector)
{
    // Sets the label size through a chain of four dialogs, checks the messages and the scene, then
    // changes the width from the inspector and undoes it.
    const TReportPage* label = Workspace().Shablon().FirstReportPage();
    // First handler: a width of 5000 mm that cannot fit, with OK pressed from a timer inside the
    // dialog's loop.
    Answer([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("LabelWidthE"))->setText(QStringLiteral("5000"));
        QTimer::singleShot(0, dialog, [dialog] { Press(dialog, "btnOk"); });
    });
    // Second handler: the refusal is closed, then the still-open setup gets 58 × 40 mm and OK
    // again.
    Answer([](QWidget* message) {
        Press(message, 1);
        QTimer::singleShot(0, [] {
            QWidget* setup = QApplication::activeModalWidget();
            setup->findChild<QLineEdit*>(QStringLiteral("LabelWidthE"))->setText(QStringLiteral("58"));
            setup->findChild<QLineEdit*>(QStringLiteral("LabelHeightE"))->setText(QStringLiteral("40"));
            Press(setup, "btnOk");
        });
    });
    // The smaller label leaves objects outside: said, "Нет" keeps the
    // dialog open, "Да" takes the size.
    Answer([](QWidget* warning) {
        // This first warning is answered with 7, which keeps the setup open; the timer presses its
        // OK once more and so raises the same warning a second time.
        Press(warning, 7);
        QTimer::singleShot(0, [] { Press(QApplication::activeModalWidget(), "btnOk"); });
    });
    // The second warning takes answer 6, which accepts the size.
    Answer([](QWidget* warning) { Press(warning, 6); });
    Window->Action(QStringLiteral("ActionEditPage"))->trigger();
    // Exactly three messages: the refusal and the two warnings about objects outside.
    ASSERT_EQ(Seen.size(), 3) << Seen.join(u'|').toStdString();
    EXPECT_TRUE(Seen[0].contains(QStringLiteral("не помещается"))) << Seen[0].toStdString();
    EXPECT_TRUE(Seen[1].contains(QStringLiteral("На тавке 58 × 40 мм за её границами окажутся"))) << Seen[1].toStdString();
    // Opened again and confirmed as it is: nothing new outside, no question.
    Answer([](QWidget* dialog) { Press(dialog, "btnOk"); });
    Window->Action(QStringLiteral("ActionEditPage"))->trigger();
    // Confirming the unchanged size adds no message, since nothing new falls outside.
    EXPECT_EQ(Seen.size(), 3) << Seen.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(label->PaperWidth, 58);
    EXPECT_DOUBLE_EQ(label->PaperHeight, 40);
    // The scene is the label plus 20 mm on each side: a 58 mm label gives a 98 mm wide scene, in
    // layout units.
    EXPECT_DOUBLE_EQ(Designer->Scene().sceneRect().width(), label->Width + 2 * MmToUnits(20)) << "the designer follows";

    // With nothing selected the inspector shows the label's own properties.
    Designer->Scene().clearSelection();
    Designer->InspectorAction()->setChecked(true);
    auto* width = qobject_cast<QDoubleSpinBox*>(Designer->Inspector().EditorOf(QStringLiteral("PaperWidth")));
    ASSERT_NE(width, nullptr) << "nothing selected: the label's own properties";
    EXPECT_DOUBLE_EQ(width->value(), 58);
    width->setValue(70);
    // Committed through editingFinished, the new width is an undoable edit that also marks the
    // window as modified.
    emit width->editingFinished();
    EXPECT_DOUBLE_EQ(label->PaperWidth, 70);
    EXPECT_TRUE(Window->isWindowModified());
    Designer->UndoStack().undo();
    EXPECT_DOUBLE_EQ(label->PaperWidth, 58);
}

// A saved template gets the extension of the filter chosen (for a
// template never saved the first; else its own file's kind), becomes the
// current template (the title says so), and the open dialog lists every
// template kind at once.
TEST_F(TDesignerTest, TemplatesAreSavedAndOpenedUnderTheirOwnNames)
{
    // The workspace starts a template that has never been saved, so the save dialog must propose
    // the first filter's extension.
    Workspace().NewShablon();
    Designer->InsertObject(TInsertTool::Shape, QRectF(10, 10, 40, 40));
    QString filters;
    // The handler records the offered filters, then lets the fixture's ChooseFile helper accept
    // the name "mine", given without extension.
    Answer([this, &filters](QWidget* dialog) {
        filters = qobject_cast<QFileDialog*>(dialog)->nameFilters().join(u'|');
        ChooseFile(Path(QStringLiteral("mine")))(dialog);
    });
    Window->Action(QStringLiteral("ActionSaveShablon"))->trigger();
    EXPECT_TRUE(filters.startsWith(QStringLiteral("Расширенный шаблон тавки"))) << filters.toStdString();
    // The missing extension is taken from the first filter, .tvx.
    ASSERT_TRUE(QFile::exists(Path(QStringLiteral("mine.tvx")))) << "the extension of the first filter";
    EXPECT_EQ(Workspace().ShablonFile(), Path(QStringLiteral("mine.tvx")));
    EXPECT_TRUE(Window->windowTitle().contains(QStringLiteral("mine.tvx"))) << Window->windowTitle().toStdString();
    EXPECT_FALSE(Window->isWindowModified());
    // The template now has a .tvx file of its own, so a name without extension again becomes .tvx.
    Answer(ChooseFile(Path(QStringLiteral("copy"))));
    Window->Action(QStringLiteral("ActionSaveShablon"))->trigger();
    EXPECT_EQ(Workspace().ShablonFile(), Path(QStringLiteral("copy.tvx")));

    QStringList openFilters;
    // The open dialog is only inspected for its filters and then rejected.
    Answer([&openFilters](QWidget* dialog) {
        openFilters = qobject_cast<QFileDialog*>(dialog)->nameFilters();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    Window->Action(QStringLiteral("ActionOpenShablon"))->trigger();
    ASSERT_FALSE(openFilters.isEmpty());
    // The first filter combines all three template extensions.
    EXPECT_EQ(openFilters.front(), QStringLiteral("Все подходящие файлы (*.tvx *.tv *.tsb)"));
}

// "Сохранить шаблон" stands in the template's own folder with its name, so
// that Enter saves it in place; another file that is there is replaced
// only when the person says so. "Да" to the question about an unsaved
// label saves the same way.
TEST_F(TDesignerTest, SavingProposesTheTemplatesOwnFolderAndNameAndAsksBeforeReplacingAnother)
{
    QDir().mkpath(Path(QStringLiteral("shop")));
    const QString own = Path(QStringLiteral("shop/roll.tv"));
    const QString other = Path(QStringLiteral("shop/sheet.tv"));
    // own is a real template; other holds a fixed text, so any overwrite of it would show.
    ASSERT_TRUE(QFile::copy(Program + QStringLiteral("TavkiShab.tv"), own));
    WriteTestFile(other, "the A4 label");
    // The opened file becomes the current template, with its folder and name proposed on saving.
    ASSERT_TRUE(Workspace().OpenShablonFile(own, true, true));
    QString folder;
    QString name;
    // Looks where the dialog stands, then presses Enter.
    auto enter = [&folder, &name](QWidget* dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(chooser, nullptr);
        folder = chooser->directory().absolutePath();
        auto* edit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        name = edit->text();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
    };

    Designer->InsertObject(TInsertTool::Shape, QRectF(10, 10, 40, 40));
    // The file's content before saving, to show the save wrote into it.
    QByteArray saved = ReadTestFile(own);
    Answer(enter);
    Window->Action(QStringLiteral("ActionSaveShablon"))->trigger();
    EXPECT_EQ(folder, Path(QStringLiteral("shop")));
    EXPECT_EQ(name, QStringLiteral("roll.tv"));
    EXPECT_NE(ReadTestFile(own), saved) << "saved in place";
    EXPECT_FALSE(Window->isWindowModified());
    // Saved in place, the current template stays the same file.
    EXPECT_EQ(Workspace().ShablonFile(), own);

    // Another template's name: asked; "Нет" brings the dialog back with
    // that name, and cancelling it writes nothing.
    Designer->InsertObject(TInsertTool::Line, QRectF(10, 60, 40, 0));
    // Three handlers in turn: the save dialog gets sheet.tv and Return, the replace question gets
    // 7, and the dialog shown again is read and rejected.
    Answer([](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        edit->setText(QStringLiteral("sheet.tv"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    Answer([](QWidget* question) { Press(question, 7); });
    QString again;
    Answer([&again](QWidget* dialog) {
        again = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    Window->Action(QStringLiteral("ActionSaveShablon"))->trigger();
    ASSERT_FALSE(Seen.isEmpty());
    // The question names the full path of the file that would be replaced.
    EXPECT_EQ(Seen.last(), QStringLiteral("Файл %1 уже существует. Заменить его?").arg(other));
    EXPECT_EQ(again, QStringLiteral("sheet.tv"));
    // The existing file keeps its text, since nothing was written.
    EXPECT_EQ(ReadTestFile(other), QByteArray("the A4 label"));
    EXPECT_TRUE(Window->isWindowModified());

    // "Да" to "Шаблон изменён. Сохранить изменения?": the same dialog, Enter
    // saves in place.
    folder.clear();
    // The captured folder and name are emptied so that values left from the first save cannot pass
    // the checks below.
    name.clear();
    saved = ReadTestFile(own);
    // Answer 6 to the save question (the "Да" of the comment above), then the save dialog accepted
    // with Return, then 7 to the new template's question about standard parameters.
    Answer([](QWidget* question) { Press(question, 6); });
    Answer(enter);
    Answer([](QWidget* standard) { Press(standard, 7); });
    Window->Action(QStringLiteral("ActionNewShablon"))->trigger();
    EXPECT_EQ(folder, Path(QStringLiteral("shop")));
    EXPECT_EQ(name, QStringLiteral("roll.tv"));
    EXPECT_NE(ReadTestFile(own), saved);
    // The saved file has two line elements; the count of 2 includes the line drawn before the
    // refused replacement.
    EXPECT_EQ(ReadTestFile(own).count("<TfrxLineView"), 2) << "with the line drawn since";
    EXPECT_EQ(ReadTestFile(other), QByteArray("the A4 label"));
}

// The page setup says before OK that it writes the template file; Ctrl+Z
// afterwards takes the previous setup back and writes that, Ctrl+Y the new
// one again. With unsaved edits on the label neither writes the file.
TEST_F(TDesignerTest, PageSetupSaysItWritesTheTemplateAndCtrlZWritesThePreviousBack)
{
    // Saved and reopened from roll.tv, so the template has a file of its own and no unsaved edits.
    const QString file = Path(QStringLiteral("roll.tv"));
    ASSERT_TRUE(Workspace().SaveShablonToFile(file));
    ASSERT_TRUE(Workspace().OpenShablonFile(file, true, true));
    const TReportPage* label = Workspace().Shablon().FirstReportPage();
    const double width = label->PaperWidth;
    const QByteArray before = ReadTestFile(file);
    bool noted = false;
    QString note;
    // Returns a page setup handler that records whether the note about writing the file exists and
    // is visible, with its text, then types the width and presses OK; millimetres points to a
    // string literal, so it outlives the handler.
    auto setWidth = [&noted, &note](const char* millimetres) {
        return [&noted, &note, millimetres](QWidget* dialog) {
            auto* said = dialog->findChild<QLabel*>(QStringLiteral("PageSetupWriteNote"));
            noted = said && !said->isHidden();
            note = said ? said->text() : QString();
            dialog->findChild<QLineEdit*>(QStringLiteral("LabelWidthE"))->setText(QString::fromLatin1(millimetres));
            Press(dialog, "btnOk");
        };
    };
    // After the modal dialog closes, the main window must be active again before shortcuts can
    // reach the canvas.
    auto keys = [this](const QKeySequence& sequence) {
        // Back in the window the dialog left.
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        Designer->View().setFocus();
        QTest::keySequence(&Designer->View(), sequence);
    };

    Answer(setWidth("82"));
    Window->Action(QStringLiteral("ActionEditPage"))->trigger();
    EXPECT_TRUE(noted);
    EXPECT_TRUE(note.contains(QStringLiteral("roll.tv"))) << note.toStdString();
    // The file as written for 82 mm, to compare against after redo.
    const QByteArray written = ReadTestFile(file);
    EXPECT_NE(written, before);
    EXPECT_FALSE(Window->isWindowModified());

    // Undo restores the previous width and writes that setup back, so the file equals its first
    // content exactly.
    keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_DOUBLE_EQ(label->PaperWidth, width);
    EXPECT_EQ(ReadTestFile(file), before) << "the previous setup written back";
    EXPECT_FALSE(Window->isWindowModified());
    EXPECT_TRUE(Window->findChild<QLabel*>(QStringLiteral("DesignerStatus"))->text().contains(QStringLiteral("Прежние параметры страницы")));
    // Redo writes the 82 mm setup again, byte for byte as before.
    keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_DOUBLE_EQ(label->PaperWidth, 82);
    EXPECT_EQ(ReadTestFile(file), written);
    EXPECT_FALSE(Window->isWindowModified());

    // Unsaved edits: nothing said of the file, nothing written either way.
    Designer->InsertObject(TInsertTool::Shape, QRectF(10, 10, 40, 40));
    Answer(setWidth("90"));
    Window->Action(QStringLiteral("ActionEditPage"))->trigger();
    // With unsaved edits on the label the note is absent or hidden.
    EXPECT_FALSE(noted);
    EXPECT_DOUBLE_EQ(label->PaperWidth, 90);
    EXPECT_EQ(ReadTestFile(file), written);
    // Undo of the page step only changes the label in memory; the file keeps the 82 mm setup and
    // the window stays modified.
    keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_DOUBLE_EQ(label->PaperWidth, 82);
    EXPECT_EQ(ReadTestFile(file), written);
    EXPECT_TRUE(Window->isWindowModified());
}

// A new part sketch reads the shop's own columns, lands inside the label
// at a size that fits, and the inspector says when its sizes have no room.
TEST_F(TDesignerTest, ANewPartSketchReadsTheShopsColumnsFitsTheLabelAndSaysWhatItLeavesOut)
{
    // Opens a data file with the shop's own column names, inserts sketches in three placements,
    // then checks the inspector note about sizes that have no room.
    const QString data = Path(QStringLiteral("own.tav"));
    // The data starts with a UTF-8 byte order mark; columns are tab-separated, rows end in CR LF,
    // and there is one record.
    WriteTestFile(data, "\xEF\xBB\xBF"
                        "Деталь\tДлина\tШирина\tКромка L1\tТолщина кромки W1\r\nБок\t720\t560\tПВХ\t2\r\n");
    ASSERT_TRUE(Workspace().OpenDataFile(data));
    // One placement: the label size, and where the sketch is inserted in millimetres; a zero width
    // and height stand for a click.
    struct Case
    {
        const char* Name;
        double LabelWidth, LabelHeight; // mm
        QRectF Placed;                  // mm: a click (no size) or a drawn box
    };
    const Case cases[] = {
        {"a click near a roll label's corner", 58, 40, QRectF(50, 35, 0, 0)},
        {"a click on a label smaller than the sketch", 30, 20, QRectF(5, 5, 0, 0)},
        {"a box drawn across the label's edge", 58, 40, QRectF(40, 30, 30, 20)},
    };
    // Each case sets the label size, inserts a sketch, checks its expressions and bounds, and
    // deletes it so the next case starts clean.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Designer->SetLabelSize(QStringLiteral("PaperWidth"), c.LabelWidth, QString());
        Designer->SetLabelSize(QStringLiteral("PaperHeight"), c.LabelHeight, QString());
        const TReportPage* label = Workspace().Shablon().FirstReportPage();
        Designer->InsertObject(TInsertTool::PartSketch, QRectF(MmToUnits(c.Placed.x()), MmToUnits(c.Placed.y()),
                                                                MmToUnits(c.Placed.width()), MmToUnits(c.Placed.height())));
        const QStringList selected = Designer->Scene().SelectedNames();
        ASSERT_EQ(selected.size(), 1);
        auto* sketch = dynamic_cast<TPartSketchView*>(Object(selected.front()));
        ASSERT_NE(sketch, nullptr);
        // Each expression comes from the data column whose header matches that side of the part.
        EXPECT_EQ(sketch->LengthExpr, QStringLiteral("[Длина]"));
        EXPECT_EQ(sketch->WidthExpr, QStringLiteral("[Ширина]"));
        EXPECT_EQ(sketch->EdgeL1, QStringLiteral("[Кромка L1]"));
        EXPECT_EQ(sketch->EdgeW1Thick, QStringLiteral("[Толщина кромки W1]"));
        EXPECT_TRUE(sketch->EdgeL2.isEmpty() && sketch->EdgeL2Thick.isEmpty()) << "no column of the shop's says it";
        // The sketch lies entirely on the label, with 0.01 units of rounding allowed, even when
        // the click was near a corner or the box crossed the edge.
        EXPECT_GE(sketch->Left, 0);
        EXPECT_GE(sketch->Top, 0);
        EXPECT_LE(sketch->Left + sketch->Width, label->Width + 0.01);
        EXPECT_LE(sketch->Top + sketch->Height, label->Height + 0.01);
        // At least 5 mm each way, even on the 30 × 20 mm label that is smaller than a sketch's
        // usual size.
        EXPECT_GE(sketch->Width, MmToUnits(5));
        EXPECT_GE(sketch->Height, MmToUnits(5));
        QString outside;
        QStringList names;
        // ErrorInvalidSizeElem fills names with the objects out of bounds; the new sketch must not
        // be among them.
        Workspace().ErrorInvalidSizeElem(outside, &names);
        EXPECT_FALSE(names.contains(sketch->Name)) << outside.toStdString();
        // The inserted sketch is still the selection, so this removes it.
        Designer->DeleteSelection();
    }

    // The inspector: a sketch too small for its sizes anywhere in its box
    // says so; grown, it shows them and says nothing.
    Designer->SetLabelSize(QStringLiteral("PaperWidth"), 80, QString());
    Designer->SetLabelSize(QStringLiteral("PaperHeight"), 50, QString());
    // A 10 × 7 mm sketch on an 80 × 50 mm label, too small for its sizes anywhere in its box.
    Designer->InsertObject(TInsertTool::PartSketch, QRectF(MmToUnits(2), MmToUnits(2), MmToUnits(10), MmToUnits(7)));
    Designer->InspectorAction()->setChecked(true);
    QLabel* note = Designer->Inspector().Note();
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().contains(QStringLiteral("длина и ширина"))) << note->text().toStdString();
    // Grown to 76 × 46 mm from a 2 mm offset, the sketch ends at 78 × 48 mm, inside the label,
    // with room for its sizes.
    Designer->SetAttribute(QStringLiteral("Width"), FormatFloat(MmToUnits(76)), QString());
    Designer->SetAttribute(QStringLiteral("Height"), FormatFloat(MmToUnits(46)), QString());
    EXPECT_TRUE(note->isHidden()) << note->text().toStdString();
    // With sizes switched off, shrinking back to 10 mm leaves nothing to report.
    Designer->SetAttribute(QStringLiteral("ShowSizes"), QStringLiteral("False"), QString());
    Designer->SetAttribute(QStringLiteral("Width"), FormatFloat(MmToUnits(10)), QString());
    EXPECT_TRUE(note->isHidden()) << "sizes switched off: nothing left out";

    // Showing the data, the note follows the record drawn and names only
    // what that record's drawing leaves out: a length too long to write
    // anywhere in the sketch, a thin strip with its sizes beside it.
    const QString records = Path(QStringLiteral("records.tav"));
    // Three records: a length written with many decimals, too long to place, a strip only 80 mm
    // wide, and a square part.
    WriteTestFile(records, "\xEF\xBB\xBF"
                           "Деталь\tДлина\tШирина\tКромка L1\tТолщина кромки W1\r\n"
                           "Длинная запись\t720,00000000000000000000000000000000\t560\tПВХ\t2\r\n"
                           "Планка\t560\t80\tПВХ\t2\r\n"
                           "Бок\t300\t300\tПВХ\t2\r\n");
    ASSERT_TRUE(Workspace().OpenDataFile(records));
    Designer->SetAttribute(QStringLiteral("ShowSizes"), QStringLiteral("True"), QString());
    // A 40 × 25 mm sketch with sizes on again.
    Designer->SetAttribute(QStringLiteral("Width"), FormatFloat(MmToUnits(40)), QString());
    Designer->SetAttribute(QStringLiteral("Height"), FormatFloat(MmToUnits(25)), QString());
    auto* showData = Designer->findChild<QCheckBox*>(QStringLiteral("cbShowData"));
    ASSERT_NE(showData, nullptr);
    showData->setChecked(true);
    struct Shown
    {
        int Row;
        const char* Note; // "" for none
    };
    // Row 0 is shown again at the end, so the note must come back after being hidden: it follows
    // the record drawn, not a past one.
    for (const Shown& shown : {Shown{0, "(длина)"}, Shown{1, ""}, Shown{2, ""}, Shown{0, "(длина)"}}) {
        SCOPED_TRACE(shown.Row);
        Workspace().SetFocusedRecord(Workspace().Table().RecordAtRow(shown.Row));
        // An empty Note string means no note is expected.
        if (*shown.Note) {
            EXPECT_FALSE(note->isHidden());
            EXPECT_TRUE(note->text().contains(QString::fromUtf8(shown.Note))) << note->text().toStdString();
        } else {
            EXPECT_TRUE(note->isHidden()) << note->text().toStdString();
        }
    }
    // Showing the data is switched off again when the test ends.
    showData->setChecked(false);
}

// The inspector speaks words, reads its captions whole and shows a font as
// it prints (the family drawn, the one asked for in a tooltip).
TEST_F(TDesignerTest, TheInspectorShowsWordsAndTheFontAsItPrints)
{
    // Checks that the alignment editor lists words while storing engine values, that captions fit
    // their column, and that the font button names the family actually used.
    Designer->InspectorAction()->setChecked(true);
    Designer->Scene().SelectNames({QStringLiteral("PartName")});
    auto* align = qobject_cast<QComboBox*>(Designer->Inspector().EditorOf(QStringLiteral("HAlign")));
    ASSERT_NE(align, nullptr);
    QStringList shown;
    for (int i = 0; i < align->count(); ++i)
        shown.append(align->itemText(i));
    // The list shows the four alignments in words, in this order.
    EXPECT_EQ(shown, (QStringList{"По левому краю", "По центру", "По правому краю", "По ширине"}));
    align->setCurrentIndex(1);
    // setCurrentIndex emits only currentIndexChanged, so activated is emitted by hand, as a
    // person's choice would emit it.
    emit align->activated(1);
    EXPECT_EQ(static_cast<TMemoView*>(Object(QStringLiteral("PartName")))->HAlign, QStringLiteral("haCenter"))
        << "the stored value stays the engine's";

    QTreeWidget* tree = Designer->Inspector().Tree();
    const QFontMetrics metrics(tree->font());
    // Column 0 is at least as wide as the longest caption measured in the tree's own font.
    EXPECT_GE(tree->columnWidth(0), metrics.horizontalAdvance(QStringLiteral("Выравнивание по горизонтали")))
        << "captions are not cut";

    auto* font = qobject_cast<QPushButton*>(Designer->Inspector().EditorOf(QStringLiteral("Font")));
    ASSERT_NE(font, nullptr);
    // The font the object prints with; QFontInfo then gives the family the font system actually
    // resolves for that name, which can differ when the asked family is not installed.
    const TFontSpec spec = EffectiveFont(*static_cast<TMemoView*>(Object(QStringLiteral("PartName"))));
    const QString drawn = QFontInfo(QFont(spec.Name)).family();
    // The button text begins with the resolved family followed by a comma.
    EXPECT_TRUE(font->text().startsWith(drawn + u',')) << font->text().toStdString();
    // Only when the resolved family differs must the tooltip name the one asked for.
    if (drawn != spec.Name) {
        EXPECT_TRUE(font->toolTip().contains(spec.Name));
    }
    auto* family = Designer->findChild<QFontComboBox*>(QStringLiteral("cbFontName"));
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->currentFont().family(), drawn) << "the toolbar names the same family";
}

// A double-click in the parameter list selects, in the inspector, the
// first object whose name contains the parameter's name.
TEST_F(TDesignerTest, ADoubleClickedParameterSelectsAnObjectOfThatName)
{
    // Inserts a memo and renames it so that its name contains a parameter name.
    Designer->InsertObject(TInsertTool::Memo, QRectF(10, 10, 40, 20));
    const QString inserted = Designer->Scene().SelectedNames().value(0);
    ASSERT_FALSE(inserted.isEmpty());
    Designer->SetAttribute(QStringLiteral("Name"), QStringLiteral("Материал2"), QStringLiteral("name"));
    Designer->Scene().clearSelection();
    // The inspector is hidden first, so the check below shows that the lookup opens it.
    Designer->InspectorAction()->setChecked(false);
    // The match is by containment: "Материал2" contains "Материал".
    Designer->SelectByParameterName(QStringLiteral("Материал"));
    EXPECT_EQ(Designer->Scene().SelectedNames(), QStringList{QStringLiteral("Материал2")});
    EXPECT_TRUE(Designer->InspectorAction()->isChecked());
    // The inspector's object list names the selected object.
    EXPECT_EQ(Designer->Inspector().ObjectList()->currentText(), QStringLiteral("Материал2"));
}

// A part sketch inserted from its tool starts with the standard cutting
// parameters; the inspector offers the parameters for its expressions and
// edits them with undo.
TEST_F(TDesignerTest, APartSketchIsInsertedAndEditedInTheInspector)
{
    // Inserts a part sketch from its tool with the example parameters loaded, then edits two of
    // its properties through the inspector and undoes both.
    LoadExample();
    QAction* tool = Designer->findChild<QAction*>(QStringLiteral("InsertPartSketch"));
    ASSERT_NE(tool, nullptr);
    // The tool's action exists and carries an icon.
    EXPECT_FALSE(tool->icon().isNull());
    Designer->InsertObject(TInsertTool::PartSketch, QRectF(MmToUnits(2), MmToUnits(2), MmToUnits(40), MmToUnits(25)));
    const QStringList selected = Designer->Scene().SelectedNames();
    ASSERT_EQ(selected.size(), 1);
    auto* sketch = dynamic_cast<TPartSketchView*>(Object(selected.front()));
    ASSERT_NE(sketch, nullptr);
    // The expressions come from the example's standard parameter names.
    EXPECT_EQ(sketch->LengthExpr, QStringLiteral("[Длина детали]"));
    EXPECT_EQ(sketch->EdgeW2Thick, QStringLiteral("[Кромка W2 толщ.]"));

    Designer->InspectorAction()->setChecked(true);
    auto* grain = qobject_cast<QComboBox*>(Designer->Inspector().EditorOf(QStringLiteral("GrainExpr")));
    ASSERT_NE(grain, nullptr);
    EXPECT_GE(grain->findText(QStringLiteral("[Материал]")), 0) << "the parameters are offered";
    // The parameter is chosen by index and activated is emitted by hand, since setCurrentIndex
    // does not emit it.
    grain->setCurrentIndex(grain->findText(QStringLiteral("[Материал]")));
    emit grain->activated(grain->currentIndex());
    EXPECT_EQ(sketch->GrainExpr, QStringLiteral("[Материал]"));
    auto* mirror = qobject_cast<QCheckBox*>(Designer->Inspector().EditorOf(QStringLiteral("Mirror")));
    ASSERT_NE(mirror, nullptr);
    // A click on the check box toggles and commits the value in one go.
    mirror->click();
    EXPECT_TRUE(sketch->Mirror);
    // Two undos in reverse order: the mirror first, then the grain expression.
    Designer->UndoStack().undo();
    Designer->UndoStack().undo();
    EXPECT_FALSE(sketch->Mirror);
    EXPECT_TRUE(sketch->GrainExpr.isEmpty());
}

// "Калибровка принтера" from the page setup: the printer's values shown,
// values beyond the limits refused in words, the test sheet printed, the
// values kept for that printer.
TEST_F(TDesignerTest, APrinterIsCalibratedFromThePageSetup)
{
    // Needs a CUPS queue named PDF: its absence fails the test in CI and only skips it elsewhere.
    const bool hasQueue = TPrinterService::Printers().contains(QStringLiteral("PDF"));
    if (!hasQueue) {
        if (qgetenv("CI") == "true")
            FAIL() << "no CUPS queue \"PDF\" in CI: scripts/cups.sh must start one";
        GTEST_SKIP() << "no CUPS queue \"PDF\": scripts/cups.sh starts one";
    }
    // A stored calibration for PDF, with offset X 1 and offset Y -1 as the later checks read them.
    Workspace().OptionProgram().SetCalibration({QStringLiteral("PDF"), 1, -1, 100, 100});
    QString shown;
    QString printed;
    // The page setup handler presses the calibration button from a timer, so the calibration
    // dialog opens inside the setup's own modal loop.
    Answer([](QWidget* setup) {
        QTimer::singleShot(0, setup, [setup] { Press(setup, "btnCalibration"); });
    });
    // Typed as a person types: a value beyond the limits stays as typed
    // and Save refuses it in words; either decimal separator is taken.
    auto type = [](QDoubleSpinBox* box, const QString& text) {
        box->selectAll();
        QTest::keyClicks(box, text);
        box->interpretText();
    };
    // Picks the PDF printer, records its offset X as shown, types 25 (outside the range the
    // message will give), and presses OK from a timer.
    Answer([&shown, type](QWidget* dialog) {
        auto* printer = dialog->findChild<QComboBox*>(QStringLiteral("cbCalibrationPrinter"));
        ASSERT_NE(printer, nullptr);
        printer->setCurrentIndex(printer->findText(QStringLiteral("PDF")));
        auto* offsetX = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("edOffsetX"));
        // QString::number(1.0) gives "1", the form compared after the run.
        shown = QString::number(offsetX->value());
        type(offsetX, QStringLiteral("25"));
        QTimer::singleShot(0, dialog, [dialog] { Press(dialog, "btnOk"); });
    });
    // The refusal is closed with 1; in the calibration dialog, still open, the typed 25 must
    // remain, then valid values are typed, the test sheet printed, its status read and OK pressed.
    Answer([&printed, type](QWidget* refusal) {
        Press(refusal, 1);
        QTimer::singleShot(0, [&printed, type] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* offsetX = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("edOffsetX"));
            EXPECT_EQ(offsetX->value(), 25) << "kept as typed";
            type(offsetX, QStringLiteral("-1.5"));
            type(dialog->findChild<QDoubleSpinBox*>(QStringLiteral("edScaleY")), QStringLiteral("101"));
            Press(dialog, "btnPrintTestSheet");
            printed = dialog->findChild<QLabel*>(QStringLiteral("CalibrationStatus"))->text();
            Press(dialog, "btnOk");
            // The page setup is cancelled if still open, so the calibration must be kept without
            // the setup's own OK.
            QTimer::singleShot(0, [] {
                if (QWidget* setup = QApplication::activeModalWidget())
                    Press(setup, "btnCancel");
            });
        });
    });
    Window->Action(QStringLiteral("ActionEditPage"))->trigger();
    EXPECT_EQ(shown, QStringLiteral("1")) << "the printer's stored values";
    EXPECT_TRUE(Seen.contains(QStringLiteral("Смещение должно быть от -20 до 20 мм"))) << Seen.join(u'|').toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("отправлен на принтер PDF"))) << printed.toStdString();
    const TPrinterCalibration* calibration = Workspace().OptionProgram().CalibrationOf(QStringLiteral("PDF"));
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(calibration->OffsetX, -1.5);
    // Offset Y was not touched and keeps the stored -1.
    EXPECT_EQ(calibration->OffsetY, -1);
    EXPECT_EQ(calibration->ScaleY, 101);
    // Confirmed, it is in the settings file at once, for a host's batch run.
    pugi::xml_document settings;
    ASSERT_TRUE(settings.load_file(Workspace().OptionProgram().GetTavkaFileSettings().toLocal8Bit().constData()));
    std::vector<TPrinterCalibration> stored;
    ReadPrinterCalibrations(settings.document_element().child("DesignParam"), stored);
    // The stored calibrations are searched by printer name.
    const auto pdf = std::find_if(stored.begin(), stored.end(),
                                  [](const TPrinterCalibration& known) { return known.Name == QLatin1String("PDF"); });
    ASSERT_NE(pdf, stored.end());
    EXPECT_EQ(pdf->OffsetX, -1.5);
    EXPECT_EQ(pdf->ScaleY, 101);
}

// The page setup takes a stock from the catalogue, found by typing, and
// keeps the person's own setup as a stock of their catalogue.
TEST_F(TDesignerTest, APageSetupComesFromTheStockCatalogue)
{
    // The shipped stock catalogue is copied next to the program files so the page setup can list
    // it.
    QFile::copy(QStringLiteral(TAVKA_SOURCE_DIR "/resources/LabelStocks.xml"), Program + QStringLiteral("LabelStocks.xml"));
    // The dialog is built on the current page parameters with an 80 × 50 mm label and never shown;
    // its fields are read and changed directly.
    TfrmPageSetup setup(Workspace().ParamTavka, 80, 50, Window.get());
    auto* stocks = setup.findChild<QComboBox*>(QStringLiteral("cbStocks"));
    ASSERT_NE(stocks, nullptr);
    const int roll = stocks->findText(QStringLiteral("Термолента 58 × 40 мм"));
    ASSERT_GE(roll, 0);
    stocks->setCurrentIndex(roll);
    // ChooseStock applies the chosen stock to the dialog's fields and model.
    setup.ChooseStock(roll);
    EXPECT_EQ(stocks->currentIndex(), roll) << "the chosen stock stays named";
    auto text = [&setup](const char* name) { return setup.findChild<QLineEdit*>(QString::fromLatin1(name))->text(); };
    EXPECT_EQ(text("LabelWidthE"), QStringLiteral("58"));
    EXPECT_EQ(text("LabelHeightE"), QStringLiteral("40"));
    // Accept() gives the setup that OK would take: the roll's 58 × 40 mm with no top margin.
    EXPECT_EQ(setup.Model().Accept().Page.Width, 58);
    EXPECT_EQ(setup.Model().Accept().Page.Height, 40);
    EXPECT_EQ(setup.Model().Accept().Page.Margin.Top, 0);
    {
        // Opened again on that setup, the list names the stock.
        TfrmPageSetup again(setup.Model().Accept(), setup.Model().LabelWidthMm(), setup.Model().LabelHeightMm(), Window.get());
        EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("cbStocks"))->currentText(), QStringLiteral("Термолента 58 × 40 мм"));
        // A number changed: the stock's name goes.
        auto* width = again.findChild<QLineEdit*>(QStringLiteral("LabelWidthE"));
        // Typing 56 over the width breaks the match, so the list names no stock, index -1.
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("56"));
        EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("cbStocks"))->currentIndex(), -1);
    }

    // Typing part of a name offers the stocks holding it; a size typed
    // "3x8" (the Cyrillic х too) is read as "3 × 8".
    for (const QString& typed : {QStringLiteral("3x8"), QStringLiteral("3х8")}) {
        // Characters are sent as key events carrying only text, so the field's handling of typed
        // text sees them; both the Latin x and the Cyrillic х become " × ".
        stocks->lineEdit()->clear();
        for (const QChar ch : typed) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(stocks->lineEdit(), &press);
        }
        EXPECT_EQ(stocks->lineEdit()->text(), QStringLiteral("3 × 8")) << typed.toStdString();
    }
    // At least one stock contains "3 × 8", and the current completion has 70 × 37 mm labels.
    ASSERT_GE(stocks->completer()->completionCount(), 1);
    EXPECT_TRUE(stocks->completer()->currentCompletion().contains(QStringLiteral("70 × 37")));

    setup.ChooseStock(stocks->findText(QStringLiteral("A4 3 × 8, 70 × 37 мм")));
    // SaveStockAs writes the user's catalogue; read back, it holds this one stock, 3 columns by 8
    // rows at a 70 mm pitch within 0.05.
    ASSERT_TRUE(setup.SaveStockAs(QStringLiteral("Наш лист 3 × 8")));
    std::vector<TLabelStock> own;
    ASSERT_TRUE(ReadLabelStocks(UserLabelStockFile(), own));
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].Columns, 3);
    EXPECT_EQ(own[0].Rows, 8);
    EXPECT_NEAR(own[0].PitchX, 70, 0.05);
    EXPECT_GE(stocks->findText(QStringLiteral("Наш лист 3 × 8")), 0);
    // The problems label is created only when there is something to report.
    EXPECT_EQ(setup.findChild<QLabel*>(QStringLiteral("StockProblems")), nullptr) << "nothing to say";

    // A stock edited by hand into a number that is none is left out, and
    // the page setup says which and why.
    WriteTestFile(UserLabelStockFile(), "<LabelStocks><Stock Name=\"Испорченная\" LabelWidth=\"70\" LabelHeight=\"37\" "
                                        "Columns=\"1e10\"/></LabelStocks>");
    // A new dialog reads the damaged catalogue, leaves the stock out and names it and the bad
    // attribute with its value.
    TfrmPageSetup edited(Workspace().ParamTavka, 80, 50, Window.get());
    EXPECT_LT(edited.findChild<QComboBox*>(QStringLiteral("cbStocks"))->findText(QStringLiteral("Испорченная")), 0);
    auto* problems = edited.findChild<QLabel*>(QStringLiteral("StockProblems"));
    ASSERT_NE(problems, nullptr);
    EXPECT_TRUE(problems->text().contains(QStringLiteral("«Испорченная»")) && problems->text().contains(QStringLiteral("Columns: «1e10»")))
        << problems->text().toStdString();
}

// Without any printer the calibration still gives its test sheet: as a
// PDF to print elsewhere, at the page setup's paper (a roll's label
// exactly).
TEST_F(TDesignerTest, WithoutAnyPrinterTheTestSheetGoesToAPdf)
{
    // A print system that cannot be reached has no printers.
    cupsSetServer("/nonexistent/tavka-no-printers.sock");
    // The guard restores the default server and forgets the printer list on every exit, including
    // ASSERT failures, so later tests see the real printers.
    const auto restore = qScopeGuard([] {
        cupsSetServer(nullptr);
        TPrinterService::Forget();
    });
    // Forgotten before asking, so the printer list is read again under the unreachable server.
    TPrinterService::Forget();
    ASSERT_TRUE(TPrinterService::Printers().isEmpty()) << TPrinterService::Printers().join(u',').toStdString();
    TTestSheet sheet;
    sheet.Sheet.PaperSize = 256;
    // The sheet is exactly the 58 × 40 mm label, as on a roll.
    sheet.Sheet.Width = 58;
    sheet.Sheet.Height = 40;
    sheet.LabelWidth = 58;
    sheet.LabelHeight = 40;
    TCalibrationDialog dialog(Workspace(), sheet, Window.get());
    // With no printer, printing is disabled and only the PDF button is enabled.
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("btnPrintTestSheet"))->isEnabled());
    auto* pdf = dialog.findChild<QPushButton*>(QStringLiteral("btnTestSheetPdf"));
    ASSERT_NE(pdf, nullptr);
    ASSERT_TRUE(pdf->isEnabled());
    const QString path = Path(QStringLiteral("test-sheet.pdf"));
    // The fixture's ChooseFile helper answers the save dialog that the PDF button opens.
    Answer(ChooseFile(path));
    pdf->click();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("CalibrationStatus"))->text().contains(path));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {path});
    // In points, 58 mm is 58 / 25.4 × 72 ≈ 164.41 and 40 mm ≈ 113.39, which the pattern allows for
    // with some rounding.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+164\\.4\\d* x 113\\.3[89]\\d* pts")))) << info.toStdString();
}

// The stock field takes the focus with its name selected: a size typed
// replaces the stock's name instead of adding to it.
TEST_F(TDesignerTest, TheStockFieldSelectsItsTextWhenItTakesTheFocus)
{
    QFile::copy(QStringLiteral(TAVKA_SOURCE_DIR "/resources/LabelStocks.xml"), Program + QStringLiteral("LabelStocks.xml"));
    std::vector<TLabelStock> stocks;
    ASSERT_TRUE(ReadLabelStocks(Program + QStringLiteral("LabelStocks.xml"), stocks));
    // The first roll stock in the catalogue.
    const auto roll = std::find_if(stocks.begin(), stocks.end(), [](const TLabelStock& s) { return s.Roll; });
    ASSERT_NE(roll, stocks.end());
    // The model takes the roll's setup, and the dialog is built on the accepted result, so the
    // field starts with the stock's title.
    TPageSetupModel model(Workspace().ParamTavka, 80, 50);
    model.ApplyStock(PageSetupOf(*roll));
    TfrmPageSetup setup(model.Accept(), model.LabelWidthMm(), model.LabelHeightMm(), Window.get());
    auto* field = setup.findChild<QComboBox*>(QStringLiteral("cbStocks"));
    ASSERT_EQ(field->currentText(), roll->Title());
    // open() shows the dialog without blocking, unlike exec(), so the test goes on while it is
    // visible.
    setup.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&setup));
    // Once the field has the focus, its whole text must be selected, so what is typed replaces the
    // stock's name.
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->lineEdit()->selectedText() == field->currentText(); }, 5000))
        << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing")
        << ", selected: " << field->lineEdit()->selectedText().toStdString();
    // Typed key by key, the list of stocks found comes and goes: the field
    // takes the focus back from it and keeps what was typed.
    QTest::keyClicks(field, QStringLiteral("3x"));
    QFocusEvent back(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(field, &back);
    // Posted events are delivered so that whatever the focus event queued runs before the next
    // key.
    QCoreApplication::sendPostedEvents();
    QTest::keyClicks(field, QStringLiteral("8"));
    // The typed text survives the focus change and is shown in the size form.
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("3 × 8"));
    // The dialog is closed without taking anything.
    setup.reject();
}

// Whatever is selected (the label, a text, a barcode, a part sketch), the
// inspector keeps its width and the label its place on the screen, so a
// click lands where it was aimed.
TEST_F(TDesignerTest, TheInspectorKeepsItsWidthWhateverIsSelected)
{
    Designer->InspectorAction()->setChecked(true);
    // A part sketch and a 2D barcode, so the selections below include all object kinds.
    Designer->InsertObject(TInsertTool::PartSketch, QRectF(MmToUnits(40), MmToUnits(30), MmToUnits(30), MmToUnits(15)));
    Designer->InsertObject(TInsertTool::Barcode2D, QRectF(MmToUnits(5), MmToUnits(30), MmToUnits(12), MmToUnits(12)));
    Designer->Scene().clearSelection();
    // Pending layout is processed before the reference width and position are measured.
    QApplication::processEvents();
    TDesignerView& view = Designer->View();
    // The screen position of the scene's origin, the label's top-left corner.
    const auto labelOnScreen = [&view] { return view.mapToGlobal(view.mapFromScene(QPointF(0, 0))); };
    const int width = Designer->Inspector().width();
    const QPoint label = labelOnScreen();
    // The empty name stands for an empty selection, which shows the label's own properties.
    QStringList names{QString()};
    // Only objects that are views are collected, the ones that can be selected.
    Workspace().Shablon().FirstReportPage()->ForEach([&names](const TLayoutObject& object) {
        if (object.IsView())
            names.append(object.Name);
    });
    // The empty entry plus at least three objects.
    ASSERT_GE(names.size(), 4);
    for (const QString& name : names) {
        // Events are processed after each selection so the inspector's layout has settled before
        // it is measured.
        Designer->Scene().SelectNames(name.isEmpty() ? QStringList() : QStringList{name});
        QApplication::processEvents();
        EXPECT_EQ(Designer->Inspector().width(), width) << name.toStdString();
        EXPECT_EQ(labelOnScreen(), label) << name.toStdString();
    }
}

// Tab leaves the canvas: on to the inspector (and through its editors),
// Shift+Tab back to the parameter list; Ctrl+Tab walks the objects.
TEST_F(TDesignerTest, TabGoesFromTheCanvasToTheInspectorAndTheParameterList)
{
    // Keyboard focus is given only in the active window, so the test waits for activation first.
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Designer->InspectorAction()->setChecked(true);
    TDesignerView& view = Designer->View();
    TObjectInspector& inspector = Designer->Inspector();
    const auto focused = [] { return QApplication::focusWidget(); };
    struct Case
    {
        const char* Keys;
        Qt::KeyboardModifiers Modifiers;
        QWidget* Expected;
    };
    // Tab leads to the inspector's object list and Shift+Tab to the parameter list.
    const Case cases[] = {
        {"Tab", Qt::NoModifier, inspector.ObjectList()},
        {"Shift+Tab", Qt::ShiftModifier, &Designer->ParamsPanel()},
    };
    for (const Case& c : cases) {
        // Each case starts with the focus on the canvas and OrderNumber selected.
        view.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == &view; }, 5000));
        Designer->Scene().SelectNames({QStringLiteral("OrderNumber")});
        QTest::keyClick(&view, Qt::Key_Tab, c.Modifiers);
        EXPECT_EQ(focused(), c.Expected) << c.Keys << ": the focus is on "
                                         << (focused() ? focused()->objectName().toStdString() : "nothing");
        // Moving the focus leaves the selection unchanged.
        EXPECT_EQ(Designer->Scene().SelectedNames(), QStringList{QStringLiteral("OrderNumber")}) << c.Keys;
    }

    // From the property list Tab goes to the first editor, then the next.
    inspector.Tree()->setFocus();
    QTest::keyClick(inspector.Tree(), Qt::Key_Tab);
    QWidget* first = focused();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(inspector.Tree()->isAncestorOf(first) && first != inspector.Tree()->viewport())
        << "the focus is on " << first->objectName().toStdString();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(focused() != first && inspector.Tree()->isAncestorOf(focused()));

    // A value typed and confirmed with Enter keeps the focus on its row
    // (the rows are made anew), so the next Tab goes on from there.
    const auto rowOf = [&inspector](const QWidget* widget) {
        for (QTreeWidgetItemIterator it(inspector.Tree()); widget && *it; ++it) {
            const QWidget* editor = inspector.Tree()->itemWidget(*it, 1);
            if (editor && (editor == widget || editor->isAncestorOf(widget)))
                return (*it)->data(0, Qt::UserRole).toString();
        }
        return QString();
    };
    QAbstractSpinBox* left = nullptr;
    // The Left row's editor, found by its property name.
    for (QTreeWidgetItemIterator it(inspector.Tree()); *it && !left; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String("Left"))
            left = qobject_cast<QAbstractSpinBox*>(inspector.Tree()->itemWidget(*it, 1));
    }
    ASSERT_NE(left, nullptr);
    // TabFocusReason, as if the editor had been reached with Tab.
    left->setFocus(Qt::TabFocusReason);
    const QString row = rowOf(focused());
    ASSERT_EQ(row, QStringLiteral("Left"));
    left->selectAll();
    QTest::keyClicks(left, QStringLiteral("11"));
    // Return commits the value; the editor with the focus afterwards may be a new one, but it must
    // be in the Left row.
    QTest::keyClick(left, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(rowOf(focused()), row) << "the focus is on " << (focused() ? focused()->objectName().toStdString() : "nothing");

    // Ctrl+Tab: one object after another, the focus kept.
    view.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == &view; }, 5000));
    Designer->Scene().clearSelection();
    QStringList walked;
    // From an empty selection, each Ctrl+Tab selects exactly one object and the focus stays on the
    // canvas.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&view, Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(Designer->Scene().SelectedNames().size(), 1);
        walked.append(Designer->Scene().SelectedNames().front());
        EXPECT_EQ(focused(), &view);
    }
    walked.removeDuplicates();
    // Three steps gave three different objects.
    EXPECT_EQ(walked.size(), 3) << walked.join(u',').toStdString();
    // From the third object, Ctrl+Shift+Tab goes back to the second.
    QTest::keyClick(&view, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Designer->Scene().SelectedNames().value(0), walked[1]) << "Ctrl+Shift+Tab goes back";
}
