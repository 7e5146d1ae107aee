#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace pugi { class xml_node; }

// Which column of a person's own data gives the copies: the column names
// spreadsheets commonly use for a count, and the person's choices,
// remembered per set of columns.

// "Кол-во", "Количество", "Кол.", "Копии", "Копий", "Qty", "Quantity",
// "Copies", letter case ignored.
bool IsCommonCopiesName(const QString& name);

// The choices, newest last; an empty column is the choice of none. A set
// of columns is its data columns' names in any order, and whether the
// file had "TAVCopies" beside them.
class TCopiesColumnChoices
{
public:
    static constexpr int kKept = 100;

    std::optional<QString> Find(const QStringList& columns, bool hasTavCopies) const;
    void Set(const QStringList& columns, bool hasTavCopies, const QString& column);
    bool IsEmpty() const { return FChoices.empty(); }

    // The "CopiesColumns" element of "DesignParam" (written only when
    // there is a choice).
    void Read(const pugi::xml_node& designParam);
    void Write(pugi::xml_node& designParam) const;

private:
    struct TChoice
    {
        QStringList Columns; // the key's names, sorted
        bool HasTavCopies = false;
        QString Column;
    };
    std::vector<TChoice> FChoices;
};
