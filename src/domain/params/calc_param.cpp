/*
 * Parses a condition text such as "([A] = 5) or ([B] <> x)" into terms and evaluates it for the
 * current row or a numbered row. Each term names a parameter of the owner list and holds an
 * operator and a constant typed as a number or a text. TCalcParam stores the text, TConditionList
 * keeps the terms in order and combines them left to right, and TItemCondition compares one
 * parameter's value with its constant. Evaluation runs under an evaluation guard, so a condition
 * that reaches its own parameter again yields the false text. Parameter links are looked up while
 * parsing and can be renewed with RefreshParamLink.
 */
#include "calc_param.h"

#include "evaluation_guard.h"
#include "param_list.h"
#include "param_text.h"
#include "transliteration.h"

namespace {

bool IsOperatorChar(QChar ch)
{
    return ch == u',' || ch == u'<' || ch == u'=' || ch == u'>';
}

// Reads a constant as a number the way the condition language does: every
// "," and "." stands for the decimal separator.
std::variant<double, QString> TypedConstant(const QString& valueText)
{
    // Working on a copy lets "16,5" read as 16.5, while a constant that is no number is returned
    // with its original commas.
    QString copy = valueText;
    copy.replace(u',', u'.');
    const std::optional<double> number = ReadFloat(copy);
    // -777 marks "no number" in stored conditions: it stays a text.
    if (number && *number != -777.0)
        return *number;
    return valueText;
}

} // namespace

// ---- TItemCondition --------------------------------------------------------

bool TItemCondition::Calc(int Index) const
{
    // A term whose parameter was not found is false.
    if (!Param)
        return false;
    const QString text = Index == -1 ? Param->GetValue() : Param->GetValues(Index);

    // Quotes are stripped from a text constant, so 'abc' and abc compare alike; only equality,
    // inequality and substring apply to texts, and other operators give false.
    if (const QString* constant = std::get_if<QString>(&Value)) {
        QString bare = *constant;
        bare.remove(u'\'');
        bare.remove(u'"');
        bare = TrimControl(bare);
        switch (Operation) {
        case coEqually:
            return bare == TrimControl(text);
        case coNoEqually:
            return bare != TrimControl(text);
        case coSubString:
            // Substring matching ignores letter case and an empty constant never matches; equality
            // compares both sides after TrimControl.
            return !bare.isEmpty() && text.toLower().contains(bare.toLower());
        default:
            return false;
        }
    }

    const double constant = std::get<double>(Value);
    QString numberText = text;
    // Only the first "." or "," becomes the decimal point, so "1,5" reads as 1.5; a value
    // ReadFloat cannot read counts as 0.
    for (qsizetype i = 0; i < numberText.size(); ++i) {
        if (numberText[i] == u'.' || numberText[i] == u',') {
            numberText[i] = u'.';
            break;
        }
    }
    const double number = ReadFloat(numberText).value_or(0.0);
    switch (Operation) {
    case coEqually:
        return number == constant;
    case coNoEqually:
        return number != constant;
    case coLess:
        return number < constant;
    case coLessOrEqually:
        return number <= constant;
    case coMore:
        return number > constant;
    case coMoreOrEqually:
        return number >= constant;
    case coSubString:
        return false;
    }
    return false;
}

// ---- TConditionList --------------------------------------------------------

TItemCondition& TConditionList::Add()
{
    FItems.push_back(std::make_unique<TItemCondition>());
    return *FItems.back();
}

bool TConditionList::Calc(int Index) const
{
    // Starting from true, an "and" term is evaluated only while the result is true and an "or"
    // term only while it is false, each replacing the result. So "A or B and C" means (A or B) and
    // C: with A false, B decides, then C if B held.
    bool result = true;
    for (const auto& item : FItems) {
        if (item->BoolOperation == boAnd) {
            if (result)
                result = item->Calc(Index);
        } else if (!result) {
            result = item->Calc(Index);
        }
    }
    return result;
}

// ---- TCalcParam --------------------------------------------------------------

TCalcParam::TCalcParam(QString name)
    : TParamTag(tpCalculate, std::move(name))
{
}

void TCalcParam::SetCondition(const QString& condition)
{
    // Clearing first keeps the terms of an earlier condition from mixing in.
    FCondition = condition;
    FConditions.Clear();
    ParseCondition();
}

void TCalcParam::ParseCondition()
{
    static const QString kSubstring = QStringLiteral("substring(");
    // A condition without ")" is wrapped as one "and" term, e.g. "[A]=1" becomes "and ([A]=1)".
    // Each loop pass consumes one bracketed term up to its ")".
    QString working = FCondition.contains(u')') ? FCondition : QStringLiteral("and (") + FCondition + u')';
    while (working.contains(u')')) {
        TItemCondition& item = FConditions.Add();

        // The first "substring(" left anywhere in the remaining text marks this term as a
        // substring test, and everything up to it is cut.
        const qsizetype substring = working.toLower().indexOf(kSubstring);
        if (substring >= 0) {
            working.remove(0, substring + kSubstring.size());
            item.Operation = coSubString;
        }

        const qsizetype open = working.indexOf(u'(');
        if (open >= 0) {
            // The word before "(" decides how this term joins the earlier ones; anything other
            // than "or" keeps "and".
            if (working.left(open).trimmed().toLower() == QLatin1String("or"))
                item.BoolOperation = boOr;
            working.remove(0, open + 1);
        }

        qsizetype operatorAt = -1;
        for (qsizetype i = 0; i < working.size(); ++i) {
            if (IsOperatorChar(working[i])) {
                operatorAt = i;
                break;
            }
        }
        const QString operand = operatorAt < 0 ? working : working.left(operatorAt);
        const qsizetype close = operand.indexOf(u']');
        // The name is the text between the last "[" before the operand's first "]" and that "]",
        // e.g. "[Thickness] " gives "Thickness"; with no brackets the name is empty.
        const qsizetype open2 = close < 0 ? -1 : operand.lastIndexOf(u'[', close);
        item.ParamName = open2 < 0 ? QString() : operand.mid(open2 + 1, close - open2 - 1);
        if (Owner())
            item.Param = Owner()->ParamByName(item.ParamName);

        QString op;
        if (operatorAt >= 0) {
            // Two operator characters in a row are read as one operator such as "<=" or "<>"; a
            // pair matching none of the cases below leaves the operation as it was.
            const bool twoChars = operatorAt + 1 < working.size() && IsOperatorChar(working[operatorAt + 1]);
            op = working.mid(operatorAt, twoChars ? 2 : 1);
        }
        if (op == QLatin1String("="))
            item.Operation = coEqually;
        else if (op == QLatin1String("<>"))
            item.Operation = coNoEqually;
        else if (op == QLatin1String("<"))
            item.Operation = coLess;
        else if (op == QLatin1String("<="))
            item.Operation = coLessOrEqually;
        else if (op == QLatin1String(">"))
            item.Operation = coMore;
        else if (op == QLatin1String(">="))
            item.Operation = coMoreOrEqually;

        // Removing the operand and the operator leaves the constant at the front, running up to
        // the next ")".
        working.remove(0, operand.size() + op.size());

        QString valueText;
        const qsizetype end = working.indexOf(u')');
        if (end >= 0) {
            valueText = working.left(end);
            working.remove(0, end + 1);
        }
        // When no ")" follows, the constant is empty, and the loop stops because no ")" remains.
        item.Value = TypedConstant(valueText);
    }
}

void TCalcParam::RefreshParamLink()
{
    for (int i = 0; i < FConditions.Count(); ++i) {
        TItemCondition& item = FConditions.Item(i);
        // Without an owner every link is cleared.
        item.Param = Owner() ? Owner()->ParamByName(item.ParamName) : nullptr;
    }
}

void TCalcParam::CopyProperty(const TCalcParam& other)
{
    SetName(other.Name());
    // Sharing the owner keeps the copied terms' parameter links pointing into the same list.
    SetOwner(other.Owner());
    FTrueValue = other.FTrueValue;
    FFalseValue = other.FFalseValue;
    FCondition = other.FCondition;
    FConditions.Clear();
    // Terms are copied one by one into new items instead of parsing FCondition again.
    for (int i = 0; i < other.FConditions.Count(); ++i)
        FConditions.Add().Assign(other.FConditions.Item(i));
}

QString TCalcParam::Evaluate(int Index) const
{
    const TEvaluationGuard guard(this);
    // When this parameter is already being evaluated, or when the guard finds a cycle during the
    // terms, the false text is returned.
    if (guard.Reentered())
        return FFalseValue;
    const bool holds = FConditions.Calc(Index);
    if (guard.CycleFound())
        return FFalseValue;
    return holds ? FTrueValue : FFalseValue;
}

QString TCalcParam::GetValue() const
{
    return Evaluate(-1);
}

QString TCalcParam::GetValueTranslate() const
{
    return TranslateWord(GetValue());
}

QString TCalcParam::GetValues(int Num) const
{
    return Evaluate(Num);
}
