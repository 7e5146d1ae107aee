#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

// Result codes of the reading operations (KodErr).
enum TDbfResult {
    dbfOk = 0,
    dbfBadRecord = 1,   // record number beyond the record count
    dbfNotCharOrDate = 2,
    dbfNotNumeric = 3,
    dbfNotLogical = 4,
    dbfNoField = 5,     // no field of that name, or no fields at all
};

// The 32-byte file header.
struct TZagolovok
{
    quint8 Version = 3;
    quint8 Data[3] = {0, 0, 0}; // year - 1900, month, day of the last update
    qint32 Count = 0;            // records; after a load the kept ones
    quint8 DeckriptorCount = 0;
    quint16 DlZagol = 33;        // header length: where the records start
    quint16 DlRecord = 1;        // record length
};

// One field descriptor.
struct TDeskriptor
{
    QString Name; // upper case
    char Tip = 'C';
    quint8 Dlina = 0;
    quint8 Tos = 0;
    int Offset = 0; // from the record's start (after the deletion flag)
};

// One kept record: where its bytes start in the file.
struct TRecord
{
    qsizetype Offset = 0;
};

// A dBase III table read whole into memory. Damaged files are refused with
// a reason; nothing is ever read outside the file.
class TDbfIII
{
public:
    enum TLoadResult {
        lrLoaded,
        lrNotRead, // missing, unreadable, or shorter than its header
        lrDamaged, // ends inside its descriptors or records
    };

    int KodErr = dbfOk;
    TZagolovok Zagolovok;
    std::vector<TDeskriptor> SpDeskriptor;
    std::vector<TRecord> SpRecord;

    TLoadResult LoadFromFile(const QString& fileName, QString* error = nullptr);
    TLoadResult LoadFromBytes(QByteArray bytes, QString* error = nullptr);
    int FCount() const { return static_cast<int>(SpRecord.size()); }

    // Reading by field name and record number (from 1); see TDbfResult.
    QString ReadFieldSym(const QString& name, int record, bool oem);
    // Throws TConvertError when the digits make no date.
    QDate ReadFieldData(const QString& name, int record);
    // Throws TConvertError when the text is not a number.
    double ReadFieldNum(const QString& name, int record);
    bool ReadFieldLog(const QString& name, int record);

    // The bytes of a field in a kept record (index from 0); shorter when the
    // record ends inside the field.
    QByteArrayView FieldBytes(const TDeskriptor& field, int recordIndex) const;

private:
    const TDeskriptor* Field(const QString& name, int record, char type1, char type2, int typeError);

    QByteArray FBytes;
};

// Cell texts of the import by field type; dates and numbers that cannot be
// converted throw TConvertError.
QString DbfCharText(QByteArrayView bytes);
QString DbfDateText(QByteArrayView bytes);
QString DbfLogicalText(QByteArrayView bytes);
QString DbfNumericText(QByteArrayView bytes);
QDate DbfDate(QByteArrayView bytes);
double DbfNumber(QByteArrayView bytes);
// A number as the general floating-point format writes it: up to 15
// significant digits, the system's decimal separator, "1E20" exponents.
QString FormatGeneralFloat(double value);
