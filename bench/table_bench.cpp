// Data table figures: heap held by 100,000 records of 74 columns, duplicate
// removal, sorting the view, numbering every row after a sort.

#include "furniture_data.h"

#include "domain/params/data_param.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/table/data_view.h"

#include <QCoreApplication>

#include <malloc.h>

#include <chrono>
#include <cstdio>

namespace {

double HeapMb()
{
    const struct mallinfo2 info = mallinfo2();
    // uordblks counts bytes in use in malloc's arenas and hblkhd counts bytes in separately mapped
    // blocks. Together they include the large allocations that glibc places outside the arenas.
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

template <typename F>
double Seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Params is declared before Table because Table is built with a reference to it, and members are
// initialized in declaration order.
struct TFilledTable
{
    TParamList Params;
    TDataTable Table{Params};

    explicit TFilledTable(int records)
    {
        Table.AddFixedColumns();
        Table.AddFixedParams();
        for (const QString& name : TFurnitureData::ColumnNames())
            Table.AddParam(name);
        // The generator's values are paired with these columns by position. The check below
        // compares only their counts.
        std::vector<TDataColumn*> columns;
        for (TParamTag* p : Params.DataList())
            columns.push_back(static_cast<TDataColumn*>(static_cast<TDataParam*>(p)->Column()));
        TFurnitureData data;
        // All rows are appended at once, and the cells are filled between BeginDataUpdate and
        // EndDataUpdate.
        Table.BeginDataUpdate();
        Table.AppendRecords(records);
        for (int r = 0; r < records; ++r) {
            const QStringList values = data.NextRecord();
            if (values.size() != static_cast<int>(columns.size()))
                qFatal("generator gives %d values", static_cast<int>(values.size()));
            for (size_t c = 0; c < columns.size(); ++c)
                Table.SetCellText(r, columns[c], values[static_cast<int>(c)]);
            // Every record gets 1 in the Copies column.
            Table.SetCellText(r, Table.Copies(), QStringLiteral("1"));
        }
        Table.EndDataUpdate();
    }
};

void Run(int records, bool full)
{
    const double heapBefore = HeapMb();
    double heapTable = 0;
    {
        double fill = 0;
        std::unique_ptr<TFilledTable> table;
        fill = Seconds([&] { table = std::make_unique<TFilledTable>(records); });
        // Measured right after the fill. The generator was local to the constructor and is already
        // freed, so this counts the table and its parameters.
        heapTable = HeapMb() - heapBefore;

        TDataTable& t = table->Table;
        // lengthColumn falls back to -1 when no column has that name.
        const int lengthColumn = t.FindColumnByName(QStringLiteral("Длина")) ? t.IndexOfColumn(t.FindColumnByName(QStringLiteral("Длина"))) : -1;
        const int materialColumn = t.IndexOfColumn(t.FindColumnByName(QStringLiteral("Материал")));
        const double sortText = Seconds([&] { t.View().sort(materialColumn, Qt::AscendingOrder); });
        // The second sort reverses the view that the first sort left in order.
        const double sortText2 = Seconds([&] { t.View().sort(materialColumn, Qt::DescendingOrder); });
        const double sortLength = Seconds([&] { t.View().sort(lengthColumn, Qt::AscendingOrder); });

        const TParamTag* number = table->Params.ParamByName(QStringLiteral("№"));
        qint64 checksum = 0;
        // Reads the values of the "№" parameter for every record after the sorts. The sizes are
        // summed into checksum so the loop produces a result.
        const double numbering = Seconds([&] {
            for (int r = 0; r < t.RecordCount(); ++r)
                checksum += number->GetValues(r).size();
        });

        const int before = t.RecordCount();
        const double dedupe = Seconds([&] { t.RemoveDuplicates(); });

        std::printf("%8d records: fill %.3f s, heap %.1f MB; sort by text %.3f s (again %.3f s), by Длина %.3f s; "
                    "row numbers %.3f s (%.0f ns/row); remove duplicates %.3f s (%d -> %d)\n",
                    records, fill, heapTable, sortText, sortText2, sortLength, numbering,
                    numbering * 1e9 / records, dedupe, before, t.RecordCount());
        (void)full;
        (void)checksum;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("Data table, 74 data columns of furniture data (targets at 100,000 records: heap <= 150 MB, "
                "sort and duplicate removal < 0.3 s, row numbers linear)\n");
    // The record count doubles each time, so the figures show how each step scales.
    for (int records : {25000, 50000, 100000})
        Run(records, records == 100000);
    return 0;
}
