#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Command texts of hosts and second starts: commands separated by CR, and
// a blank followed by "/" starting a new command too.

// The text a start with these arguments sends: each argument followed by
// one CR (empty without arguments).
QString BuildCommandText(const QStringList& arguments);

// The commands of a text, in order (empty ones included).
QStringList SplitCommandText(const QString& text);

// Commands loading data ("/J=", "/DATAFILE=") first, each group in its
// own order.
QStringList OrderCommands(const QStringList& commands);

// Whether a command (one part of a split text) belongs to the command
// language: a keyword alone ("/SILENT"), a keyword with its argument
// ("/DATAFILE=..."), or keywords run together ("/SILENT/PD"). A leading
// comma is allowed, as the processing allows it.
bool IsKnownCommand(const QString& command);

// The body of the message that carries a text between instances, as the
// Windows message carries it: dwData 0, cbData = (UTF-16 code units + 1) x 2
// and the UTF-16LE text with a terminating zero. On the wire: dwData
// (8 bytes), cbData (4 bytes), then the cbData bytes, little-endian.
QByteArray EncodeCopyDataBody(const QString& text);

inline constexpr qint64 kMaxCopyDataBytes = 1024 * 1024;

// The text of a received body; false and the reason when the body is not
// well formed (sizes that disagree, no terminating zero, more than 1 MiB).
// Incomplete: more bytes are needed (the reason stays empty).
enum class TBodyState { Complete, Incomplete, Malformed };
TBodyState DecodeCopyDataBody(const QByteArray& bytes, QString& text, QString& reason, qsizetype* used = nullptr);
