/*
 * Reads dBase tables held whole in memory. LoadFromBytes decodes the 32-byte header and 32-byte
 * field descriptors, checks that the declared records fit, and lists the offsets of records not
 * marked deleted. The typed readers find a field through Field, which also checks the 1-based
 * record number and type letter and leaves a code in KodErr, then cut its bytes out with
 * FieldBytes. The free functions turn such bytes into text, dates and numbers; the date and number
 * conversions throw TConvertError on text they cannot read.
 */
#include "dbase_reader.h"

#include "code_pages.h"
#include "../common/atomic_file.h"
#include "../common/format_text.h"
#include "../common/system_locale.h"
#include "../params/param_text.h"

#include <QFileInfo>
#include <QtEndian>

namespace {

constexpr qsizetype kHeaderSize = 32;
constexpr qsizetype kDescriptorSize = 32;

QString TrimmedLatin1(QByteArrayView bytes)
{
    return TrimControl(QString::fromLatin1(bytes));
}

} // namespace

TDbfIII::TLoadResult TDbfIII::LoadFromFile(const QString& fileName, QString* error)
{
    // Cleared first so a failed load leaves no fields or records of an earlier file.
    SpDeskriptor.clear();
    SpRecord.clear();
    KodErr = dbfOk;
    QByteArray bytes;
    if (!QFileInfo::exists(fileName) || !ReadWholeFile(fileName, bytes, error))
        return lrNotRead;
    return LoadFromBytes(std::move(bytes), error);
}

TDbfIII::TLoadResult TDbfIII::LoadFromBytes(QByteArray bytes, QString* error)
{
    SpDeskriptor.clear();
    SpRecord.clear();
    KodErr = dbfOk;
    // The bytes are kept: every record offset and every view FieldBytes returns points into
    // FBytes, valid until the next load.
    FBytes = std::move(bytes);
    if (FBytes.size() < kHeaderSize)
        return lrNotRead;

    const auto* data = reinterpret_cast<const uchar*>(FBytes.constData());
    Zagolovok.Version = data[0];
    Zagolovok.Data[0] = data[1];
    Zagolovok.Data[1] = data[2];
    Zagolovok.Data[2] = data[3];
    const qint32 declared = qFromLittleEndian<qint32>(data + 4);
    Zagolovok.DlZagol = qFromLittleEndian<quint16>(data + 8);
    Zagolovok.DlRecord = qFromLittleEndian<quint16>(data + 10);
    // (header length - 1) / 32 - 1, kept in one byte.
    Zagolovok.DeckriptorCount = static_cast<quint8>((static_cast<int>(Zagolovok.DlZagol) - 1) / 32 - 1);

    auto damaged = [&](const QString& what) {
        if (error)
            *error = what;
        SpDeskriptor.clear();
        SpRecord.clear();
        Zagolovok.Count = 0;
        return lrDamaged;
    };

    // Field offsets start at 1 because a record's first byte is its deletion mark, the '*' tested
    // below.
    int offset = 1;
    for (int i = 0; i < Zagolovok.DeckriptorCount; ++i) {
        const qsizetype at = kHeaderSize + kDescriptorSize * i;
        if (at + kDescriptorSize > FBytes.size())
            return damaged(FormatText(QStringLiteral("the file ends inside field descriptor %d of %d"),
                                      {i + 1, Zagolovok.DeckriptorCount}));
        TDeskriptor field;
        qsizetype nameLength = 0;
        // A name runs up to 11 bytes or its first zero byte; only a to z are upper-cased, so
        // Field, which upper-cases the name asked for, matches those letters in any case.
        while (nameLength < 11 && data[at + nameLength] != 0)
            ++nameLength;
        QString name = QString::fromLatin1(FBytes.constData() + at, nameLength);
        for (QChar& ch : name) {
            if (ch >= u'a' && ch <= u'z')
                ch = QChar(ch.unicode() - (u'a' - u'A'));
        }
        field.Name = name;
        field.Tip = static_cast<char>(data[at + 11]);
        field.Dlina = data[at + 16];
        field.Tos = data[at + 17];
        field.Offset = offset;
        offset += field.Dlina;
        SpDeskriptor.push_back(field);
    }

    // A negative record count is read as none.
    const qint64 count = std::max<qint32>(declared, 0);
    const qint64 recordLength = Zagolovok.DlRecord;
    // A zero record length would also make the count of held records below divide by zero.
    if (count > 0 && recordLength == 0)
        return damaged(QStringLiteral("its records have the length 0"));
    // Computed in 64 bits, so up to 2^31 records of up to 65535 bytes each cannot overflow.
    const qint64 needed = static_cast<qint64>(Zagolovok.DlZagol) + count * recordLength;
    if (needed > FBytes.size()) {
        // For DlZagol 97, a 197-byte file and 25-byte records: (197 - 97) / 25 = 4 records held.
        const qint64 held = FBytes.size() <= Zagolovok.DlZagol ? 0 : (FBytes.size() - Zagolovok.DlZagol) / recordLength;
        return damaged(FormatText(QStringLiteral("the file declares %d records but holds %d"), {count, held}));
    }
    SpRecord.reserve(static_cast<size_t>(count));
    for (qint64 r = 0; r < count; ++r) {
        const qsizetype at = static_cast<qsizetype>(Zagolovok.DlZagol + r * recordLength);
        if (FBytes[at] == '*')
            continue; // deleted
        SpRecord.push_back({at});
    }
    // Count becomes the number of kept records, so the record numbers the readers take skip
    // deleted ones.
    Zagolovok.Count = static_cast<qint32>(SpRecord.size());
    return lrLoaded;
}

QByteArrayView TDbfIII::FieldBytes(const TDeskriptor& field, int recordIndex) const
{
    const qsizetype record = SpRecord[static_cast<size_t>(recordIndex)].Offset;
    const qsizetype end = record + Zagolovok.DlRecord;
    // Both ends are clamped to the record, so a descriptor reaching past DlRecord yields a shorter
    // or empty view, never bytes of the next record.
    const qsizetype begin = std::min(record + field.Offset, end);
    const qsizetype stop = std::min(begin + field.Dlina, end);
    return QByteArrayView(FBytes.constData() + begin, stop - begin);
}

const TDeskriptor* TDbfIII::Field(const QString& name, int record, char type1, char type2, int typeError)
{
    KodErr = dbfOk;
    const QString upper = name.toUpper();
    const TDeskriptor* found = nullptr;
    for (const TDeskriptor& field : SpDeskriptor) {
        if (field.Name == upper) {
            found = &field;
            break;
        }
    }
    if (!found) {
        KodErr = dbfNoField;
        return nullptr;
    }
    if (record < 1 || record > FCount()) {
        KodErr = dbfBadRecord;
        return nullptr;
    }
    // type1 and type2 let a caller accept two type letters; the readers here pass the same one
    // twice.
    if (found->Tip != type1 && found->Tip != type2) {
        KodErr = typeError;
        return nullptr;
    }
    return found;
}

QString TDbfIII::ReadFieldSym(const QString& name, int record, bool oem)
{
    const TDeskriptor* field = Field(name, record, 'C', 'C', dbfNotCharOrDate);
    if (!field)
        return QString();
    const QByteArrayView bytes = FieldBytes(*field, record - 1);
    return oem ? DbfCharText(bytes) : TrimmedLatin1(bytes);
}

QDate TDbfIII::ReadFieldData(const QString& name, int record)
{
    const TDeskriptor* field = Field(name, record, 'D', 'D', dbfNotCharOrDate);
    // A missing field, bad record or wrong type gives today's date with the reason in KodErr; an
    // unreadable date throws from DbfDate.
    return field ? DbfDate(FieldBytes(*field, record - 1)) : QDate::currentDate();
}

double TDbfIII::ReadFieldNum(const QString& name, int record)
{
    const TDeskriptor* field = Field(name, record, 'N', 'N', dbfNotNumeric);
    return field ? DbfNumber(FieldBytes(*field, record - 1)) : 0.0;
}

bool TDbfIII::ReadFieldLog(const QString& name, int record)
{
    const TDeskriptor* field = Field(name, record, 'L', 'L', dbfNotLogical);
    // Only a field reading "T" after trimming gives true.
    return field && TrimmedLatin1(FieldBytes(*field, record - 1)) == QLatin1String("T");
}

QString DbfCharText(QByteArrayView bytes)
{
    return TrimControl(TCodePages::DecodeOem(bytes));
}

QDate DbfDate(QByteArrayView bytes)
{
    const QString text = QString::fromLatin1(bytes);
    // The bytes are read as YYYYMMDD: four characters of year, then two each of month and day.
    const int year = StrToInt(text.mid(0, 4));
    const int month = StrToInt(text.mid(4, 2));
    const int day = StrToInt(text.mid(6, 2));
    const QDate date(year, month, day);
    if (!date.isValid())
        throw TConvertError(FormatText(QStringLiteral("'%s' is not a valid date"), {text}));
    return date;
}

QString DbfDateText(QByteArrayView bytes)
{
    return TSystemLocale::ShortDate(DbfDate(bytes));
}

QString DbfLogicalText(QByteArrayView bytes)
{
    return TrimmedLatin1(bytes) == QLatin1String("T") ? QStringLiteral("True") : QStringLiteral("False");
}

double DbfNumber(QByteArrayView bytes)
{
    QString text = TrimmedLatin1(bytes);
    if (text.isEmpty())
        return 0.0;
    // The first "." stands for the decimal separator; the text is then read
    // with the system's separator.
    const QChar separator = TSystemLocale::DecimalSeparator();
    const qsizetype point = text.indexOf(u'.');
    // With a ',' separator, "12.50" becomes "12,50", passes the check and ReadFloat reads "12.50";
    // "1.2.3" becomes "1,2.3" and throws because a '.' is left.
    if (point >= 0)
        text[point] = separator;
    QString plain = text;
    if (separator != u'.') {
        if (plain.contains(u'.'))
            throw TConvertError(FormatText(QStringLiteral("'%s' is not a valid floating point value"), {text}));
        plain.replace(separator, u'.');
    }
    const std::optional<double> number = ReadFloat(plain);
    if (!number)
        throw TConvertError(FormatText(QStringLiteral("'%s' is not a valid floating point value"), {text}));
    return *number;
}

QString DbfNumericText(QByteArrayView bytes)
{
    return FormatGeneralFloat(DbfNumber(bytes));
}

QString FormatGeneralFloat(double value)
{
    // Up to 15 significant digits; "1e+20" becomes "1E20" and "1e-05" becomes "1E-5", as the
    // exponent is rewritten from its integer value.
    QString text = QString::number(value, 'g', 15);
    const qsizetype exponent = text.indexOf(u'e');
    if (exponent >= 0) {
        QString mantissa = text.left(exponent);
        const int power = text.mid(exponent + 1).toInt();
        text = mantissa + u'E' + QString::number(power);
    }
    text.replace(u'.', TSystemLocale::DecimalSeparator());
    return text;
}
