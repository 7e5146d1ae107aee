#include "format_text.h"

// Scans the template once, copying characters and putting the next argument in place of each
// recognised directive.
QString FormatText(const QString& format, std::initializer_list<QVariant> args)
{
    QString result;
    result.reserve(format.size() + 16);
    auto next = args.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar ch = format[i];
        // A "%" at the very end, or before any other letter, is copied as it is, and that letter
        // then follows as plain text.
        if (ch != u'%' || i + 1 >= format.size()) {
            result += ch;
            continue;
        }
        const QChar directive = format[i + 1];
        if (directive == u'%') {
            result += u'%';
            ++i;
        } else if (directive == u'd' || directive == u's' || directive == u'u' || directive == u'x') {
            // Extra directives expand to nothing and extra arguments are ignored. %x gives the
            // integer in upper-case hexadecimal: 255 gives FF.
            if (next != args.end()) {
                result += directive == u'x' ? QString::number(next->toLongLong(), 16).toUpper()
                                            : next->toString();
                ++next;
            }
            ++i;
        } else {
            result += ch;
        }
    }
    return result;
}
