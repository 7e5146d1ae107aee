/*
 * Tests reading a dBase III table from bytes. BuildDbf makes a file from field descriptors, record
 * values and deletion flags. LoadFromBytes parses it and reports loaded, not read or damaged. The
 * ReadField* methods then fetch one field of one record by name and 1-based record number, and
 * leave a code in KodErr that each check reads right after the call. The free Dbf*Text functions
 * turn raw field bytes into display text and throw TConvertError on bad input.
 */
#include "domain/common/system_locale.h"
#include "domain/files/code_pages.h"
#include "domain/files/dbase_reader.h"
#include "domain/params/param_text.h"
#include "support/dbf_builder.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

TEST(DbaseReader, FieldsRecordsAndDeletedRecords)
{
    TDbfIII dbf;
    // Three records are built with the second flagged deleted; the test expects a count of two and
    // record 3 to be out of range.
    QByteArray oem = BuildDbf({{"name", 'C', 20}, {"QTY", 'N', 5}, {"OK", 'L', 1}, {"DAY", 'D', 8}},
                              {{QByteArray("\x8F\xAE\xAB\xAA\xA0"), "12.50", "T", "20240131"},
                               {"x", "3", "t", "20240201"},
                               {"y", "", "y", "20241231"}},
                              {false, true, false});
    ASSERT_EQ(dbf.LoadFromBytes(oem), TDbfIII::lrLoaded);
    EXPECT_EQ(dbf.FCount(), 2);
    EXPECT_EQ(dbf.Zagolovok.Count, 2);
    ASSERT_EQ(dbf.SpDeskriptor.size(), 4u);
    EXPECT_EQ(dbf.SpDeskriptor[0].Name, QStringLiteral("NAME")) << "names are upper-cased";
    // Each record starts with its one-byte deletion flag, so QTY follows that byte and the 20-wide
    // NAME field: 1 + 20 = 21.
    EXPECT_EQ(dbf.SpDeskriptor[1].Offset, 21);

    EXPECT_EQ(dbf.ReadFieldSym(QStringLiteral("name"), 1, true), QStringLiteral("Полка"));
    EXPECT_DOUBLE_EQ(dbf.ReadFieldNum(QStringLiteral("QTY"), 1), 12.5);
    EXPECT_TRUE(dbf.ReadFieldLog(QStringLiteral("OK"), 1));
    EXPECT_FALSE(dbf.ReadFieldLog(QStringLiteral("OK"), 2)) << "only T is true";
    EXPECT_EQ(dbf.ReadFieldData(QStringLiteral("DAY"), 1), QDate(2024, 1, 31));

    // Asking a numeric field for text gives an empty string and a type code rather than its
    // digits.
    EXPECT_EQ(dbf.ReadFieldSym(QStringLiteral("QTY"), 1, true), QString());
    EXPECT_EQ(dbf.KodErr, dbfNotCharOrDate);
    dbf.ReadFieldSym(QStringLiteral("NONE"), 1, true);
    EXPECT_EQ(dbf.KodErr, dbfNoField);
    dbf.ReadFieldSym(QStringLiteral("NAME"), 3, true);
    EXPECT_EQ(dbf.KodErr, dbfBadRecord);
    EXPECT_EQ(dbf.ReadFieldNum(QStringLiteral("NAME"), 1), 0.0);
    EXPECT_EQ(dbf.KodErr, dbfNotNumeric);
    EXPECT_FALSE(dbf.ReadFieldLog(QStringLiteral("NAME"), 1));
    EXPECT_EQ(dbf.KodErr, dbfNotLogical);
}

TEST(DbaseReader, CellTextsByType)
{
    // The test environment uses Russian formats: decimal comma, dd.MM.yyyy.
    EXPECT_EQ(DbfNumericText("12.50"), QStringLiteral("12,5"));
    // Blank digits read as zero, and surrounding spaces are ignored.
    EXPECT_EQ(DbfNumericText("   "), QStringLiteral("0"));
    EXPECT_EQ(DbfNumericText(" -3 "), QStringLiteral("-3"));
    EXPECT_EQ(DbfNumericText("1e20"), QStringLiteral("1E20"));
    EXPECT_EQ(DbfNumericText("0.00001"), QStringLiteral("1E-5"));
    // Eighteen digits are more than a double holds exactly, so the text shows fifteen significant
    // digits in exponent form.
    EXPECT_EQ(DbfNumericText("123456789012345678"), QStringLiteral("1,23456789012346E17"));
    EXPECT_THROW(DbfNumericText("12a"), TConvertError);
    EXPECT_THROW(DbfNumericText("1.2.3"), TConvertError);
    // Only an upper-case T, spaces aside, reads as true.
    EXPECT_EQ(DbfLogicalText(" T "), QStringLiteral("True"));
    for (const char* no : {"t", "Y", "F", "", "?"})
        EXPECT_EQ(DbfLogicalText(no), QStringLiteral("False")) << no;
    EXPECT_EQ(DbfDateText("20240131"), TSystemLocale::ShortDate(QDate(2024, 1, 31)));
    // Blank, out-of-range, short and non-digit dates all throw.
    for (const char* bad : {"        ", "20241332", "202401", "abcd0101"})
        EXPECT_THROW(DbfDateText(bad), TConvertError) << bad;
    // Leading spaces, the trailing space and the control byte are all dropped from the text.
    EXPECT_EQ(DbfCharText("  \x8F\xAE\xAB\xAA\xA0 \x01"), QStringLiteral("Полка"));
}

TEST(DbaseReader, DamagedFilesAreRefusedNotRead)
{
    const QByteArray good = BuildDbf({{"A", 'C', 4}, {"B", 'N', 3}}, {{"x", "1"}, {"y", "2"}});
    TDbfIII dbf;
    // 20 bytes is less than the 32-byte file header.
    EXPECT_EQ(dbf.LoadFromBytes(good.left(20)), TDbfIII::lrNotRead) << "shorter than the header";

    QString error;
    EXPECT_EQ(dbf.LoadFromBytes(good.left(40), &error), TDbfIII::lrDamaged) << "ends inside the descriptors";
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(dbf.FCount(), 0);

    EXPECT_EQ(dbf.LoadFromBytes(good.left(good.size() - 4), &error), TDbfIII::lrDamaged) << "ends inside a record";
    EXPECT_TRUE(error.contains(QStringLiteral("2"))) << error.toStdString();

    QByteArray tooMany = BuildDbf({{"A", 'C', 4}}, {{"x"}}, {}, 1000000000);
    EXPECT_EQ(dbf.LoadFromBytes(tooMany, &error), TDbfIII::lrDamaged);

    QByteArray zeroHeader = good;
    // Bytes 8 and 9 hold the header length, here set to zero.
    zeroHeader[8] = 0;
    zeroHeader[9] = 0;
    EXPECT_EQ(dbf.LoadFromBytes(zeroHeader, &error), TDbfIII::lrDamaged) << "255 descriptors declared";

    QByteArray negative = good;
    // Byte 7 is the high byte of the little-endian record count, so its top bit makes the count
    // negative; the file still loads, with no records.
    negative[7] = '\x80';
    ASSERT_EQ(dbf.LoadFromBytes(negative), TDbfIII::lrLoaded);
    EXPECT_EQ(dbf.FCount(), 0);
}

TEST(DbaseReader, LongRecordsAreReadWhole)
{
    QList<TDbfField> fields;
    QList<QByteArray> values;
    for (int i = 0; i < 40; ++i) {
        fields.append({QByteArray("F") + QByteArray::number(i), 'C', 250});
        values.append(QByteArray("v") + QByteArray::number(i));
    }
    const QByteArray file = BuildDbf(fields, {values, values});
    TDbfIII dbf;
    ASSERT_EQ(dbf.LoadFromBytes(file), TDbfIII::lrLoaded);
    // Forty 250-byte fields plus the deletion flag make each record 10001 bytes long.
    EXPECT_GT(dbf.Zagolovok.DlRecord, 8194);
    EXPECT_EQ(dbf.ReadFieldSym(QStringLiteral("F39"), 2, true), QStringLiteral("v39"));
}
