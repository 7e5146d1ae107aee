/*
 * A side panel shows and edits the properties of the designer's current selection. A combo box
 * lists the page's objects by name and selects the chosen one in the scene. A tree shows grouped
 * property rows, each with its own editor widget in the second column. FillRows rebuilds the combo
 * and the tree from the selection: the label's template and size when nothing is selected,
 * otherwise the properties every selected object has, with a value where they agree. Each editor,
 * once editing finishes, passes its single value to the designer; the FFilling flag drops signals
 * raised while the rows are being built. Refresh keeps the focus on the same attribute across the
 * rebuild, and FitCaptionColumn restores the column width and the tab order after every fill.
 */
#include "object_inspector.h"

#include "designer_commands.h"
#include "designer_scene.h"
#include "designer_window.h"
#include "font_display.h"
#include "object_properties.h"
#include "domain/files/localization.h"
#include "layout/document_limits.h"
#include "layout/layout_values.h"
#include "layout/part_sketch.h"
#include "layout/part_sketch_paint.h"
#include "layout/units.h"
#include "ui/dialogs/decimal_spin_box.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <map>
#include <tuple>

using namespace layout;

namespace {

// The width the value editors need beside the captions.
constexpr int kValueRoom = 170;

// A colour button: a swatch and the colour dialog.
class TColourButton : public QToolButton
{
public:
    TColourButton(TColor colour, QWidget* parent)
        : QToolButton(parent)
    {
        SetColour(colour);
    }
    // clNone shows a white swatch with the "none" text beside it; any other colour shows only its
    // swatch as the icon.
    void SetColour(TColor colour)
    {
        FColour = colour;
        QPixmap swatch(28, 14);
        if (colour == clNone) {
            swatch.fill(Qt::white);
            setText(_("нет"));
        } else {
            swatch.fill(ToQColor(colour));
            setText(QString());
        }
        setIcon(QIcon(swatch));
        setToolButtonStyle(colour == clNone ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
    TColor Colour() const { return FColour; }

private:
    TColor FColour = clBlack;
};

QString MillimetresOf(const QString& units)
{
    // The stored value is parsed, converted from layout units to millimetres and printed with two
    // decimals. Empty or unparsable text counts as 0, giving "0.00".
    return QString::number(UnitsToMm(ParseFloat(units).value_or(0)), 'f', 2);
}

} // namespace

TObjectInspector::TObjectInspector(TDesignerWindow& designer, QWidget* parent)
    : QWidget(parent)
    , FDesigner(designer)
{
    setObjectName(QStringLiteral("ObjectInspector"));
    setAccessibleName(_("Инспектор объектов"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    FObjects = new QComboBox(this);
    FObjects->setObjectName(QStringLiteral("InspectorObjects"));
    FObjects->setAccessibleName(_("Объекты тавки"));
    layout->addWidget(FObjects);
    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("InspectorProperties"));
    FTree->setAccessibleName(_("Свойства"));
    FTree->setColumnCount(2);
    FTree->setHeaderLabels({_("Свойство"), _("Значение")});
    FTree->setRootIsDecorated(true);
    FTree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    FTree->header()->setStretchLastSection(true);
    FTree->setColumnWidth(0, 150);
    // There is no horizontal scroll bar; the width is fixed from the captions by MeasureCaptions,
    // so the editors always fit.
    FTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(FTree, 1);
    FNote = new QLabel(this);
    FNote->setObjectName(QStringLiteral("InspectorNote"));
    FNote->setWordWrap(true);
    // The note wraps in the inspector's width and never widens it.
    FNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FNote->setStyleSheet(QStringLiteral("color: #8a4b00"));
    FNote->hide();
    layout->addWidget(FNote);
    // The object list keeps its width whatever names it holds.
    FObjects->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FObjects->setMinimumContentsLength(12);
    // activated fires only on a choice the user makes, not on the clear, addItem or
    // setCurrentIndex calls in FillRows. The FFilling check also drops any choice made during a
    // fill.
    connect(FObjects, &QComboBox::activated, this, [this](int index) {
        if (FFilling || index < 0)
            return;
        FDesigner.Scene().SelectNames({FObjects->itemText(index)});
    });
    // The captions are measured once, before any rows exist, so the minimum width set here holds
    // for the panel's whole life.
    MeasureCaptions();
}

void TObjectInspector::MeasureCaptions()
{
    // Every caption any object (or the label) can show, measured once as
    // the tree shows them: the inspector's width never follows the
    // selection, so the label does not move under the mouse.
    std::map<QString, QTreeWidgetItem*> groups;
    // A group item is made the first time its caption is met; later captions of the same group
    // become children of that same item.
    const auto add = [this, &groups](const QString& groupCaption, const QString& caption) {
        QTreeWidgetItem*& group = groups[groupCaption];
        if (!group)
            group = new QTreeWidgetItem(FTree, {groupCaption});
        new QTreeWidgetItem(group, {caption});
    };
    // The label's rows are measured together with the rows of every object kind.
    for (const QString& caption : {_("Шаблон"), _("Ширина тавки, мм"), _("Высота тавки, мм")})
        add(_("Тавка"), caption);
    for (const TObjectKind kind : {TObjectKind::Memo, TObjectKind::Barcode, TObjectKind::Barcode2D, TObjectKind::Picture,
                                   TObjectKind::Shape, TObjectKind::Line, TObjectKind::PartSketch}) {
        for (const TPropertySpec& spec : PropertiesOf(kind))
            add(_(spec.Group), _(spec.Caption));
    }
    FTree->expandAll();
    FTree->resizeColumnToContents(0);
    // The widest caption plus an 8 px margin, but never less than 120: a widest caption of 200 px
    // gives 208, and one of 100 px gives 120.
    FCaptionWidth = std::max(FTree->columnWidth(0) + 8, 120);
    // The measuring rows are thrown away; the tree stays empty until the first FillRows.
    FTree->clear();
    FTree->setColumnWidth(0, FCaptionWidth);
    // The minimum width adds up the caption column, the room for the values, both tree frames, the
    // layout margins and a vertical scroll bar. The editors therefore keep at least kValueRoom
    // pixels even when the scroll bar shows.
    setMinimumWidth(FCaptionWidth + kValueRoom + FTree->frameWidth() * 2 + layout()->contentsMargins().left() +
                    layout()->contentsMargins().right() + FTree->verticalScrollBar()->sizeHint().width());
}

void TObjectInspector::ShowLabel()
{
    // Nothing selected: the label itself, its template and its size.
    const TReportPage* page = FDesigner.Document().Page();
    // Without a page the tree stays empty.
    if (!page)
        return;
    auto* group = new QTreeWidgetItem(FTree, {_("Тавка")});
    group->setFirstColumnSpanned(true);
    QFont bold = group->font(0);
    bold.setBold(true);
    group->setFont(0, bold);
    const QString file = FDesigner.ShablonFile();
    // An unsaved template shows a note instead of a name; the tooltip holds the full path, which
    // is empty in that case.
    auto* name = new QTreeWidgetItem(group, {_("Шаблон"), file.isEmpty() ? _("новый, не сохранён") : QFileInfo(file).fileName()});
    name->setToolTip(1, file);
    for (const auto& [attribute, caption, value] :
         {std::tuple{QStringLiteral("PaperWidth"), _("Ширина тавки, мм"), page->PaperWidth},
          std::tuple{QStringLiteral("PaperHeight"), _("Высота тавки, мм"), page->PaperHeight}}) {
        auto* row = new QTreeWidgetItem(group, {caption});
        // The attribute is kept in the row's UserRole data, where EditorOf and Refresh look for
        // it.
        row->setData(0, Qt::UserRole, attribute);
        auto* box = new TDecimalSpinBox(FTree);
        // The size ranges from 1 mm to the document limit, with one decimal; a stored size outside
        // the range is shown clamped.
        box->setRange(1, kMaxDocumentMm);
        box->setDecimals(1);
        box->setKeyboardTracking(false);
        box->setValue(value);
        box->setObjectName(QStringLiteral("Property_") + attribute);
        box->setAccessibleName(caption);
        // Copies are taken for the lambda, because the tuple's members live only for this loop
        // pass.
        const QString attributeName = attribute;
        const QString undoText = caption;
        // The size is sent only when editing finishes (Enter or loss of focus), never on each
        // keystroke, and never while rows are being filled.
        connect(box, &QDoubleSpinBox::editingFinished, this, [this, box, attributeName, undoText] {
            if (!FFilling)
                FDesigner.SetLabelSize(attributeName, box->value(), undoText);
        });
        FTree->setItemWidget(row, 1, box);
    }
    FTree->expandAll();
    FitCaptionColumn();
}

QWidget* TObjectInspector::EditorOf(const QString& attribute) const
{
    // Only the groups and their direct rows are searched. The result is the editor of the first
    // row with a matching attribute, or nullptr when no row has it, for example Name while several
    // objects are selected.
    for (int g = 0; g < FTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = FTree->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            if (group->child(i)->data(0, Qt::UserRole).toString() == attribute)
                return FTree->itemWidget(group->child(i), 1);
        }
    }
    return nullptr;
}

void TObjectInspector::Commit(const QString& attribute, const QString& value, const QString& caption)
{
    // Signals raised while FillRows builds or destroys editors must not write values back.
    if (FFilling)
        return;
    FDesigner.SetAttribute(attribute, value, caption);
}

void TObjectInspector::Refresh()
{
    // The rows are made anew: a value typed and confirmed with Enter keeps
    // the focus on its row's new editor, where the next Tab goes on from.
    QString focused;
    const QWidget* focus = QApplication::focusWidget();
    // The row is found whose editor is the focused widget or contains it, such as a combo box's
    // line edit or one of the frame-side boxes; the search stops at the first match.
    for (QTreeWidgetItemIterator it(FTree); focus && *it && focused.isEmpty(); ++it) {
        const QWidget* editor = FTree->itemWidget(*it, 1);
        if (editor && (editor == focus || editor->isAncestorOf(focus)))
            focused = (*it)->data(0, Qt::UserRole).toString();
    }
    // The rebuild destroys every old editor, so only the attribute name can carry the focus over.
    FillRows();
    // If that attribute has no row any more, the focus is left where Qt put it.
    for (QTreeWidgetItemIterator it(FTree); !focused.isEmpty() && *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == focused) {
            if (QWidget* editor = FTree->itemWidget(*it, 1))
                editor->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void TObjectInspector::FillRows()
{
    // The flag stays set for the whole rebuild and is cleared on both ways out.
    FFilling = true;
    // The object list: every object of the page, hidden ones too.
    const QStringList selectedNames = FDesigner.Scene().SelectedNames();
    FObjects->clear();
    if (const TReportPage* page = FDesigner.Document().Page()) {
        // The page itself and objects of the Raw kind are left out of the list.
        page->ForEach([this, page](const TLayoutObject& object) {
            if (&object != page && object.Kind() != TObjectKind::Raw)
                FObjects->addItem(object.Name);
        });
    }
    // A name is shown only when exactly one object is selected. With several selected, or a name
    // that is not found, the index is -1 and the box shows nothing.
    FObjects->setCurrentIndex(selectedNames.size() == 1 ? FObjects->findText(selectedNames.front()) : -1);

    FTree->clear();
    std::vector<TLayoutObject*> objects;
    // Names that the document cannot find are skipped. If none is found, the label's own rows are
    // shown instead.
    for (const QString& name : selectedNames) {
        if (TLayoutObject* object = FDesigner.Document().Find(name))
            objects.push_back(object);
    }
    // The note is refreshed before the empty case, so it is also cleared when nothing is selected.
    RefreshNote();
    if (objects.empty()) {
        ShowLabel();
        FFilling = false;
        return;
    }
    // Properties all selected objects have; a value where they agree.
    const std::vector<TPropertySpec>& first = PropertiesOf(objects.front()->Kind());
    std::map<QString, QTreeWidgetItem*> groups;
    // The rows follow the order of the first object's properties, and a property is kept only if
    // every selected kind lists the same attribute. Name is dropped for a multiple selection,
    // because each object has its own.
    for (const TPropertySpec& spec : first) {
        bool common = true;
        for (const TLayoutObject* object : objects) {
            const auto& specs = PropertiesOf(object->Kind());
            common = common && std::any_of(specs.begin(), specs.end(),
                                            [&spec](const TPropertySpec& s) { return s.Attribute == spec.Attribute; });
        }
        if (!common || (spec.Attribute == QLatin1String("Name") && objects.size() > 1))
            continue;
        // One differing object empties the value. The editors below read this through the same
        // flag to show a blank or a partial state.
        QString value = PropertyValue(*objects.front(), spec);
        bool same = true;
        for (const TLayoutObject* object : objects)
            same = same && PropertyValue(*object, spec) == value;
        if (!same)
            value.clear();
        // Groups appear in the order in which their first property is met.
        QTreeWidgetItem*& group = groups[spec.Group];
        if (!group) {
            group = new QTreeWidgetItem(FTree, {_(spec.Group)});
            group->setFirstColumnSpanned(true);
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
        }
        auto* row = new QTreeWidgetItem(group, {_(spec.Caption)});
        row->setData(0, Qt::UserRole, spec.Attribute);
        const QString caption = _(spec.Caption);
        const QString attribute = spec.Attribute;
        QWidget* editor = nullptr;
        switch (spec.Type) {
        case ptMillimetres: {
            auto* box = new TDecimalSpinBox(FTree);
            // Width and Height start at 0, except for a line, which, like every other millimetre
            // property, may go down to -10000. The top is always 10000.
            box->setRange(attribute == QLatin1String("Width") || attribute == QLatin1String("Height")
                              ? (objects.front()->Kind() == TObjectKind::Line ? -10000 : 0)
                              : -10000,
                          10000);
            box->setDecimals(2);
            box->setSuffix(_(" мм"));
            box->setKeyboardTracking(false);
            // Objects that differ show a blank (the minimum stands for it)
            // and are changed only when a value is typed.
            if (same) {
                box->setValue(MillimetresOf(value).toDouble());
            } else {
                // The special text makes the minimum show as a blank for differing objects.
                box->setSpecialValueText(QStringLiteral(" "));
                box->setValue(box->minimum());
            }
            connect(box, &QDoubleSpinBox::editingFinished, this, [this, box, attribute, caption, same] {
                // For differing objects, finishing with the value still at the minimum sends
                // nothing, so merely passing through the box does not make them all equal.
                if (!same && box->value() == box->minimum())
                    return;
                // The millimetres are converted back to layout units before they are stored.
                Commit(attribute, FormatFloat(MmToUnits(box->value())), caption);
            });
            editor = box;
            break;
        }
        case ptPixels:
        case ptNumber: {
            auto* box = new TDecimalSpinBox(FTree);
            // ptNumber ranges from 0.01 to 100 and ptPixels from 0 to 1000. An empty or differing
            // value parses as 0, which a ptNumber box shows as 0.01.
            box->setRange(spec.Type == ptNumber ? 0.01 : 0, spec.Type == ptNumber ? 100 : 1000);
            box->setDecimals(2);
            box->setKeyboardTracking(false);
            box->setValue(ParseFloat(value).value_or(0));
            connect(box, &QDoubleSpinBox::editingFinished, this,
                    [this, box, attribute, caption] { Commit(attribute, FormatFloat(box->value()), caption); });
            editor = box;
            break;
        }
        case ptInteger: {
            auto* box = new QSpinBox(FTree);
            box->setRange(0, 1000);
            box->setKeyboardTracking(false);
            // An empty or differing value is shown as 0.
            box->setValue(value.toInt());
            connect(box, &QSpinBox::editingFinished, this,
                    [this, box, attribute, caption] { Commit(attribute, QString::number(box->value()), caption); });
            editor = box;
            break;
        }
        case ptBool: {
            auto* box = new QCheckBox(FTree);
            box->setChecked(ParseBool(value).value_or(false));
            // The partial state marks objects that disagree; a click sends the box's new checked
            // state to all of them.
            if (!same)
                box->setCheckState(Qt::PartiallyChecked);
            connect(box, &QCheckBox::clicked, this,
                    [this, attribute, caption](bool on) { Commit(attribute, FormatBool(on), caption); });
            editor = box;
            break;
        }
        case ptChoice: {
            // Words people say; the stored value rides along.
            auto* box = new QComboBox(FTree);
            // Each item shows its translated caption when there is one, and the raw value
            // otherwise; the stored value is the item data that gets sent.
            for (qsizetype i = 0; i < spec.Choices.size(); ++i)
                box->addItem(i < spec.ChoiceCaptions.size() ? _(spec.ChoiceCaptions[i]) : spec.Choices[i], spec.Choices[i]);
            // A value not among the choices, or a differing value, gives index -1, which shows an
            // empty box.
            box->setCurrentIndex(same ? static_cast<int>(spec.Choices.indexOf(value)) : -1);
            connect(box, &QComboBox::activated, this,
                    [this, box, attribute, caption](int) { Commit(attribute, box->currentData().toString(), caption); });
            editor = box;
            break;
        }
        case ptColour: {
            // An empty, differing or unparsable value shows as "none". A cancelled colour dialog
            // returns an invalid colour, and then nothing is sent.
            auto* button = new TColourButton(ParseInt(value).value_or(clNone), FTree);
            connect(button, &QToolButton::clicked, this, [this, button, attribute, caption] {
                const QColor chosen = QColorDialog::getColor(ToQColor(button->Colour()), this, caption,
                                                             QColorDialog::DontUseNativeDialog);
                if (chosen.isValid())
                    Commit(attribute, QString::number(FromQColor(chosen)), caption);
            });
            editor = button;
            break;
        }
        case ptFont: {
            auto* button = new QPushButton(FTree);
            const TObjectKind kind = objects.front()->Kind();
            // The font is read from the first selected object only: a memo gives its effective
            // font, a part sketch its Font, and any other kind is read as a barcode view's Font.
            const TFontSpec font = kind == TObjectKind::Memo ? EffectiveFont(static_cast<const TMemoView&>(*objects.front()))
                                   : kind == TObjectKind::PartSketch
                                       ? static_cast<const TPartSketchView&>(*objects.front()).Font
                                       : static_cast<const TBarcodeView&>(*objects.front()).Font;
            button->setText(FontCaption(font));
            button->setToolTip(FontSubstitutionNote(font));
            connect(button, &QPushButton::clicked, this, [this, font, caption] {
                bool ok = false;
                // The dialog opens on the font that is actually used to draw, not on the family
                // the template asks for.
                const QFont chosen = QFontDialog::getFont(&ok, UsedFont(font), this, caption, QFontDialog::DontUseNativeDialog);
                if (ok) {
                    FDesigner.ChangeFont(
                        [chosen](QFont& target, int&) {
                            // The stand-in chosen again keeps the family the
                            // template asks for (Arial stays Arial).
                            const QString requested = target.family();
                            target = chosen;
                            if (chosen.family() == UsedFontFamily(requested))
                                target.setFamily(requested);
                        },
                        caption);
                }
            });
            editor = button;
            break;
        }
        case ptFrameSides: {
            auto* sides = new QWidget(FTree);
            auto* sidesLayout = new QHBoxLayout(sides);
            sidesLayout->setContentsMargins(0, 0, 0, 0);
            // The sides are bit flags. The boxes are laid out left (1), top (4), right (2) and
            // bottom (8).
            const int bits = value.toInt();
            static const std::pair<int, const char*> names[] = {{1, N_("Л")}, {4, N_("В")}, {2, N_("П")}, {8, N_("Н")}};
            for (const auto& [bit, name] : names) {
                auto* box = new QCheckBox(_(QString::fromUtf8(name)), sides);
                // The bit is kept in the name after the 9-character "FrameSide" prefix, and mid(9)
                // reads it back: "FrameSide4" gives 4.
                box->setObjectName(QStringLiteral("FrameSide%1").arg(bit));
                box->setChecked(bits & bit);
                sidesLayout->addWidget(box);
                connect(box, &QCheckBox::clicked, this, [this, sides, attribute, caption] {
                    int typ = 0;
                    // The sum is rebuilt from every box, so checking left and bottom sends 1 | 8 =
                    // 9.
                    for (QCheckBox* side : sides->findChildren<QCheckBox*>())
                        typ |= side->isChecked() ? side->objectName().mid(9).toInt() : 0;
                    Commit(attribute, QString::number(typ), caption);
                });
            }
            editor = sides;
            break;
        }
        case ptExpression: {
            // The parameters offered as "[Name]"; any text may be typed.
            auto* box = new QComboBox(FTree);
            box->setEditable(true);
            box->addItem(QString());
            for (const QString& parameter : FDesigner.ParameterNames())
                box->addItem(u'[' + parameter + u']');
            box->setCurrentText(value);
            // Finishing the typed text and picking an item both send the current text, so a single
            // change can be sent twice.
            connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box, attribute, caption] {
                Commit(attribute, box->currentText(), caption);
            });
            connect(box, &QComboBox::activated, this,
                    [this, box, attribute, caption](int) { Commit(attribute, box->currentText(), caption); });
            editor = box;
            break;
        }
        case ptText:
        case ptMultiline: {
            auto* edit = new QLineEdit(FTree);
            edit->setText(value);
            if (spec.Type == ptMultiline)
                edit->setToolTip(_("Двойной щелчок по объекту открывает редактор текста"));
            connect(edit, &QLineEdit::editingFinished, this, [this, edit, attribute, caption] {
                // isModified is set only by typing, so leaving the field without typing sends
                // nothing; the flag is then reset for the next edit.
                if (edit->isModified())
                    Commit(attribute, edit->text(), caption);
                edit->setModified(false);
            });
            editor = edit;
            break;
        }
        }
        if (editor) {
            // Each editor is named after its attribute and described by its caption; setItemWidget
            // gives the tree ownership of the editor.
            editor->setObjectName(QStringLiteral("Property_") + attribute);
            editor->setAccessibleName(caption);
            FTree->setItemWidget(row, 1, editor);
        }
    }
    FTree->expandAll();
    FitCaptionColumn();
    FFilling = false;
}

void TObjectInspector::RefreshNote()
{
    // A part sketch that leaves out its sizes for want of room: said, or
    // the person would take them for switched off.
    QString note;
    const QStringList selected = FDesigner.Scene().SelectedNames();
    // The note applies only to a single selected part sketch; any other selection clears it.
    const TLayoutObject* object = selected.size() == 1 ? FDesigner.Document().Find(selected.front()) : nullptr;
    if (object && object->Kind() == TObjectKind::PartSketch) {
        const auto& sketch = static_cast<const TPartSketchView&>(*object);
        // Whether the length and the width fit is worked out from the sketch, its data in the
        // scene and the scene's context, as the scene draws them.
        const TSketchSizesShown shown =
            SketchSizesShown(sketch, FDesigner.Scene().SketchDataOf(sketch), FDesigner.Scene().Context());
        if (!shown.Length || !shown.Width) {
            // The wording names whichever sizes are missing: both, only the length, or only the
            // width.
            const QString which = !shown.Length && !shown.Width ? _("длина и ширина")
                                  : !shown.Length               ? _("длина")
                                                                : _("ширина");
            note = _("Размеры не показаны (%s): им не хватает места на эскизе. Увеличьте эскиз или уменьшите шрифт.", {which});
        }
    }
    FNote->setText(note);
    FNote->setAccessibleName(note);
    // The note is shown only when it has text.
    FNote->setVisible(!note.isEmpty());
}

void TObjectInspector::FitCaptionColumn()
{
    // The captions are read whole in the column measured for all of them.
    FTree->setColumnWidth(0, FCaptionWidth);
    // Tab goes from the property list through its editors, row by row
    // (editors made later would otherwise come last in the window).
    QWidget* previous = FTree;
    for (QTreeWidgetItemIterator it(FTree); *it; ++it) {
        QWidget* editor = FTree->itemWidget(*it, 1);
        if (!editor)
            continue;
        QList<QWidget*> stops{editor};
        // An editor that takes no Tab focus itself, namely the frame-sides container, gives way to
        // its children that do. For frame sides these are its check boxes, in the order they were
        // created.
        if (!(editor->focusPolicy() & Qt::TabFocus))
            stops = editor->findChildren<QWidget*>();
        for (QWidget* stop : stops) {
            if (stop->focusPolicy() & Qt::TabFocus) {
                // Each stop is chained after the previous one, starting from the tree, so Tab runs
                // down the rows in order.
                QWidget::setTabOrder(previous, stop);
                previous = stop;
            }
        }
    }
}
