#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Realistic label data of a furniture workshop for benchmarks: the 74
// columns the cutting module writes, with the repetition real orders have
// (few materials and edge bandings, many sizes, unique part ids).
class TFurnitureData
{
public:
    static QStringList ColumnNames();

    explicit TFurnitureData(std::uint32_t seed = 20261213);

    // One record's 74 values. About one record in ten repeats an earlier
    // one, a third of those with its letter case changed.
    QStringList NextRecord();

private:
    std::uint32_t Next();
    int Pick(int count) { return static_cast<int>(Next() % static_cast<std::uint32_t>(count)); }

    std::uint32_t FState;
    int FSerial = 0;
    std::vector<QStringList> FRecent;
};

// A label data file of that many records as the cutting module writes it
// (UTF-8 with a byte-order mark, tab-separated, CR LF, a copies column).
void WriteFurnitureLabelFile(const QString& path, int records);
