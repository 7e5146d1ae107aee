// The part sketch: drawn to scale (a narrow strip at 12 %), each edge by
// its banding, mirrored on demand, the grain arrow, a red "?" for sizes
// that are not numbers; stored in the layout attribute for attribute.

#include "layout_fixture.h"
#include "layout/layout_xml.h"
#include "layout/part_sketch.h"
#include "layout/part_sketch_columns.h"
#include "layout/part_sketch_paint.h"
#include "layout/renderer.h"
#include "layout/units.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace layout;

namespace {

constexpr double kDpi = 300;

// A 60 x 40 mm sketch of literal values painted at 300 dpi.
QImage Render(const TPartSketchView& sketch, bool designer = false)
{
    const double k = kDpi / 96.0;
    QImage image(qRound((sketch.Width + 20) * k), qRound((sketch.Height + 20) * k), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(k, k);
    painter.translate(10, 10);
    TRenderContext context;
    context.Purpose = designer ? TPaintPurpose::Designer : TPaintPurpose::Output;
    if (!designer)
        context.Resolve = [](const QString&, QString&) { return false; };
    PaintObject(painter, sketch, context);
    return image;
}

std::unique_ptr<TPartSketchView> Sketch(const QString& length, const QString& width)
{
    auto sketch = std::make_unique<TPartSketchView>();
    sketch->Name = QStringLiteral("Sketch1");
    sketch->Width = MmToUnits(60);
    sketch->Height = MmToUnits(40);
    sketch->LengthExpr = length;
    sketch->WidthExpr = width;
    return sketch;
}

bool Dark(QRgb pixel)
{
    return qGray(pixel) < 160 && !(qRed(pixel) > 180 && qGreen(pixel) < 90);
}

QRect DarkBox(const QImage& image)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (Dark(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The first dark run met from a point going the given way (a heavier
// neighbour's corner may reach further out): its thickness in millimetres
// and the position of its middle in pixels along the way.
struct TRun
{
    double Mm = 0;
    double Middle = 0;
};

TRun FirstRun(const QImage& image, QPoint at, QPoint step)
{
    auto inside = [&image](QPoint p) { return p.x() >= 0 && p.y() >= 0 && p.x() < image.width() && p.y() < image.height(); };
    while (inside(at) && !Dark(image.pixel(at)))
        at += step;
    const QPoint start = at;
    int run = 0;
    while (inside(at) && Dark(image.pixel(at))) {
        ++run;
        at += step;
    }
    const QPointF middle = QPointF(start) + QPointF(step) * (run - 1) / 2.0;
    return {run * 25.4 / kDpi, step.x() != 0 ? middle.x() : middle.y()};
}

struct TEdges
{
    TRun Top, Bottom, Left, Right;
    // The outline's size between the middles of its lines, in pixels.
    double Width() const { return Right.Middle - Left.Middle; }
    double Height() const { return Bottom.Middle - Top.Middle; }
};

// The four sides, each measured a quarter along it (the middle may carry a
// break mark).
TEdges Measure(const QImage& image, const QRect& box)
{
    const int x = box.left() + box.width() / 4;
    const int y = box.top() + box.height() / 4;
    const TEdges first{FirstRun(image, {x, box.top()}, {0, 1}), FirstRun(image, {x, box.bottom()}, {0, -1}),
                       FirstRun(image, {box.left(), y}, {1, 0}), FirstRun(image, {box.right(), y}, {-1, 0})};
    // The sides again halfway between the top and bottom lines found.
    const int middleY = qRound((first.Top.Middle + first.Bottom.Middle) / 2);
    return {first.Top, first.Bottom, FirstRun(image, {box.left(), middleY}, {1, 0}),
            FirstRun(image, {box.right(), middleY}, {-1, 0})};
}

double Weight(const char* kind)
{
    return QByteArray(kind) == "heavy" ? 0.8 : QByteArray(kind) == "medium" ? 0.4 : 0.15;
}

} // namespace

TEST(PartSketch, PartsAreDrawnToScaleWithTheirEdgesByBanding)
{
    struct Case
    {
        const char* Name;
        const char* Length;
        const char* Width;
        const char* Edges[4][2]; // L1, L2, W1, W2: designation, thickness
        bool Mirror;
        double Aspect; // drawn width / height
        const char* Expect[4]; // top, bottom, left, right
    };
    const Case cases[] = {
        {"long", "2400", "600", {{"Д2", "2"}, {"Д04", ""}, {"", ""}, {"Д04", "0,4"}}, false, 4.0,
         {"heavy", "medium", "hairline", "medium"}},
        {"wide", "600", "2400", {{"", ""}, {"-", ""}, {"Д2", "2"}, {"нет", ""}}, false, 0.25,
         {"hairline", "hairline", "heavy", "hairline"}},
        {"square", "500", "500", {{"0", ""}, {"", ""}, {"", ""}, {"", ""}}, false, 1.0,
         {"hairline", "hairline", "hairline", "hairline"}},
        {"strip", "2400", "60", {{"Б2", "1"}, {"Б2", "1"}, {"", ""}, {"", ""}}, false, 1 / 0.12,
         {"heavy", "heavy", "hairline", "hairline"}},
        {"all", "1000,5", "700.5", {{"A", "2"}, {"A", "2"}, {"A", "2"}, {"A", "2"}}, false, 1000.5 / 700.5,
         {"heavy", "heavy", "heavy", "heavy"}},
        {"mirrored", "800", "400", {{"", ""}, {"", ""}, {"Д2", "2"}, {"", ""}}, true, 2.0,
         {"hairline", "hairline", "hairline", "heavy"}},
        // Data that give only the banding's thickness: banded by it; a
        // designation saying "none" stays unbanded whatever the thickness.
        {"thickness only", "2400", "600", {{"", "2"}, {"", "0,4"}, {"", "0"}, {"-", "2"}}, false, 4.0,
         {"heavy", "medium", "hairline", "hairline"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto owned = Sketch(QString::fromUtf8(c.Length), QString::fromUtf8(c.Width));
        TPartSketchView& sketch = *owned;
        QString* codes[] = {&sketch.EdgeL1, &sketch.EdgeL2, &sketch.EdgeW1, &sketch.EdgeW2};
        QString* thicknesses[] = {&sketch.EdgeL1Thick, &sketch.EdgeL2Thick, &sketch.EdgeW1Thick, &sketch.EdgeW2Thick};
        for (int e = 0; e < 4; ++e) {
            *codes[e] = QString::fromUtf8(c.Edges[e][0]);
            *thicknesses[e] = QString::fromUtf8(c.Edges[e][1]);
        }
        sketch.Mirror = c.Mirror;
        const QImage image = Render(sketch);
        const QRect box = DarkBox(image);
        ASSERT_TRUE(box.isValid());
        const TEdges edges = Measure(image, box);
        EXPECT_NEAR(edges.Width() / edges.Height(), c.Aspect, c.Aspect * 0.04);
        const double measured[] = {edges.Top.Mm, edges.Bottom.Mm, edges.Left.Mm, edges.Right.Mm};
        for (int e = 0; e < 4; ++e)
            EXPECT_NEAR(measured[e], Weight(c.Expect[e]), 0.12) << "side " << e << " should be " << c.Expect[e];
    }
}

TEST(PartSketch, GrainArrowsAndSizesThatAreNotNumbers)
{
    // The grain: an arrow along the length, across it, or none.
    for (const char* grain : {"вдоль", "W", "сучок"}) {
        SCOPED_TRACE(grain);
        auto sketch = Sketch(QStringLiteral("2000"), QStringLiteral("1000"));
        sketch->GrainExpr = QString::fromUtf8(grain);
        const QImage image = Render(*sketch);
        const QRect box = DarkBox(image);
        const QPoint centre = box.center();
        const int reach = box.height() / 5;
        int alongX = 0, alongY = 0;
        for (int d = -reach; d <= reach; ++d) {
            alongX += Dark(image.pixel(centre.x() + d, centre.y()));
            alongY += Dark(image.pixel(centre.x(), centre.y() + d));
        }
        const QByteArray which(grain);
        EXPECT_EQ(alongX > reach, which == "вдоль") << alongX;
        EXPECT_EQ(alongY > reach, which == "W") << alongY;
    }
    // A size that is not a number: a red question mark, no outline to scale.
    for (const char* length : {"abc", "", "-5"}) {
        SCOPED_TRACE(length);
        const QImage image = Render(*Sketch(QString::fromUtf8(length), QStringLiteral("600")));
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += qRed(image.pixel(x, y)) > 180 && qGreen(image.pixel(x, y)) < 90;
        EXPECT_GT(red, 100);
    }
    // The designer showing names shows the sample part: 2000 x 600.
    const QImage sample = Render(*Sketch(QStringLiteral("[Длина детали]"), QStringLiteral("[Ширина детали]")), true);
    const QRect box = DarkBox(sample);
    const TEdges edges = Measure(sample, box);
    EXPECT_NEAR(edges.Top.Mm, 0.8, 0.12) << "L1 thick";
    EXPECT_NEAR(edges.Left.Mm, 0.4, 0.12) << "W1 banded";
    EXPECT_NEAR(edges.Bottom.Mm, 0.15, 0.12);
    EXPECT_NEAR(edges.Width() / edges.Height(), 2000.0 / 600, 0.15);
}

TEST(PartSketch, TheElementRoundTripsAttributeForAttribute)
{
    auto label = MakeLabel(80, 50);
    auto* sketch = AddView<TPartSketchView>(*label, QStringLiteral("Sketch1"), 2, 2, 40, 30);
    sketch->UseStandardParameters();
    sketch->GrainExpr = QStringLiteral("[Текстура]");
    sketch->Mirror = true;
    sketch->FillColor = 15790320;
    sketch->Frame.Typ = 15;
    const QByteArray xml = SerializeLayout(*label);
    EXPECT_TRUE(xml.contains("<TfrxPartSketchView")) << xml.constData();
    TLayoutParseError error;
    const auto read = ParseLayout(xml, &error);
    ASSERT_NE(read, nullptr) << error.Reason.toStdString();
    EXPECT_EQ(SerializeLayout(*read), xml);
    const auto* back = dynamic_cast<const TPartSketchView*>(read->FindObject(QStringLiteral("Sketch1")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->EdgeW2Thick, QStringLiteral("[Кромка W2 толщ.]"));
    EXPECT_EQ(back->GrainExpr, QStringLiteral("[Текстура]"));
    EXPECT_TRUE(back->Mirror && back->ShowCodes && back->ShowSizes);
}

// A new sketch reads the data's own columns when their names say what
// they are, and the cutting module's names when none does.
TEST(PartSketch, ANewSketchTakesTheColumnsWhoseNamesSayWhatTheyAre)
{
    struct Case
    {
        const char* Name;
        QStringList Columns;
        // Length, width, then the designations and thicknesses of L1, L2,
        // W1, W2 as expressions ("" for none).
        QStringList Expect;
        bool ShowCodes;
    };
    const QStringList standard{"[Длина детали]",    "[Ширина детали]",    "[Кромка L1 обозн.]", "[Кромка L2 обозн.]",
                               "[Кромка W1 обозн.]", "[Кромка W2 обозн.]", "[Кромка L1 толщ.]",  "[Кромка L2 толщ.]",
                               "[Кромка W1 толщ.]",  "[Кромка W2 толщ.]"};
    const Case cases[] = {
        {"a shop's Russian sheet",
         {"Заказ", "Деталь", "Длина, мм", "Ширина, мм", "Кол-во", "Кромка L1", "Кромка L2", "Толщина кромки L1", "Толщина кромки W2"},
         {"[Длина, мм]", "[Ширина, мм]", "[Кромка L1]", "[Кромка L2]", "", "", "[Толщина кромки L1]", "", "", "[Толщина кромки W2]"},
         true},
        {"an English sheet, any letter case",
         {"Part", "LENGTH", "width", "Qty", "Edge W1", "Edge w1 thickness", "Edge L2 Thick (mm)", "Edge L1 name"},
         {"[LENGTH]", "[width]", "", "", "[Edge W1]", "", "", "[Edge L2 Thick (mm)]", "[Edge w1 thickness]", ""},
         true},
        {"sizes only, the cut sizes ranked below the part's",
         {"Длина распиловочная", "Длина", "Ширина распиловочная", "Ширина", "Длина кромки L1"},
         {"[Длина]", "[Ширина]", "", "", "", "", "", "", "", ""},
         false},
        {"thicknesses only",
         {"Длина детали", "Ширина детали", "L1 толщ", "L2 толщ", "W1 толщ", "W2 толщ"},
         {"[Длина детали]", "[Ширина детали]", "", "", "", "", "[L1 толщ]", "[L2 толщ]", "[W1 толщ]", "[W2 толщ]"},
         false},
        {"the cutting module's own names, with the other standard ones",
         {"Длина", "Ширина", "Длина детали", "Ширина детали", "Длина детали без кромки", "Кромка L1 наим.", "Кромка L1 обозн.",
          "Кромка L1 толщ.", "Кромка L1 прип.", "Кромка W1 наим.", "Кромка W1 обозн.", "Кромка W1 толщ.", "Кромка L2 наим.",
          "Кромка L2 обозн.", "Кромка L2 толщ.", "Кромка W2 наим.", "Кромка W2 обозн.", "Кромка W2 толщ.", "Толщина"},
         standard, true},
        {"no column says it: the cutting module's names", {"Заказ", "Деталь", "Материал", "Толщина"}, standard, true},
        {"no data at all", {}, standard, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPartSketchView sketch;
        sketch.UseParameters(c.Columns);
        const QStringList got{sketch.LengthExpr,  sketch.WidthExpr,   sketch.EdgeL1,      sketch.EdgeL2,      sketch.EdgeW1,
                              sketch.EdgeW2,      sketch.EdgeL1Thick, sketch.EdgeL2Thick, sketch.EdgeW1Thick, sketch.EdgeW2Thick};
        EXPECT_EQ(got, c.Expect);
        EXPECT_EQ(sketch.ShowCodes, c.ShowCodes);
        EXPECT_TRUE(sketch.ShowSizes);
    }
}

// Dark pixels inside a box given in report units (the painted sketch's
// parent's origin, as Render() lays it out).
namespace {
int DarkIn(const QImage& image, const QRectF& box)
{
    const double k = kDpi / 96.0;
    const QRect pixels = QRectF((box.left() + 10) * k, (box.top() + 10) * k, box.width() * k, box.height() * k).toAlignedRect();
    int dark = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            dark += image.valid(x, y) && Dark(image.pixel(x, y));
    return dark;
}
} // namespace

// A size is left out only when its text has room nowhere in the sketch's
// box: a thin strip drawn to scale has its sizes beside it. Where a size
// goes lies inside the box, clear of the other size, and the painter
// draws it there; the inspector's note reads the same answer.
TEST(PartSketch, SizesWithoutRoomInTheBoxAreLeftOutAndSaidSo)
{
    struct Case
    {
        const char* Name;
        double WidthMm, HeightMm;
        const char* Length;
        const char* Width;
        bool ShowSizes;
        bool ShowCodes; // W1 and L2 designated, as a shop's strip often is
        bool LengthShown, WidthShown;
    };
    const Case cases[] = {
        {"room for both", 60, 40, "2000", "600", true, false, true, true},
        {"a thin long part: the length above the strip", 40, 25, "560", "80", true, true, true, true},
        {"a strip drawn wider than it is, with break marks", 40, 25, "2400", "60", true, true, true, true},
        {"a wide part, its edges designated", 40, 25, "1200", "400", true, true, true, true},
        {"a tall narrow part", 60, 40, "600", "2000", true, false, true, true},
        {"a tall narrow part with designations", 40, 25, "300", "1900", true, true, true, true},
        {"a small sketch: room for neither", 12, 8, "2000", "600", true, false, false, false},
        {"a small sketch with designations", 14, 10, "2000", "600", true, true, false, false},
        {"a tiny sketch", 3, 3, "2000", "600", true, false, false, false},
        {"sizes switched off: nothing left out", 12, 8, "2000", "600", false, false, true, true},
        {"sizes that are not numbers show the question mark", 12, 8, "abc", "600", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto sketch = Sketch(QString::fromUtf8(c.Length), QString::fromUtf8(c.Width));
        sketch->Width = MmToUnits(c.WidthMm);
        sketch->Height = MmToUnits(c.HeightMm);
        sketch->ShowSizes = c.ShowSizes;
        sketch->ShowCodes = c.ShowCodes;
        if (c.ShowCodes) {
            sketch->EdgeW1 = QStringLiteral("ПВХ 0.4");
            sketch->EdgeL2 = QStringLiteral("ПВХ 2");
        }
        TRenderContext context;
        const TSketchData data = EvaluateSketch(*sketch, [](const QString& text) { return text; });
        const TSketchSizesShown shown = SketchSizesShown(*sketch, data, context);
        EXPECT_EQ(shown.Length, c.LengthShown);
        EXPECT_EQ(shown.Width, c.WidthShown);
        if (!c.ShowSizes || !data.Valid())
            continue;
        const QRectF box(sketch->Left, sketch->Top, sketch->Width, sketch->Height);
        const QImage image = Render(*sketch);
        for (const QRectF& size : {shown.LengthBox, shown.WidthBox}) {
            if (size.isEmpty())
                continue;
            EXPECT_TRUE(box.contains(size));
            EXPECT_GT(DarkIn(image, size), 20) << "the size is painted where it was placed";
        }
        EXPECT_FALSE(shown.LengthBox.intersects(shown.WidthBox));
    }
}
