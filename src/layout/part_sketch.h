#pragma once

#include "layout_objects.h"

#include <QStringList>

#include <functional>

// The part sketch: a label object that draws the part to scale, its edges
// by their banding, optionally their designations, the sizes and the grain.
// It knows the part only through its expressions ("[Длина детали]" ...),
// expanded for each label like a memo's text.
namespace layout {

class TPartSketchView : public TLayoutObject
{
public:
    TPartSketchView();

    QString LengthExpr;
    QString WidthExpr;
    // Designations of the edges: L1 top, L2 bottom, W1 left, W2 right.
    QString EdgeL1, EdgeL2, EdgeW1, EdgeW2;
    // The edges' banding thickness in millimetres.
    QString EdgeL1Thick, EdgeL2Thick, EdgeW1Thick, EdgeW2Thick;
    QString GrainExpr;
    bool ShowCodes = false;
    bool ShowSizes = false;
    // Left and right exchanged, for shops that count the edges the other way.
    bool Mirror = false;
    TFontSpec Font;
    TFrame Frame;
    TColor FillColor = clNone;

    // The standard cutting parameters.
    void UseStandardParameters();
    // A new sketch: the parameters among these names that show what they
    // are (the part's length and width, the edges' designations and
    // thicknesses); the standard cutting parameters when none does.
    void UseParameters(const QStringList& names);
    // Every expression, in the order they are written.
    QStringList Expressions() const;

    bool ReadAttribute(const QString& name, const QString& value) override;
    void WriteAttributes(TAttributes& out) const override;

protected:
    std::unique_ptr<TLayoutObject> CloneSelf() const override;
};

enum class TEdgeWeight { None, Medium, Heavy };
enum class TGrain { None, AlongLength, AcrossLength };

// One edge as the sketch draws it.
struct TSketchEdge
{
    QString Code;                        // the designation, as written
    TEdgeWeight Weight = TEdgeWeight::None; // None: not banded (a hairline)
};

// What a sketch shows for one label, its expressions expanded.
struct TSketchData
{
    QString LengthText;
    QString WidthText;
    double Length = 0; // mm; valid only with Valid
    double Width = 0;
    bool LengthValid = false;
    bool WidthValid = false;
    TSketchEdge L1, L2, W1, W2;
    TGrain Grain = TGrain::None;

    bool Valid() const { return LengthValid && WidthValid; }
};

// Expands an expression ("[Длина детали]") for the label being drawn.
using TSketchExpander = std::function<QString(const QString& expression)>;
TSketchData EvaluateSketch(const TPartSketchView& sketch, const TSketchExpander& expand);
// The part the designer shows while the label shows parameter names:
// 2000 x 600, L1 and W1 banded, L1 thick.
TSketchData SampleSketch();

// A size in millimetres: a positive number, "," or "." as the decimal
// separator, blanks around ignored.
bool ParseSketchSize(const QString& text, double& millimetres);
// A designation that bands its edge: not empty, "-", "0" or "нет". An
// edge without a designation is banded when it has a thickness.
bool IsBandedDesignation(const QString& designation);
TGrain GrainOf(const QString& value);

} // namespace layout
