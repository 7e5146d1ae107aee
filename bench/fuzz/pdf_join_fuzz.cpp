// libFuzzer target: the fast PDF join on parts cut from the input at each
// "%%PART" line (the seed holds two parts this program wrote).

#include "layout/pdf_merge.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArrayView marker("\n%%PART\n");
    std::vector<QByteArray> parts;
    qsizetype start = 0;
    for (qsizetype at = input.indexOf(marker); at >= 0; at = input.indexOf(marker, start)) {
        parts.push_back(input.sliced(start, at - start).toByteArray());
        start = at + marker.size();
    }
    parts.push_back(input.sliced(start).toByteArray());
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    if (!layout::JoinOwnPdfDocuments(parts, target) && target.size() != 0)
        __builtin_trap(); // a refused join writes nothing
    return 0;
}
