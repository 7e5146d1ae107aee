/*
 * Tests how a range text becomes a list of print tasks, and how a print queue item handles column
 * names, cells and built-in variables. Tasks formats the parsed tasks as "position x copies" pairs
 * joined by spaces, so a whole result is compared as one string.
 */
#include "domain/print/print_queue.h"
#include "domain/print/print_tasks.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace {

QString Tasks(const TPrintTasks& tasks)
{
    QStringList parts;
    for (const TPrintTask& task : tasks.Tasks())
        parts.append(QStringLiteral("%1x%2").arg(task.Position).arg(task.Copies));
    return parts.join(u' ');
}

} // namespace

TEST(PrintTasks, RangeSyntax)
{
    // Parts are separated by ':', and each is "record,copies". A record outside 1..5 or copies
    // below 1 drop the part. Missing or non-numeric copies mean 1. "=N" sets the cut id, and text
    // that is not a number gives 0. A part without ',' names nothing, and empty parts are skipped.
    struct Case { const char* Range; const char* Tasks; int Cut; };
    const Case cases[] = {
        {"1,2:3,1", "1x2 3x1", 0},
        {"5,2", "5x2", 0},
        {"2,1:9,1", "2x1", 0},
        {"4,0:2,-1", "", 0},
        {"3,x", "3x1", 0},
        {"4,", "4x1", 0},
        {"1,1:2,1:=77", "1x1 2x1", 77},
        {"1,1:=abc", "1x1", 0},
        {"3", "", 0},            // no "," names no record
        {"0,2:-1,1", "", 0},
        {"", "", 0},
        {" 2, 3", "2x3", 0},
        {"2,1::4,1", "2x1 4x1", 0},
    };
    TPrintTasks tasks;
    for (const Case& c : cases) {
        // The cut id is set to 5 before each parse, so an expected 0 shows that the parse reset
        // it.
        tasks.SetSimulationCutID(5);
        // With 5 as the second argument, the record 9 in "2,1:9,1" is dropped.
        tasks.ParseData(QString::fromUtf8(c.Range), 5);
        EXPECT_EQ(Tasks(tasks), QString::fromUtf8(c.Tasks)) << c.Range;
        EXPECT_EQ(tasks.SimulationCutID(), c.Cut) << c.Range;
    }
}

TEST(PrintQueueItem, ColumnsCellsAndVariables)
{
    TPrintQueueItem item;
    item.AddColumn(QStringLiteral("Цвет"));
    item.AddColumn(QStringLiteral("Code"));
    // "CODE" matches "Code", so the column count stays 2.
    item.AddColumn(QStringLiteral("CODE"));
    EXPECT_EQ(item.ColumnCount(), 2) << "names differing in case are one column";
    const int row = item.AddRow();
    item.SetCellByNameValue(QStringLiteral("Цвет"), row, false, QStringLiteral("Венге"));
    // true stores the transliterated value beside the raw one.
    item.SetCellByNameValue(QStringLiteral("Цвет"), row, true, QStringLiteral("Venge"));
    // Setting a cell in an unknown column changes nothing, and reading it gives empty text.
    item.SetCellByNameValue(QStringLiteral("Нет"), row, false, QStringLiteral("x"));
    EXPECT_EQ(item.GetCellByNameValue(QStringLiteral("ЦВЕТ"), row, false), QStringLiteral("Венге"));
    EXPECT_EQ(item.GetCellByNameValue(QStringLiteral("Нет"), row, false), QString());

    QString value;
    ASSERT_TRUE(item.Value(row, QStringLiteral("Цвет"), value));
    EXPECT_EQ(value, QStringLiteral("Венге"));
    ASSERT_TRUE(item.Value(row, QStringLiteral("TV:Цвет"), value));
    EXPECT_EQ(value, QStringLiteral("Venge"));
    // "Дата печати" has a value although no column has that name.
    ASSERT_TRUE(item.Value(row, QStringLiteral("Дата печати"), value));
    EXPECT_FALSE(value.isEmpty());
    EXPECT_FALSE(item.Value(row, QStringLiteral("Нет"), value));
}
