/*
 * Tests that a print queue item keeps its cells while it grows. Column names match ignoring case,
 * including Cyrillic ones. Each cell holds a raw value and a transliterated one, and a "TV:"
 * prefix in Value reads the transliterated one. Columns added after rows exist leave the old rows'
 * cells empty.
 */
#include "domain/print/print_queue.h"

#include <gtest/gtest.h>

TEST(PrintQueue, CellsKeepTheirValuesAcrossManyRowsAndALateColumn)
{
    TPrintQueueItem item;
    item.AddColumn(QStringLiteral("Деталь"));
    item.AddColumn(QStringLiteral("ДЕТАЛЬ")); // the same name in other letters
    item.AddColumn(QStringLiteral("Материал"));
    // "ДЕТАЛЬ" joins the existing "Деталь" column, so only two columns exist.
    ASSERT_EQ(item.ColumnCount(), 2);
    // Many rows: the storage grows under them.
    const int rows = 600;
    // The slot is taken once, before any rows exist, and must stay valid as rows are added.
    const int material = item.ColumnSlot(QStringLiteral("Материал"));
    for (int i = 0; i < rows; ++i) {
        const int row = item.AddRow();
        ASSERT_EQ(row, i);
        // Each cell gets a raw value and a transliterated one.
        item.SetCell(row, item.ColumnSlot(QStringLiteral("Деталь")), QStringLiteral("Бок %1").arg(i), QStringLiteral("Bok %1").arg(i));
        item.SetCell(row, material, QStringLiteral("ЛДСП"), QStringLiteral("LDSP"));
    }
    // A column that comes after the rows: they keep their values, its cells are empty.
    item.AddColumn(QStringLiteral("Кромка"));
    // The lowercase name finds "Кромка"; false selects the raw value.
    item.SetCellByNameValue(QStringLiteral("кромка"), item.AddRow(), false, QStringLiteral("ПВХ"));
    ASSERT_EQ(item.RowCount(), rows + 1);

    // Checks the first row, the last row and two rows in between.
    for (int row : {0, 255, 256, 599}) {
        QString value;
        ASSERT_TRUE(item.Value(row, QStringLiteral("деталь"), value));
        EXPECT_EQ(value, QStringLiteral("Бок %1").arg(row));
        ASSERT_TRUE(item.Value(row, QStringLiteral("TV:Деталь"), value));
        EXPECT_EQ(value, QStringLiteral("Bok %1").arg(row));
        // RowTexts gives the raw values in column order, with the late column empty for older
        // rows.
        EXPECT_EQ(item.RowTexts(row), QStringList({QStringLiteral("Бок %1").arg(row), QStringLiteral("ЛДСП"), QString()}));
    }
    EXPECT_EQ(item.GetCellByNameValue(QStringLiteral("Кромка"), rows, false), QStringLiteral("ПВХ"));

    // A transliteration not given is the raw value's; one given, even an
    // empty one, is kept.
    const int derived = item.AddRow();
    // With no transliteration given, "TV:" transliterates the raw value.
    item.SetCell(derived, material, QStringLiteral("Щит ЛДСП"));
    // An empty transliteration given explicitly is kept instead of being derived from "Дуб".
    item.SetCell(derived, item.ColumnSlot(QStringLiteral("Деталь")), QStringLiteral("Дуб"), QString());
    QString translated;
    ASSERT_TRUE(item.Value(derived, QStringLiteral("TV:Материал"), translated));
    EXPECT_EQ(translated, QStringLiteral("SCHit LDSP"));
    ASSERT_TRUE(item.Value(derived, QStringLiteral("TV:Деталь"), translated));
    EXPECT_TRUE(translated.isEmpty());
    EXPECT_EQ(item.GetCellByNameValue(QStringLiteral("Деталь"), derived, false), QStringLiteral("Дуб"));
    QString value;
    EXPECT_FALSE(item.Value(0, QStringLiteral("Цвет"), value)) << "no such column";
    EXPECT_TRUE(item.GetCellByNameValue(QStringLiteral("Деталь"), item.RowCount(), false).isEmpty()) << "no such row";
}
