#include "table_fixture.h"

#include "domain/table/row_filter.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace {

QStringList Shown(const TTableFixture& f)
{
    QStringList rows;
    for (int row = 0; row < f.Table.ShownRowCount(); ++row)
        rows.append(f.Records().at(f.Table.RecordAtRow(row)));
    return rows;
}

} // namespace

TEST(RowFilter, CriteriaJoinedByAndOr)
{
    TTableFixture f;
    f.AddColumns({"Цвет", "Артикул"});
    f.AddRecord({"Венге", "ПЕ-66"});
    f.AddRecord({"Венге", "ПЕ-12"});
    f.AddRecord({"Белый", "ПЕ-66"});
    f.AddRecord({"Дуб", "ДУ-1"});

    struct Case { const char* Filter; QStringList Rows; };
    const Case cases[] = {
        {"Цвет=Венге", {"Венге|ПЕ-66", "Венге|ПЕ-12"}},
        {"цвет=Венге", {"Венге|ПЕ-66", "Венге|ПЕ-12", "Белый|ПЕ-66", "Дуб|ДУ-1"}},
        {"Цвет = Венге AND Артикул=ПЕ-66", {"Венге|ПЕ-66"}},
        {"Цвет=Белый OR Цвет=Дуб", {"Белый|ПЕ-66", "Дуб|ДУ-1"}},
        {"Цвет<>Венге", {"Белый|ПЕ-66", "Дуб|ДУ-1"}},
        // Both words: the criteria standing before an AND form a sub-list
        // joined by AND; it and the other criteria are joined by OR.
        {"Цвет=Белый OR Цвет=Венге AND Артикул=ПЕ-12 AND Цвет=Венге", {"Венге|ПЕ-12", "Белый|ПЕ-66"}},
        {"Цвет=Венге AND Артикул=ПЕ-12 OR Цвет=Дуб", {"Венге|ПЕ-66", "Венге|ПЕ-12", "Дуб|ДУ-1"}},
        {"Нет=1 OR Цвет=Дуб", {"Дуб|ДУ-1"}},
        {"Цвет", {"Венге|ПЕ-66", "Венге|ПЕ-12", "Белый|ПЕ-66", "Дуб|ДУ-1"}},
    };
    for (const Case& c : cases) {
        ReadCondition(f.Table, QString::fromUtf8(c.Filter));
        EXPECT_EQ(Shown(f), c.Rows) << c.Filter;
    }
}

TEST(RowFilter, WordsAreFoundInsideNamesToo)
{
    // "OR" inside "COLOR" splits the text: the parts name no column, so
    // the filter stays empty.
    TTableFixture f;
    f.AddColumns({"COLOR"});
    f.AddRecord({"red"});
    f.AddRecord({"blue"});
    const TFilterList filter = ParseRowFilter(QStringLiteral("COLOR=red"), f.Table);
    EXPECT_TRUE(filter.IsEmpty());
    ReadCondition(f.Table, QStringLiteral("COLOR=red"));
    EXPECT_EQ(f.Table.ShownRowCount(), 2);
}
