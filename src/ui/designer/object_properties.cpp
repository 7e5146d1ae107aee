/*
 * Builds, per object kind, the table of properties the inspector shows. Each entry names a
 * serialized attribute, its caption and group, its editor type, and the value assumed when the
 * attribute is not written; choices also carry their stored values with matching captions. Every
 * kind starts with the shared position and behaviour rows, and each kind with a case in Build then
 * adds its own rows followed by the frame rows and, except lines, the fill row. Tables are built
 * on first request and kept for the rest of the run. PropertyValue reads one attribute through
 * AttributeValue and falls back to the entry's default.
 */
#include "object_properties.h"

#include "designer_commands.h"
#include "domain/files/localization.h"
#include "layout/barcodes.h"

#include <QHash>

using namespace layout;

namespace {

// Lists the barcode kinds of one dimensionality in the order BarcodeKinds() gives them, as stored
// names or as captions. BarType calls it twice with the same flag, so Choices and ChoiceCaptions
// pair up index by index.
QStringList BarcodeKindNames(bool twoDimensional, bool captions)
{
    QStringList names;
    for (const TBarcodeKind& kind : BarcodeKinds()) {
        if (kind.TwoDimensional == twoDimensional)
            names.append(QString::fromLatin1(captions ? kind.Caption : kind.Name));
    }
    return names;
}

// Captions for the stored rotation values "0", "90", "180" and "270" used in Build, matched by
// position.
const QStringList kRotationCaptions = {QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")};

// The seven rows every kind starts with. Position and size are shown in millimetres and default to
// 0, the two flags default to True, and Name has no default.
std::vector<TPropertySpec> Common()
{
    const QString position = N_("Положение и размер");
    const QString behaviour = N_("Поведение");
    return {
        {QStringLiteral("Name"), N_("Имя"), behaviour, ptText, {}, {}},
        {QStringLiteral("Left"), N_("Слева"), position, ptMillimetres, QStringLiteral("0"), {}},
        {QStringLiteral("Top"), N_("Сверху"), position, ptMillimetres, QStringLiteral("0"), {}},
        {QStringLiteral("Width"), N_("Ширина"), position, ptMillimetres, QStringLiteral("0"), {}},
        {QStringLiteral("Height"), N_("Высота"), position, ptMillimetres, QStringLiteral("0"), {}},
        {QStringLiteral("Visible"), N_("Видимый"), behaviour, ptBool, QStringLiteral("True"), {}},
        {QStringLiteral("Printable"), N_("Печатается"), behaviour, ptBool, QStringLiteral("True"), {}},
    };
}

// The frame rows. With fill set, a background colour row is added whose default is clNone written
// as a number.
std::vector<TPropertySpec> FrameAndFill(bool fill)
{
    const QString frame = N_("Рамка");
    std::vector<TPropertySpec> specs = {
        {QStringLiteral("Frame.Typ"), N_("Стороны рамки"), frame, ptFrameSides, QStringLiteral("0"), {}},
        {QStringLiteral("Frame.Width"), N_("Толщина рамки"), frame, ptPixels, QStringLiteral("1"), {}},
        {QStringLiteral("Frame.Color"), N_("Цвет рамки"), frame, ptColour, QStringLiteral("0"), {}},
        {QStringLiteral("Frame.Style"), N_("Стиль рамки"), frame, ptChoice, QStringLiteral("fsSolid"),
         {QStringLiteral("fsSolid"), QStringLiteral("fsDash"), QStringLiteral("fsDot"), QStringLiteral("fsDashDot"),
          QStringLiteral("fsDashDotDot"), QStringLiteral("fsDouble")},
         {N_("Сплошная"), N_("Штрихи"), N_("Точки"), N_("Штрих-пунктир"), N_("Штрих и две точки"), N_("Двойная")}},
    };
    if (fill)
        specs.push_back({QStringLiteral("Fill.BackColor"), N_("Цвет заливки"), N_("Заливка"), ptColour,
                         QString::number(clNone), {}});
    return specs;
}

// Appends one kind's rows to the common ones; the vector's order is the table's order, so a kind's
// own rows come before its frame and fill rows. Kinds without a case keep only the common rows.
std::vector<TPropertySpec> Build(TObjectKind kind)
{
    std::vector<TPropertySpec> specs = Common();
    // Appends a whole list at the end, keeping its order.
    auto add = [&specs](std::vector<TPropertySpec> more) { specs.insert(specs.end(), more.begin(), more.end()); };
    const QString text = N_("Текст");
    // Stored rotation values; kRotationCaptions gives their captions in the same order.
    const QStringList rotations = {QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")};
    switch (kind) {
    case TObjectKind::Memo:
        add({
            {QStringLiteral("Text"), N_("Текст"), text, ptMultiline, {}, {}},
            {QStringLiteral("HAlign"), N_("Выравнивание по горизонтали"), text, ptChoice, QStringLiteral("haLeft"),
             {QStringLiteral("haLeft"), QStringLiteral("haCenter"), QStringLiteral("haRight"), QStringLiteral("haBlock")},
             {N_("По левому краю"), N_("По центру"), N_("По правому краю"), N_("По ширине")}},
            {QStringLiteral("VAlign"), N_("Выравнивание по вертикали"), text, ptChoice, QStringLiteral("vaTop"),
             {QStringLiteral("vaTop"), QStringLiteral("vaCenter"), QStringLiteral("vaBottom")},
             {N_("По верхнему краю"), N_("По центру"), N_("По нижнему краю")}},
            {QStringLiteral("WordWrap"), N_("Перенос слов"), text, ptBool, QStringLiteral("True"), {}},
            {QStringLiteral("Rotation"), N_("Поворот"), text, ptChoice, QStringLiteral("0"), rotations, kRotationCaptions},
            {QStringLiteral("GapX"), N_("Отступ по X"), text, ptPixels, QStringLiteral("2"), {}},
            {QStringLiteral("GapY"), N_("Отступ по Y"), text, ptPixels, QStringLiteral("1"), {}},
            {QStringLiteral("LineSpacing"), N_("Межстрочный интервал"), text, ptPixels, QStringLiteral("2"), {}},
            {QStringLiteral("AllowExpressions"), N_("Подставлять параметры"), text, ptBool, QStringLiteral("True"), {}},
            {QStringLiteral("Clipped"), N_("Обрезать по рамке"), text, ptBool, QStringLiteral("True"), {}},
            {QStringLiteral("Font"), N_("Шрифт"), N_("Шрифт"), ptFont, {}, {}},
            {QStringLiteral("ParentFont"), N_("Шрифт страницы"), N_("Шрифт"), ptBool, QStringLiteral("True"), {}},
        });
        add(FrameAndFill(true));
        break;
    case TObjectKind::Barcode:
    // Both barcode kinds share one set of rows. Only the list offered for BarType differs:
    // one-dimensional kinds for Barcode, two-dimensional ones for Barcode2D.
    case TObjectKind::Barcode2D: {
        const QString barcode = N_("Штрихкод");
        // BarType has no default, so an object without the attribute reads as an empty value.
        add({
            {QStringLiteral("BarType"), N_("Тип штрихкода"), barcode, ptChoice, {},
             BarcodeKindNames(kind == TObjectKind::Barcode2D, false), BarcodeKindNames(kind == TObjectKind::Barcode2D, true)},
            {QStringLiteral("Expression"), N_("Параметр (выражение)"), barcode, ptText, {}, {}},
            {QStringLiteral("Text"), N_("Постоянный код"), barcode, ptText, {}, {}},
            {QStringLiteral("CalcCheckSum"), N_("Контрольная цифра"), barcode, ptBool, QStringLiteral("False"), {}},
            {QStringLiteral("ShowText"), N_("Показывать текст"), barcode, ptBool, QStringLiteral("True"), {}},
            {QStringLiteral("Rotation"), N_("Поворот"), barcode, ptChoice, QStringLiteral("0"), rotations, kRotationCaptions},
            {QStringLiteral("AutoSize"), N_("Автоматический размер"), barcode, ptBool, QStringLiteral("True"), {}},
            {QStringLiteral("Zoom"), N_("Масштаб модуля"), barcode, ptNumber, QStringLiteral("1"), {}},
            {QStringLiteral("HAlign"), N_("Выравнивание по горизонтали"), barcode, ptChoice, QStringLiteral("haLeft"),
             {QStringLiteral("haLeft"), QStringLiteral("haCenter"), QStringLiteral("haRight")},
             {N_("По левому краю"), N_("По центру"), N_("По правому краю")}},
            {QStringLiteral("Font"), N_("Шрифт"), N_("Шрифт"), ptFont, {}, {}},
        });
        add(FrameAndFill(true));
        break;
    }
    case TObjectKind::Picture: {
        const QString picture = N_("Рисунок");
        add({
            {QStringLiteral("FileLink"), N_("Файл"), picture, ptText, {}, {}},
            {QStringLiteral("Expression"), N_("Параметр (выражение)"), picture, ptText, {}, {}},
            {QStringLiteral("Stretched"), N_("Растягивать"), picture, ptBool, QStringLiteral("True"), {}},
            {QStringLiteral("KeepAspectRatio"), N_("Сохранять пропорции"), picture, ptBool, QStringLiteral("True"), {}},
            {QStringLiteral("Center"), N_("По центру"), picture, ptBool, QStringLiteral("False"), {}},
        });
        add(FrameAndFill(true));
        break;
    }
    case TObjectKind::Shape:
        add({
            {QStringLiteral("Shape"), N_("Фигура"), N_("Фигура"), ptChoice, QStringLiteral("skRectangle"),
             {QStringLiteral("skRectangle"), QStringLiteral("skRoundRectangle"), QStringLiteral("skEllipse"),
              QStringLiteral("skTriangle"), QStringLiteral("skDiamond"), QStringLiteral("skDiagonal1"),
              QStringLiteral("skDiagonal2")},
             {N_("Прямоугольник"), N_("Скруглённый прямоугольник"), N_("Эллипс"), N_("Треугольник"), N_("Ромб"),
              N_("Диагональ сверху вниз"), N_("Диагональ снизу вверх")}},
            {QStringLiteral("Curve"), N_("Скругление"), N_("Фигура"), ptInteger, QStringLiteral("0"), {}},
            {QStringLiteral("Rotation"), N_("Поворот"), N_("Фигура"), ptChoice, QStringLiteral("0"), rotations, kRotationCaptions},
        });
        add(FrameAndFill(true));
        break;
    // A line gets no fill row: FrameAndFill(false) adds the frame rows only.
    case TObjectKind::Line:
        add({{QStringLiteral("Diagonal"), N_("Диагональ"), N_("Линия"), ptBool, QStringLiteral("False"), {}}});
        add(FrameAndFill(false));
        break;
    case TObjectKind::PartSketch: {
        const QString part = N_("Деталь");
        const QString edges = N_("Кромки");
        const QString sketch = N_("Эскиз детали");
        // Each part and edge row is an expression text without a default, so it may hold
        // parameters rather than fixed numbers.
        add({
            {QStringLiteral("LengthExpr"), N_("Длина"), part, ptExpression, {}, {}},
            {QStringLiteral("WidthExpr"), N_("Ширина"), part, ptExpression, {}, {}},
            {QStringLiteral("GrainExpr"), N_("Текстура"), part, ptExpression, {}, {}},
            {QStringLiteral("EdgeL1"), N_("Кромка L1 (сверху)"), edges, ptExpression, {}, {}},
            {QStringLiteral("EdgeL1Thick"), N_("Толщина L1, мм"), edges, ptExpression, {}, {}},
            {QStringLiteral("EdgeL2"), N_("Кромка L2 (снизу)"), edges, ptExpression, {}, {}},
            {QStringLiteral("EdgeL2Thick"), N_("Толщина L2, мм"), edges, ptExpression, {}, {}},
            {QStringLiteral("EdgeW1"), N_("Кромка W1 (слева)"), edges, ptExpression, {}, {}},
            {QStringLiteral("EdgeW1Thick"), N_("Толщина W1, мм"), edges, ptExpression, {}, {}},
            {QStringLiteral("EdgeW2"), N_("Кромка W2 (справа)"), edges, ptExpression, {}, {}},
            {QStringLiteral("EdgeW2Thick"), N_("Толщина W2, мм"), edges, ptExpression, {}, {}},
            {QStringLiteral("ShowCodes"), N_("Обозначения кромок"), sketch, ptBool, QStringLiteral("False"), {}},
            {QStringLiteral("ShowSizes"), N_("Размеры"), sketch, ptBool, QStringLiteral("False"), {}},
            {QStringLiteral("Mirror"), N_("Зеркально (W1 справа)"), sketch, ptBool, QStringLiteral("False"), {}},
            {QStringLiteral("Font"), N_("Шрифт"), N_("Шрифт"), ptFont, {}, {}},
        });
        add(FrameAndFill(true));
        break;
    }
    default:
        break;
    }
    return specs;
}

} // namespace

// Builds a kind's table on its first request and stores it under the kind's integer value. Later
// requests for that kind return the stored table without building it again.
const std::vector<TPropertySpec>& PropertiesOf(TObjectKind kind)
{
    // Function-local static: it is filled lazily and lives until the program ends.
    static QHash<int, std::vector<TPropertySpec>> tables;
    auto found = tables.find(static_cast<int>(kind));
    if (found == tables.end())
        found = tables.insert(static_cast<int>(kind), Build(kind));
    return *found;
}

QString PropertyValue(const TLayoutObject& object, const TPropertySpec& spec)
{
    const QString value = AttributeValue(object, spec.Attribute);
    // Only a null value means the attribute is not written. A non-null empty value is returned as
    // it is, not replaced by the default.
    return value.isNull() ? spec.Default : value;
}
