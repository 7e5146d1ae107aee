/*
 * Produces a repeatable stream of synthetic label records and writes them as a tab-separated data
 * file. A xorshift state set by the constructor feeds Pick, which chooses entries of the fixed
 * lists and draws sizes and counts, so two generators with the same seed give identical records.
 * NextRecord fills 74 values in the order of kNames and keeps up to 512 recent records, from which
 * it sometimes returns a copy. WriteFurnitureLabelFile pairs ColumnNames with a fresh generator's
 * records.
 */
#include "furniture_data.h"

#include <QFile>

namespace {

// 74 column captions; NextRecord must produce its values in this same order.
const char* const kNames[] = {
    "Номер заказа", "Наименование", "Обозначение изделия", "Номер позиции", "Позиция", "Материал",
    "Артикул материала", "Длина", "Ширина", "Длина детали", "Ширина детали", "Длина детали без кромки",
    "Ширина детали без кромки", "Длина распиловочная", "Ширина распиловочная", "Толщина", "Кол-во", "N п/п",
    "Кромка L1 наим.", "Кромка L1 обозн.", "Кромка L1 толщ.", "Кромка L1 прип.", "Кромка W1 наим.",
    "Кромка W1 обозн.", "Кромка W1 толщ.", "Кромка W1 прип.", "Кромка L2 наим.", "Кромка L2 обозн.",
    "Кромка L2 толщ.", "Кромка L2 прип.", "Кромка W2 наим.", "Кромка W2 обозн.", "Кромка W2 толщ.",
    "Кромка W2 прип.", "Доп. список", "Паз", "См.черт.", "Длина обрезка", "Ширина обрезка", "№", "Кол. тавок",
    "Кол. панелей", "Номер карты", "Повернута", "Заказ модели", "Имя модели", "Артикул модели", "Контур",
    "Приоритет", "Комментарий", "Проект", "Пластик", "ID детали", "Припуск слева", "Припуск сверху",
    "Припуск справа", "Припуск снизу", "Кол. гл. отв. в пласть верх", "Кол. гл. отв. в пласть низ",
    "Кол. скв. отв. в пласть", "Кол. отв. в торец", "Кол. прямол. пазов", "Кол. кривол. пазов", "Кол. выемок",
    "Кол. отрезков", "Кол. окружностей", "Кол. дуг", "Эскиз", "Примечание к заказу", "Ориентация", "Гнутая",
    "Шаблон тавки", "X панели", "Y панели",
};

const char* const kParts[] = {"Бок левый", "Бок правый", "Полка", "Дно", "Крыша", "Дверь", "Задняя стенка",
                              "Фасад ящика", "Царга", "Перегородка", "Цоколь", "Планка"};
const char* const kMaterials[] = {"ЛДСП Egger H1145 Дуб Бардолино натуральный", "ЛДСП Kronospan 0110 Белый",
                                  "ЛДСП Egger U999 Чёрный", "МДФ крашеный RAL 9003", "ХДФ белый",
                                  "ЛДСП Lamarty Венге", "ЛДСП Egger H3303 Дуб Гамильтон", "Фанера берёзовая"};
const char* const kEdges[] = {"", "ПВХ 0.4 Белый", "ПВХ 2 Белый", "ПВХ 2 Дуб Бардолино", "ABS 1 Чёрный",
                              "ПВХ 0.4 Венге"};
const char* const kThickness[] = {"16", "18", "22", "25", "3,2"};

// The index must lie within the list; every caller passes Pick(n) with n equal to that list's
// length, e.g. Pick(12) for the twelve parts.
QString Choice(const char* const* list, int index) { return QString::fromUtf8(list[index]); }

} // namespace

QStringList TFurnitureData::ColumnNames()
{
    QStringList names;
    for (const char* name : kNames)
        names.append(QString::fromUtf8(name));
    return names;
}

// A zero seed keeps the state at zero, so every Pick would then return 0.
TFurnitureData::TFurnitureData(std::uint32_t seed)
    : FState(seed)
{
}

std::uint32_t TFurnitureData::Next()
{
    // xorshift32: fast, deterministic.
    FState ^= FState << 13;
    FState ^= FState >> 17;
    FState ^= FState << 5;
    return FState;
}

QStringList TFurnitureData::NextRecord()
{
    // Once a record is remembered, about one call in ten returns a remembered record, a third of
    // those with the part name (value 1) upper-cased; FSerial does not advance, so the copy
    // repeats a serial number.
    if (!FRecent.empty() && Pick(10) == 0) {
        QStringList copy = FRecent[static_cast<size_t>(Pick(static_cast<int>(FRecent.size())))];
        if (Pick(3) == 0)
            copy[1] = copy[1].toUpper();
        return copy;
    }
    ++FSerial;
    // 500 serials share an order: serials 1 to 499 give order 0, 500 to 999 order 1.
    const int order = FSerial / 500;
    // Length is 100 to 2,799 and width 50 to 1,199; the further sizes are these less 2, less 4 and
    // plus 4.
    const int length = 100 + Pick(2700);
    const int width = 50 + Pick(1150);
    const QString material = Choice(kMaterials, Pick(8));
    QStringList r;
    r.reserve(74);
    // The order number is zero-padded to four digits, so order 7 ends in 0007; the material
    // article is built from the material name's length.
    r << QStringLiteral("З-2026-%1").arg(order, 4, 10, QChar(u'0')) << Choice(kParts, Pick(12))
      << QStringLiteral("ШК-%1.%2").arg(order).arg(Pick(40)) << QString::number(1 + Pick(60))
      << QString::number(1 + Pick(60)) << material << QStringLiteral("ART-%1").arg(material.size())
      << QString::number(length) << QString::number(width) << QString::number(length - 2)
      << QString::number(width - 2) << QString::number(length - 4) << QString::number(width - 4)
      << QString::number(length + 4) << QString::number(width + 4) << Choice(kThickness, Pick(5))
      << QString::number(1 + Pick(4)) << QString::number(FSerial);
    for (int edge = 0; edge < 4; ++edge) {
        // Edge kind 0 picks the empty first entry of kEdges and leaves designation, thickness and
        // allowance empty too; kind 3 gives E3, 0,4 and 1.
        const int kind = Pick(6);
        r << Choice(kEdges, kind) << (kind ? QStringLiteral("E%1").arg(kind) : QString())
          << (kind ? QStringLiteral("0,4") : QString()) << (kind ? QStringLiteral("1") : QString());
    }
    r << QString() << (Pick(4) == 0 ? QStringLiteral("Паз 4x8") : QString()) << QString()
      << QString::number(Pick(30)) << QString::number(Pick(30)) << QString::number(FSerial)
      << QString::number(1 + Pick(2)) << QString::number(1 + Pick(3)) << QString::number(Pick(200))
      << (Pick(2) ? QStringLiteral("Да") : QStringLiteral("Нет")) << QStringLiteral("М-%1").arg(order)
      << QStringLiteral("Кухня %1").arg(order % 50) << QStringLiteral("KM-%1").arg(order % 50)
      << QString() << QString::number(Pick(5)) << (Pick(20) == 0 ? QStringLiteral("Срочно") : QString())
      << QStringLiteral("Проект %1").arg(order % 30) << QString()
      << QStringLiteral("%1-%2").arg(order).arg(FSerial) << QStringLiteral("0") << QStringLiteral("0")
      << QStringLiteral("0") << QStringLiteral("0");
    // The first four counts run 0 to 7, the other six 0 to 2.
    for (int i = 0; i < 10; ++i)
        r << QString::number(Pick(i < 4 ? 8 : 3));
    r << QString() << QString() << (Pick(2) ? QStringLiteral("Вдоль") : QStringLiteral("Поперёк"))
      << QStringLiteral("Нет") << QStringLiteral("TavkiShab.tv") << QString::number(Pick(2800))
      << QString::number(Pick(2070));
    // The memory fills to 512 records, then each new record replaces a randomly chosen one.
    if (FRecent.size() < 512)
        FRecent.push_back(r);
    else
        FRecent[static_cast<size_t>(Pick(512))] = r;
    return r;
}

void WriteFurnitureLabelFile(const QString& path, int records)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // Byte-order mark, then the header with an extra TAVCopies column; each record line ends with
    // a copies value of 1 and CR LF, so every line has 75 fields.
    file.write("\xEF\xBB\xBF");
    file.write((TFurnitureData::ColumnNames().join(u'\t') + QStringLiteral("\tTAVCopies\r\n")).toUtf8());
    TFurnitureData data;
    for (int r = 0; r < records; ++r)
        file.write((data.NextRecord().join(u'\t') + QStringLiteral("\t1\r\n")).toUtf8());
}
