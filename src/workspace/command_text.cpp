/*
 * Builds, splits, orders and checks the command texts that a start passes to a running instance,
 * and packs such a text into a message body and unpacks it again. A text is a run of commands,
 * each ending in CR, where a blank followed by "/" also starts a new command. EncodeCopyDataBody
 * and DecodeCopyDataBody form a pair: the body is an 8-byte dwData of 0, a 4-byte cbData, and then
 * cbData bytes of UTF-16LE text ending in a zero unit. A reader fed bytes in pieces can call
 * DecodeCopyDataBody again each time more arrive, because it answers Incomplete until the header
 * and the whole declared text are there.
 */
#include "command_text.h"

#include <QtEndian>

#include <algorithm>

// Every argument gets its own trailing CR, so ["a","b"] gives "a\rb\r", and SplitCommandText drops
// the empty piece after that last CR.
QString BuildCommandText(const QStringList& arguments)
{
    QString text;
    for (const QString& argument : arguments) {
        text += argument;
        text += u'\r';
    }
    return text;
}

QStringList SplitCommandText(const QString& text)
{
    QString working = text;
    // The blank is replaced rather than kept, so "/SILENT /PD" splits into "/SILENT" and "/PD"
    // with no trailing blank on the first.
    working.replace(QLatin1String(" /"), QStringLiteral("\r/"));
    // Empty commands between two CRs are kept: "a\r\rb" gives "a", "", "b".
    QStringList commands = working.split(u'\r');
    // A text ending with CR has no command after it.
    if (!commands.isEmpty() && commands.back().isEmpty() && working.endsWith(u'\r'))
        commands.removeLast();
    return commands;
}

QStringList OrderCommands(const QStringList& commands)
{
    QStringList ordered = commands;
    // The data file first, and the sheet it is read from before it.
    std::stable_partition(ordered.begin(), ordered.end(), [](const QString& command) {
        return command.contains(QLatin1String("/J=")) || command.contains(QLatin1String("/DATAFILE=")) ||
               command.contains(QLatin1String("/SHEET="));
    });
    // This second pass lifts "/SHEET=" commands ahead of everything: "/PD", "/J=x", "/SHEET=s"
    // becomes "/SHEET=s", "/J=x", "/PD".
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const QString& command) { return command.startsWith(QLatin1String("/SHEET=")); });
    return ordered;
}

QByteArray EncodeCopyDataBody(const QString& text)
{
    // size() counts UTF-16 units plus one for the terminator: "ab" gives (2+1)*2 = 6.
    const quint32 cbData = static_cast<quint32>((text.size() + 1) * 2);
    QByteArray body(12, '\0');
    qToLittleEndian<quint64>(0, body.data());
    qToLittleEndian<quint32>(cbData, body.data() + 8);
    for (QChar ch : text) {
        const char16_t unit = ch.unicode();
        body += static_cast<char>(unit & 0xFF);
        body += static_cast<char>(unit >> 8);
    }
    body += QByteArray(2, '\0');
    return body;
}

TBodyState DecodeCopyDataBody(const QByteArray& bytes, QString& text, QString& reason, qsizetype* used)
{
    // Cleared first so that an Incomplete result leaves the reason empty.
    reason.clear();
    if (bytes.size() < 12)
        return TBodyState::Incomplete;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint64 dwData = qFromLittleEndian<quint64>(data);
    const quint32 cbData = qFromLittleEndian<quint32>(data + 8);
    if (dwData != 0) {
        reason = QStringLiteral("dwData is %1, not 0").arg(dwData);
        return TBodyState::Malformed;
    }
    // The size is capped before the buffer is compared with it, so a huge cbData is rejected
    // instead of waited for.
    if (cbData > kMaxCopyDataBytes) {
        reason = QStringLiteral("the text of %1 bytes is larger than 1 MiB").arg(cbData);
        return TBodyState::Malformed;
    }
    if (cbData < 2 || cbData % 2 != 0) {
        reason = QStringLiteral("cbData %1 is not a UTF-16 text with its terminating zero").arg(cbData);
        return TBodyState::Malformed;
    }
    // The sum is widened to 64 bits before the comparison.
    if (static_cast<quint64>(bytes.size()) < 12 + static_cast<quint64>(cbData))
        return TBodyState::Incomplete;
    const qsizetype units = cbData / 2;
    const char16_t* utf16 = reinterpret_cast<const char16_t*>(bytes.constData() + 12);
    // The text ends at its first zero, which must be the last unit.
    qsizetype length = 0;
    // Units are read byte-wise with qFromLittleEndian, so the buffer needs no alignment.
    while (length < units && qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(utf16 + length)) != 0)
        ++length;
    // With cbData 6 (3 units), "ab\0" gives length 2, which is complete; "a\0b" gives length 1, a
    // size mismatch; "abc" gives length 3, no terminator.
    if (length != units - 1) {
        reason = length == units ? QStringLiteral("the text has no terminating zero")
                                 : QStringLiteral("cbData does not match the text's length");
        return TBodyState::Malformed;
    }
    text.resize(length);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(utf16 + i)));
    // Bytes past 12 + cbData are not consumed, so they stay for the next body.
    if (used)
        *used = 12 + cbData;
    return TBodyState::Complete;
}

bool IsKnownCommand(const QString& command)
{
    // Keywords followed by their argument (a path or free text).
    static const char* const withArgument[] = {
        "/DATAFILE=", "/SHABLONFILE=", "/J=", "/PRINTER=", "/PRINT_RANGE=", "/N=", "/CS=", "/IMG_EXT=",
        "/EX_IMG=", "/EX_PDF=", "/FILTER=", "/EDIT_SHABLON=", "/REPRINT=", "/SHEET=", "/START_POS=",
        "/EX_ZPL=", "/EX_TSPL=", "/DPI=", "/COPIES_COLUMN=",
    };
    static const char* const alone[] = {
        "/PRINT_ALL", "/PRINT_NEXT", "/PD", "/NOMOVE_DATA", "/SILENT", "/START", "/CLOSE", "/STOP", "/HELP",
    };
    QString text = command;
    // Only one leading comma is removed.
    if (text.startsWith(u','))
        text.remove(0, 1);
    if (text.isEmpty())
        return false;
    // These keywords match by prefix, so any argument after "=" is accepted, even an empty one.
    for (const char* keyword : withArgument) {
        if (text.startsWith(QLatin1String(keyword)))
            return true;
    }
    for (const char* keyword : alone) {
        const QLatin1String word(keyword);
        if (text == word)
            return true;
        // Keywords run together are checked recursively: "/SILENT/PD" matches "/SILENT", and then
        // "/PD" is checked on its own.
        if (text.startsWith(word) && text.at(word.size()) == u'/' && IsKnownCommand(text.mid(word.size())))
            return true;
    }
    return false;
}
