// libFuzzer target: the print range parser and the row filter of
// "/FILTER=", applied to a small table.

#include "domain/params/param_list.h"
#include "domain/print/print_tasks.h"
#include "domain/table/data_table.h"
#include "domain/table/row_filter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TPrintTasks tasks;
    // Parsed against 5 labels: any task that points past label 5 or has fewer than one copy traps.
    tasks.ParseData(text, 5);
    for (const TPrintTask& task : tasks.Tasks()) {
        if (task.Position > 5 || task.Copies < 1)
            __builtin_trap();
    }

    TParamList params;
    TDataTable table(params);
    table.AddFixedColumns();
    table.AddFixedParams();
    table.AddParam(QStringLiteral("Цвет"));
    table.AddParam(QStringLiteral("Деталь"));
    // Three records, one cell set in each of the first two and the third left blank, give the
    // condition matching, differing and empty cells to test.
    table.AppendRecords(3);
    table.SetCellText(0, table.FindColumnByName(QStringLiteral("Цвет")), QStringLiteral("Белый"));
    table.SetCellText(1, table.FindColumnByName(QStringLiteral("Деталь")), QStringLiteral("Бок"));
    ReadCondition(table, text);
    table.ShownRowCount();
    // Columns rebuilt under the filter.
    table.ClearData();
    table.AddParam(QStringLiteral("Цвет"));
    table.AppendRecords(2);
    table.ShownRowCount();
    return 0;
}
