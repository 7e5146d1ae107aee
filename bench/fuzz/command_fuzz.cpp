// libFuzzer target: the command text splitter and ordering, the command
// check of batch mode, and the single-instance message body.

#include "workspace/command_text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    for (const QString& command : OrderCommands(SplitCommandText(text)))
        IsKnownCommand(command);

    // A body as received, and one encoded from the text: the latter decodes
    // back to the text (a text ends at its zero: command lines hold none).
    QString decoded;
    QString reason;
    DecodeCopyDataBody(bytes, decoded, reason);
    const QString sendable = text.left(1000).section(QChar(0), 0, 0);
    if (DecodeCopyDataBody(EncodeCopyDataBody(sendable), decoded, reason) != TBodyState::Complete ||
        decoded != sendable.left(decoded.size()))
        __builtin_trap();
    return 0;
}
