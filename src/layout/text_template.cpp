/*
 * Splits a text into literal parts and bracketed variable parts once, then rebuilds it by pasting
 * each literal as it stands and each variable's resolved value. VariableName and Resolve are
 * shared by template expansion, name listing and single expressions, so all three read names the
 * same way.
 */
#include "text_template.h"

namespace layout {

namespace {

QString VariableName(QString inner)
{
    inner = inner.trimmed();
    // Angle brackets come off only as a pair and the inside is trimmed again, so " < Name > "
    // gives "Name".
    if (inner.size() >= 2 && inner.front() == u'<' && inner.back() == u'>')
        inner = inner.mid(1, inner.size() - 2).trimmed();
    return inner;
}

QString Resolve(const QString& inner, const TVariableResolver& resolve)
{
    const QString name = VariableName(inner);
    // A name in single quotes is a literal and the resolver is never asked; 'abc' gives abc.
    if (name.size() >= 2 && name.front() == u'\'' && name.back() == u'\'')
        return name.mid(1, name.size() - 2);
    QString value;
    if (resolve && resolve(name, value))
        return value;
    return QString();
}

} // namespace

TTextTemplate::TTextTemplate(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype open = text.indexOf(u'[', start);
        if (open < 0)
            break;
        // Brackets may nest inside an expression; the outermost pair counts.
        qsizetype close = -1;
        int depth = 0;
        // Depth counts from the opening bracket, so "x[a[b]c]y" gives the variable part "a[b]c".
        for (qsizetype i = open; i < text.size(); ++i) {
            if (text[i] == u'[')
                ++depth;
            else if (text[i] == u']' && --depth == 0) {
                close = i;
                break;
            }
        }
        // An unmatched "[" stops parsing, and everything from the last start becomes one literal;
        // "a[b" stays "a[b".
        if (close < 0)
            break;
        if (open > start)
            FParts.push_back({false, text.mid(start, open - start)});
        FParts.push_back({true, text.mid(open + 1, close - open - 1)});
        FHasVariables = true;
        start = close + 1;
    }
    if (start < text.size())
        FParts.push_back({false, text.mid(start)});
}

QString TTextTemplate::Expand(const TVariableResolver& resolve) const
{
    QString result;
    for (const TPart& part : FParts)
        result += part.Variable ? Resolve(part.Text, resolve) : part.Text;
    return result;
}

std::vector<QString> TTextTemplate::VariableNames() const
{
    std::vector<QString> names;
    for (const TPart& part : FParts) {
        if (part.Variable)
            names.push_back(VariableName(part.Text));
    }
    return names;
}

QString EvaluateExpression(const QString& expression, const TVariableResolver& resolve)
{
    // Only a text containing "[" is parsed as a template; any other text is taken whole as one
    // name or quoted literal.
    if (expression.contains(u'['))
        return TTextTemplate(expression).Expand(resolve);
    return Resolve(expression, resolve);
}

} // namespace layout
