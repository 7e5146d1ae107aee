/*
 * Builds a complex parameter's text by looking up each member line's name in the owner list and
 * taking that member's value for the current or a numbered row. Each value is fitted to the line's
 * length unless IsChangedSize is set. Lengths are parsed and checked against the layout text limit
 * only when used, throwing TConvertError, which TryFullLength turns into an empty result. An
 * evaluation guard gives an empty text when composing reaches this parameter again.
 */
#include "complex_param.h"

#include "evaluation_guard.h"
#include "param_list.h"
#include "param_text.h"
#include "transliteration.h"
#include "../common/format_text.h"
#include "layout/document_limits.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

QString ComplexMemberName(const QString& line)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QString() : line.left(equals);
}

QString ComplexMemberLength(const QString& line)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QString() : line.mid(equals + 1);
}

int ComplexMemberLengthValue(const QString& line)
{
    const QString text = ComplexMemberLength(line);
    const int length = StrToInt(text);
    // The absolute value is taken in long long, so negative lengths are bounded too and the int
    // minimum cannot overflow.
    if (std::abs(static_cast<long long>(length)) > layout::kMaxTextLength)
        throw TConvertError(FormatText(QStringLiteral("the member length %s is larger than %d characters"),
                                       {text, layout::kMaxTextLength}));
    return length;
}

QString GetComplexValue(const QString& sValue, int LenP, QChar AddChar, QChar ReplaceChar, bool IsTranslate)
{
    QString value = IsTranslate ? TranslateWord(sValue) : sValue;
    // Longer values keep their first LenP characters, and a length of zero or less empties them;
    // shorter ones are padded in front, e.g. "42" with length 5 and AddChar '0' gives "00042".
    // Transliteration comes first, so the length counts transliterated characters.
    if (LenP < value.size())
        value = LenP <= 0 ? QString() : value.left(LenP);
    else
        value = QString(LenP - value.size(), AddChar) + value;
    // Spaces are replaced after padding, so an AddChar of space also becomes ReplaceChar.
    value.replace(u' ', ReplaceChar);
    return value;
}

TComplexParam::TComplexParam(QString name)
    : TParamTag(tpComplex, std::move(name))
{
}

int TComplexParam::GetFullLength() const
{
    // The sum is taken in long long and clamped to int so it cannot overflow; the first line with
    // a bad length throws.
    long long length = 0;
    for (const QString& line : FParamList)
        length += ComplexMemberLengthValue(line);
    return static_cast<int>(std::clamp<long long>(length, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<int> TComplexParam::TryFullLength() const
{
    try {
        return GetFullLength();
    } catch (const TConvertError&) {
        return std::nullopt;
    }
}

void TComplexParam::ReplaceBadChar(QString& value) const
{
    if (!IsReplaceBadChar)
        return;
    for (QChar& ch : value) {
        switch (ch.unicode()) {
        case u'"': case u'*': case u'/': case u':': case u'<':
        case u'>': case u'?': case u'\\': case u'|':
            ch = u'_';
            break;
        default:
            break;
        }
    }
}

void TComplexParam::CopyProperty(const TComplexParam& other)
{
    SetName(other.Name());
    SetTypeParam(other.TypeParam());
    ReplaceChar = other.ReplaceChar;
    AddChar = other.AddChar;
    IsReplaceBadChar = other.IsReplaceBadChar;
    IsChangedSize = other.IsChangedSize;
    // Lines are appended, so members the parameter already had stay in front.
    FParamList += other.FParamList;
}

QString TComplexParam::Compose(int Index, bool translate) const
{
    const TEvaluationGuard guard(this);
    if (guard.Reentered())
        return QString();
    QString result;
    for (const QString& line : FParamList) {
        // A line whose name finds no member adds nothing, and with no owner no line does.
        const TParamTag* member = Owner() ? Owner()->ParamByName(ComplexMemberName(line)) : nullptr;
        if (!member)
            continue;
        const QString text = Index == -1 ? member->GetValue() : member->GetValues(Index);
        if (IsChangedSize)
            result += translate ? TranslateWord(text) : text;
        else
            result += GetComplexValue(text, ComplexMemberLengthValue(line), AddChar, ReplaceChar, translate);
    }
    if (guard.CycleFound())
        return QString();
    // Bad characters are replaced in the joined text after fitting, so member lengths stay as
    // fitted.
    ReplaceBadChar(result);
    return result;
}

QString TComplexParam::GetValue() const
{
    return Compose(-1, false);
}

QString TComplexParam::GetValueTranslate() const
{
    return Compose(-1, true);
}

QString TComplexParam::GetValues(int Num) const
{
    return Compose(Num, false);
}

QString TComplexParam::GetValuesTranstale(int Num) const
{
    return Compose(Num, true);
}
