// libFuzzer target: the older binary template reader and its conversion.

#include "domain/templates/tsb_reader.h"
#include "layout/layout_xml.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<TMyText> items;
    TParamTav page;
    if (!LoadTSBFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), items, page, nullptr))
        return 0;
    TParamTavka geometry;
    auto layout = ConvertTSBToTV(items, page, geometry);
    // What was converted writes and reads back.
    if (!layout::ParseLayout(layout::SerializeLayout(*layout)))
        __builtin_trap();
    return 0;
}
