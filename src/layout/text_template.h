#pragma once

#include <QString>

#include <functional>
#include <vector>

// Texts with [Variable] expressions, parsed once into literal parts and
// variable parts and expanded for each label.
namespace layout {

// Answers a variable's value: false when the variable is unknown (it then
// shows as empty text, never as its bracketed name).
using TVariableResolver = std::function<bool(const QString& name, QString& value)>;

class TTextTemplate
{
public:
    explicit TTextTemplate(const QString& text = QString());

    QString Expand(const TVariableResolver& resolve) const;
    bool HasVariables() const { return FHasVariables; }
    // The names inside the brackets, in order.
    std::vector<QString> VariableNames() const;

private:
    struct TPart
    {
        bool Variable = false;
        QString Text;
    };
    std::vector<TPart> FParts;
    bool FHasVariables = false;
};

// The value of one expression: a quoted literal, a variable name (angle
// brackets around it are allowed), or a text with [Variable] parts.
QString EvaluateExpression(const QString& expression, const TVariableResolver& resolve);

} // namespace layout
