// libFuzzer target: the dBase III reader and the cell texts of its fields.

#include "domain/files/dbase_reader.h"
#include "domain/params/param_text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TDbfIII dbf;
    // Inputs the reader does not load end here; only a loaded file has rows and descriptors to
    // walk.
    if (dbf.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))) !=
        TDbfIII::lrLoaded)
        return 0;
    for (int r = 0; r < dbf.FCount(); ++r) {
        for (const TDeskriptor& field : dbf.SpDeskriptor) {
            const QByteArrayView bytes = dbf.FieldBytes(field, r);
            // A TConvertError is an accepted answer to bad field bytes; any other exception or a
            // crash is what the fuzzer reports.
            try {
                DbfCharText(bytes);
                DbfLogicalText(bytes);
                DbfNumericText(bytes);
                DbfDateText(bytes);
            } catch (const TConvertError&) {
            }
            // Rows are 0-based for FieldBytes but passed 1-based here.
            dbf.ReadFieldSym(field.Name, r + 1, true);
        }
    }
    return 0;
}
