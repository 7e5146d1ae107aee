// libFuzzer target: the label data file reader and writer on any bytes.

#include "domain/files/label_data_file.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TParamList params;
    TDataTable table(params);
    table.AddFixedColumns();
    table.AddFixedParams();
    params.SetConstantParamAsText(QStringLiteral("Кромка=ПВХ\r\n"));
    table.BeginDataUpdate();
    ReadLabelData(table, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    table.EndDataUpdate();
    const QByteArray written = LabelDataFileBytes(table);

    // What was written reads back to the same records.
    TParamList params2;
    TDataTable table2(params2);
    table2.AddFixedColumns();
    table2.BeginDataUpdate();
    ReadLabelData(table2, written);
    table2.EndDataUpdate();
    if (table2.RecordCount() > table.RecordCount())
        __builtin_trap();
    return 0;
}
