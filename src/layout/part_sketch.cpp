/*
 * Sets up a part sketch's parameters from column names, reads, writes and copies its attributes,
 * and turns its expressions into one label's drawn values. UseParameters uses FindSketchColumns
 * and falls back to UseStandardParameters when no column is recognised. ReadAttribute,
 * WriteAttributes, CloneSelf and Expressions all walk the kExpressions table in the same order, so
 * an entry added there is read, written, copied and listed together. EvaluateSketch expands each
 * expression through the caller's expander, parses the sizes and decides each edge's weight from
 * its designation and its thickness.
 */
#include "part_sketch.h"

#include "attribute_io.h"
#include "part_sketch_columns.h"

namespace layout {

TPartSketchView::TPartSketchView()
    : TLayoutObject(TObjectKind::PartSketch, QStringLiteral("TfrxPartSketchView"))
{
    Font.Height = -11; // 8 points
}

void TPartSketchView::UseParameters(const QStringList& names)
{
    const TSketchColumns columns = FindSketchColumns(names);
    // When no column is recognised at all, every parameter gets the standard cutting names
    // instead.
    if (!columns.Found()) {
        UseStandardParameters();
        return;
    }
    // An unrecognised column leaves its expression empty rather than "[]", so nothing is expanded
    // for it.
    auto bracketed = [](const QString& name) { return name.isEmpty() ? QString() : u'[' + name + u']'; };
    LengthExpr = bracketed(columns.Length);
    WidthExpr = bracketed(columns.Width);
    QString* codes[] = {&EdgeL1, &EdgeL2, &EdgeW1, &EdgeW2};
    QString* thicknesses[] = {&EdgeL1Thick, &EdgeL2Thick, &EdgeW1Thick, &EdgeW2Thick};
    // Designations are shown only when at least one edge's designation column was found.
    ShowCodes = false;
    for (int edge = 0; edge < 4; ++edge) {
        *codes[edge] = bracketed(columns.Codes[edge]);
        *thicknesses[edge] = bracketed(columns.Thicknesses[edge]);
        ShowCodes = ShowCodes || !columns.Codes[edge].isEmpty();
    }
    // Grain is never matched from column names, so a new sketch starts without one.
    GrainExpr.clear();
    ShowSizes = true;
}

void TPartSketchView::UseStandardParameters()
{
    LengthExpr = QStringLiteral("[Длина детали]");
    WidthExpr = QStringLiteral("[Ширина детали]");
    EdgeL1 = QStringLiteral("[Кромка L1 обозн.]");
    EdgeL2 = QStringLiteral("[Кромка L2 обозн.]");
    EdgeW1 = QStringLiteral("[Кромка W1 обозн.]");
    EdgeW2 = QStringLiteral("[Кромка W2 обозн.]");
    EdgeL1Thick = QStringLiteral("[Кромка L1 толщ.]");
    EdgeL2Thick = QStringLiteral("[Кромка L2 толщ.]");
    EdgeW1Thick = QStringLiteral("[Кромка W1 толщ.]");
    EdgeW2Thick = QStringLiteral("[Кромка W2 толщ.]");
    GrainExpr.clear();
    ShowCodes = true;
    ShowSizes = true;
}

namespace {

// The expressions in the order they are written.
struct TExpressionField
{
    const char* Name;
    // A pointer to member lets one table serve reading, writing, copying and listing the
    // expressions.
    QString TPartSketchView::*Field;
};

const TExpressionField kExpressions[] = {
    {"LengthExpr", &TPartSketchView::LengthExpr},   {"WidthExpr", &TPartSketchView::WidthExpr},
    {"EdgeL1", &TPartSketchView::EdgeL1},           {"EdgeL2", &TPartSketchView::EdgeL2},
    {"EdgeW1", &TPartSketchView::EdgeW1},           {"EdgeW2", &TPartSketchView::EdgeW2},
    {"EdgeL1Thick", &TPartSketchView::EdgeL1Thick}, {"EdgeL2Thick", &TPartSketchView::EdgeL2Thick},
    {"EdgeW1Thick", &TPartSketchView::EdgeW1Thick}, {"EdgeW2Thick", &TPartSketchView::EdgeW2Thick},
    {"GrainExpr", &TPartSketchView::GrainExpr},
};

} // namespace

QStringList TPartSketchView::Expressions() const
{
    QStringList expressions;
    for (const TExpressionField& expression : kExpressions)
        expressions.append(this->*expression.Field);
    return expressions;
}

bool TPartSketchView::ReadAttribute(const QString& name, const QString& value)
{
    // The shared groups are tried first, and the first reader that accepts the name ends the
    // search.
    if (TLayoutObject::ReadAttribute(name, value) || ReadGeometry(name, value) || ReadFrameAttribute(Frame, name, value) ||
        ReadFill(FillColor, name, value) || ReadFontAttribute(Font, name, value))
        return true;
    for (const TExpressionField& expression : kExpressions) {
        if (name == QLatin1String(expression.Name)) {
            this->*expression.Field = value;
            return true;
        }
    }
    if (name == QLatin1String("ShowCodes"))
        SetBool(ShowCodes, value);
    else if (name == QLatin1String("ShowSizes"))
        SetBool(ShowSizes, value);
    else if (name == QLatin1String("Mirror"))
        SetBool(Mirror, value);
    else
        return false;
    // Returning false for a name none of these readers knows tells the caller this object does not
    // interpret it.
    return true;
}

void TPartSketchView::WriteAttributes(TAttributes& out) const
{
    // The expressions are written in table order, after the shared groups and before the three
    // flags.
    TLayoutObject::WriteAttributes(out);
    WriteGeometry(out);
    WriteFill(FillColor, out);
    WriteFontAttributes(Font, out);
    WriteFrameAttributes(Frame, out);
    for (const TExpressionField& expression : kExpressions)
        Put(out, expression.Name, this->*expression.Field);
    PutBool(out, "ShowCodes", ShowCodes);
    PutBool(out, "ShowSizes", ShowSizes);
    PutBool(out, "Mirror", Mirror);
}

std::unique_ptr<TLayoutObject> TPartSketchView::CloneSelf() const
{
    // The constructor's default font height is overwritten below by copying Font.
    auto copy = std::make_unique<TPartSketchView>();
    for (const TExpressionField& expression : kExpressions)
        copy.get()->*expression.Field = this->*expression.Field;
    copy->ShowCodes = ShowCodes;
    copy->ShowSizes = ShowSizes;
    copy->Mirror = Mirror;
    copy->Font = Font;
    copy->Frame = Frame;
    copy->FillColor = FillColor;
    return copy;
}

// ---- values ---------------------------------------------------------------------------

bool ParseSketchSize(const QString& text, double& millimetres)
{
    QString plain = text.trimmed();
    // Every comma becomes a point, so " 12,5 " gives 12.5, while "1,234.5" becomes "1.234.5" and
    // fails to parse.
    plain.replace(u',', u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // Zero, negative, non-finite and oversized values are rejected, leaving millimetres unchanged.
    if (!ok || !std::isfinite(value) || value <= 0 || value > kMaxDocumentMm * 100)
        return false;
    millimetres = value;
    return true;
}

bool IsBandedDesignation(const QString& designation)
{
    const QString plain = designation.trimmed();
    // The comparison with "нет" ignores case, so "НЕТ" also marks an unbanded edge.
    return !plain.isEmpty() && plain != QLatin1String("-") && plain != QLatin1String("0") &&
           plain.compare(QStringLiteral("нет"), Qt::CaseInsensitive) != 0;
}

TGrain GrainOf(const QString& value)
{
    // Matching happens after trimming and lower-casing, so " L " gives AlongLength; any
    // unrecognised text gives None.
    const QString plain = value.trimmed().toLower();
    if (plain == QLatin1String("1") || plain == QLatin1String("l") || plain == QStringLiteral("вдоль") ||
        plain == QStringLiteral("длина"))
        return TGrain::AlongLength;
    if (plain == QLatin1String("2") || plain == QLatin1String("w") || plain == QStringLiteral("поперёк") ||
        plain == QStringLiteral("поперек") || plain == QStringLiteral("ширина"))
        return TGrain::AcrossLength;
    return TGrain::None;
}

namespace {

// An edge is banded by its designation or, when it has none, by a
// thickness: data that give only the thickness of the banding mean it as
// much. A designation that says "none" ("-", "0", "нет") is not banded
// whatever the thickness. The thickness is looked up only when it decides.
TSketchEdge EdgeOf(const QString& code, const QString& thicknessExpression, const TSketchExpander& expand)
{
    TSketchEdge edge;
    edge.Code = code.trimmed();
    // A designation such as "-" returns an unbanded edge at once, without expanding its thickness.
    if (!edge.Code.isEmpty() && !IsBandedDesignation(edge.Code))
        return edge;
    double millimetres = 0;
    const bool thick = !thicknessExpression.isEmpty() && ParseSketchSize(expand(thicknessExpression), millimetres);
    // With no designation and no valid thickness, the edge stays unbanded.
    if (edge.Code.isEmpty() && !thick)
        return edge;
    // Without a thickness a banded edge is drawn medium.
    edge.Weight = thick && millimetres >= 1 ? TEdgeWeight::Heavy : TEdgeWeight::Medium;
    return edge;
}

} // namespace

TSketchData EvaluateSketch(const TPartSketchView& sketch, const TSketchExpander& expand)
{
    TSketchData data;
    data.LengthText = expand(sketch.LengthExpr);
    data.WidthText = expand(sketch.WidthExpr);
    data.LengthValid = ParseSketchSize(data.LengthText, data.Length);
    data.WidthValid = ParseSketchSize(data.WidthText, data.Width);
    data.L1 = EdgeOf(expand(sketch.EdgeL1), sketch.EdgeL1Thick, expand);
    data.L2 = EdgeOf(expand(sketch.EdgeL2), sketch.EdgeL2Thick, expand);
    data.W1 = EdgeOf(expand(sketch.EdgeW1), sketch.EdgeW1Thick, expand);
    data.W2 = EdgeOf(expand(sketch.EdgeW2), sketch.EdgeW2Thick, expand);
    // An empty grain expression is never expanded.
    data.Grain = sketch.GrainExpr.trimmed().isEmpty() ? TGrain::None : GrainOf(expand(sketch.GrainExpr));
    return data;
}

// L2 and W2 keep their default None weight and empty designation, so they are drawn as hairlines.
TSketchData SampleSketch()
{
    TSketchData data;
    data.LengthText = QStringLiteral("2000");
    data.WidthText = QStringLiteral("600");
    data.Length = 2000;
    data.Width = 600;
    data.LengthValid = data.WidthValid = true;
    data.L1 = {QStringLiteral("L1"), TEdgeWeight::Heavy};
    data.W1 = {QStringLiteral("W1"), TEdgeWeight::Medium};
    return data;
}

} // namespace layout
