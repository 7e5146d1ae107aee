// Which of the data's columns a new part sketch reads: the names people
// give them in their own spreadsheets, Russian or English, in any letter
// case; the cutting module's names are among them.

#include "part_sketch_columns.h"

#include <QRegularExpression>

#include <initializer_list>
#include <vector>

namespace layout {

namespace {

// A column name as words: lower case, "ё" as "е", the edge it names (L1,
// L2, W1, W2 as 0 to 3; -1 for none) taken out.
struct TName
{
    QStringList Words;
    int Edge = -1;
};

TName Analyse(const QString& name)
{
    QString plain = name.toLower();
    plain.replace(QChar(0x0451), QChar(0x0435));
    TName result;
    // "L1", "l 1", "W-2", also glued to a Russian word ("КромкаL1").
    static const QRegularExpression edge(QStringLiteral("(?<![a-z0-9])([lw])[\\s_.-]*([12])(?![0-9])"));
    const QRegularExpressionMatch match = edge.match(plain);
    if (match.hasMatch()) {
        result.Edge = (match.captured(1) == QLatin1String("l") ? 0 : 2) + (match.captured(2) == QLatin1String("1") ? 0 : 1);
        plain.remove(match.capturedStart(), match.capturedLength());
    }
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    result.Words = plain.split(separators, Qt::SkipEmptyParts);
    return result;
}

bool IsAny(const QString& word, std::initializer_list<const char*> words)
{
    for (const char* candidate : words) {
        if (word == QString::fromUtf8(candidate))
            return true;
    }
    return false;
}

bool StartsWithAny(const QString& word, std::initializer_list<const char*> stems)
{
    for (const char* stem : stems) {
        if (word.startsWith(QString::fromUtf8(stem)))
            return true;
    }
    return false;
}

bool IsEdgeWord(const QString& word)
{
    return word == QStringLiteral("кр") || StartsWithAny(word, {"кромк", "edge", "band"});
}

bool IsThicknessWord(const QString& word)
{
    return StartsWithAny(word, {"толщ", "thick"});
}

// Lower is better; -1: not a column of that kind.
using TScore = int;

// The part's length or width: the word itself, and no word of an edge
// ("Длина кромки") or of an edge named. Words that only say whose size
// it is cost nothing; any other word ("распиловочная", "обрезка": the
// sizes of the blank) ranks the name lower.
TScore SizeScore(const QString& name, const TName& words, std::initializer_list<const char*> sizeWords, const char* standard)
{
    if (words.Edge >= 0)
        return -1;
    bool named = false;
    TScore other = 0;
    for (const QString& word : words.Words) {
        if (IsEdgeWord(word))
            return -1;
        if (IsAny(word, sizeWords))
            named = true;
        else if (!IsAny(word, {"детали", "деталь", "part", "panel", "панели", "мм", "mm", "готовая", "чистовая", "finished",
                               "final", "размер", "size"}))
            ++other;
    }
    if (!named)
        return -1;
    // The cutting module's own name comes first where the data have it
    // beside a bare "Длина".
    return name == QString::fromUtf8(standard) ? 0 : 1 + other;
}

// An edge's designation: the edge named and no word of another of its
// properties (its material's name, allowance, thickness ...).
TScore CodeScore(const TName& words, int edge)
{
    if (words.Edge != edge)
        return -1;
    bool said = false;
    TScore other = 0;
    for (const QString& word : words.Words) {
        if (IsThicknessWord(word) ||
            StartsWithAny(word, {"наим", "name", "прип", "allow", "матер", "mater", "цвет", "colo", "длин", "length", "ширин",
                                 "width", "артик", "article"}))
            return -1;
        if (StartsWithAny(word, {"обозн", "код", "code", "desig", "mark", "маркир"}))
            said = true;
        else if (!IsEdgeWord(word))
            ++other;
    }
    return said ? 0 : 1 + other;
}

// An edge's thickness: the edge named and a word of thickness.
TScore ThicknessScore(const TName& words, int edge)
{
    if (words.Edge != edge)
        return -1;
    bool said = false;
    TScore other = 0;
    for (const QString& word : words.Words) {
        if (IsThicknessWord(word))
            said = true;
        else if (!IsEdgeWord(word) && !IsAny(word, {"мм", "mm"}))
            ++other;
    }
    return said ? other : -1;
}

// The best-scored name (the first of equals); empty when none scores.
template <typename TScorer>
QString Best(const QStringList& names, const std::vector<TName>& analysed, TScorer score)
{
    QString best;
    TScore bestScore = -1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const TScore current = score(names[i], analysed[static_cast<size_t>(i)]);
        if (current >= 0 && (bestScore < 0 || current < bestScore)) {
            best = names[i];
            bestScore = current;
        }
    }
    return best;
}

} // namespace

bool TSketchColumns::Found() const
{
    if (!Length.isEmpty() || !Width.isEmpty())
        return true;
    for (int edge = 0; edge < 4; ++edge) {
        if (!Codes[edge].isEmpty() || !Thicknesses[edge].isEmpty())
            return true;
    }
    return false;
}

TSketchColumns FindSketchColumns(const QStringList& names)
{
    std::vector<TName> analysed;
    analysed.reserve(static_cast<size_t>(names.size()));
    for (const QString& name : names)
        analysed.push_back(Analyse(name));
    TSketchColumns columns;
    columns.Length = Best(names, analysed, [](const QString& name, const TName& words) {
        return SizeScore(name, words, {"длина", "length"}, "Длина детали");
    });
    columns.Width = Best(names, analysed, [](const QString& name, const TName& words) {
        return SizeScore(name, words, {"ширина", "width"}, "Ширина детали");
    });
    for (int edge = 0; edge < 4; ++edge) {
        columns.Codes[edge] = Best(names, analysed, [edge](const QString&, const TName& words) { return CodeScore(words, edge); });
        columns.Thicknesses[edge] =
            Best(names, analysed, [edge](const QString&, const TName& words) { return ThicknessScore(words, edge); });
    }
    return columns;
}

} // namespace layout
