/*
 * Matches a column name against a fixed list of count headings, and keeps a person's copies-column
 * choices keyed by the sorted data column names plus the TAVCopies flag. Set and Read keep each
 * key's names sorted, so Find compares with plain list equality whatever order the caller gives.
 * Read and Write carry the choices through the DesignParam XML in their stored order, oldest
 * first.
 */
#include "copies_columns.h"

#include "xml_values.h"

#include <algorithm>

bool IsCommonCopiesName(const QString& name)
{
    static const QStringList names = {QStringLiteral("Кол-во"), QStringLiteral("Количество"), QStringLiteral("Кол."),
                                      QStringLiteral("Копии"),  QStringLiteral("Копий"),      QStringLiteral("Qty"),
                                      QStringLiteral("Quantity"), QStringLiteral("Copies")};
    // Surrounding spaces are ignored, so " Qty " matches too.
    return names.contains(name.trimmed(), Qt::CaseInsensitive);
}

std::optional<QString> TCopiesColumnChoices::Find(const QStringList& columns, bool hasTavCopies) const
{
    QStringList sorted = columns;
    sorted.sort();
    // Newest first, so when a file held the same key twice the later choice wins.
    for (auto choice = FChoices.rbegin(); choice != FChoices.rend(); ++choice) {
        if (choice->HasTavCopies == hasTavCopies && choice->Columns == sorted)
            return choice->Column;
    }
    return std::nullopt;
}

void TCopiesColumnChoices::Set(const QStringList& columns, bool hasTavCopies, const QString& column)
{
    TChoice choice{columns, hasTavCopies, column};
    choice.Columns.sort();
    // Dropping an earlier choice of the same key keeps each key once and moves it to the newest
    // end.
    FChoices.erase(std::remove_if(FChoices.begin(), FChoices.end(),
                                  [&choice](const TChoice& c) {
                                      return c.HasTavCopies == choice.HasTavCopies && c.Columns == choice.Columns;
                                  }),
                   FChoices.end());
    FChoices.push_back(std::move(choice));
    // Each call adds only one choice, so removing the single oldest one keeps the count at kKept.
    if (FChoices.size() > static_cast<size_t>(kKept))
        FChoices.erase(FChoices.begin());
}

void TCopiesColumnChoices::Read(const pugi::xml_node& designParam)
{
    FChoices.clear();
    for (const pugi::xml_node element : designParam.child("CopiesColumns").children("Choice")) {
        TChoice choice;
        choice.Column = XmlText(element, "Copies");
        choice.HasTavCopies = XmlBool(element, "TAVCopies", false);
        for (const pugi::xml_node name : element.children("Name"))
            choice.Columns.append(QString::fromUtf8(name.text().get()));
        choice.Columns.sort();
        FChoices.push_back(std::move(choice));
    }
    // Of the file's choices only the last kKept, the newest, are kept.
    if (FChoices.size() > static_cast<size_t>(kKept))
        FChoices.erase(FChoices.begin(), FChoices.end() - kKept);
}

void TCopiesColumnChoices::Write(pugi::xml_node& designParam) const
{
    if (FChoices.empty())
        return;
    pugi::xml_node element = designParam.append_child("CopiesColumns");
    for (const TChoice& choice : FChoices) {
        pugi::xml_node node = element.append_child("Choice");
        WriteXmlText(node, "Copies", choice.Column);
        WriteXmlBool(node, "TAVCopies", choice.HasTavCopies);
        for (const QString& name : choice.Columns)
            WriteXmlText(node, "Name", name);
    }
}
