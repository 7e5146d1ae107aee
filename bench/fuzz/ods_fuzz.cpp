// libFuzzer target: the .ods reader on any bytes (see workbook_fuzz.h).

#include "workbook_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzWorkbook(data, size, "ods", {"mimetype", "styles.xml", "content.xml"});
}
