/*
 * Paints the layout objects of a label or page with one QPainter. PaintObject first asks ShownFor
 * whether the context's purpose shows the object, picks a painter by the object's kind, then moves
 * the origin to the object's top-left corner and paints its children through PaintChildren. A
 * TRenderContext lasts for a whole run: TextTemplate keeps parsed templates, LaidOutText keeps
 * finished QTextLayouts under a key built from every input, and TPictureCache keeps decoded images
 * in two QCaches bounded in kilobytes. Painters that clip, rotate or reset the transform wrap the
 * work in save/restore, so the next sibling starts from the caller's transform.
 */
#include "renderer.h"

#include "barcode_paint.h"
#include "dot_picture.h"
#include "paint_helpers.h"
#include "part_sketch_paint.h"

#include "units.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace layout {

// With useDefault the spec is ignored and a default TFontSpec is used. The pixel size is the
// absolute height, at least 1, so heights 12 and -12 both give 12 pixels and 0 gives 1. Style is a
// bit set: Style 5 gives bold and underline.
QFont MakeFont(const TFontSpec& spec, bool useDefault)
{
    const TFontSpec effective = useDefault ? TFontSpec() : spec;
    QFont font(effective.Name);
    font.setPixelSize(std::max(1, std::abs(effective.Height)));
    font.setBold(effective.Style & 1);
    font.setItalic(effective.Style & 2);
    font.setUnderline(effective.Style & 4);
    font.setStrikeOut(effective.Style & 8);
    // The same glyph advances on screen, paper and in files.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Any name not listed, the empty one included, gives a solid line; fsAltDot draws the same as
// fsDot.
static Qt::PenStyle PenStyle(const QString& style)
{
    if (style == QLatin1String("fsDash"))
        return Qt::DashLine;
    if (style == QLatin1String("fsDot") || style == QLatin1String("fsAltDot"))
        return Qt::DotLine;
    if (style == QLatin1String("fsDashDot"))
        return Qt::DashDotLine;
    if (style == QLatin1String("fsDashDotDot"))
        return Qt::DashDotDotLine;
    return Qt::SolidLine;
}

// Rotates the painter so that a box of the object's size, turned by the
// rotation (counter-clockwise degrees), is drawn at (0, 0); returns the
// box's size in the rotated system.
QSizeF BeginRotation(QPainter& painter, const QRectF& rect, int rotation)
{
    // Brings any angle into 0..359, so -90 becomes 270 and 450 becomes 90. Only 90 and 270 swap
    // the sides: a 100x40 box at 90 degrees returns 40x100, and the origin lands 20 left and 50
    // above the centre.
    const int turn = ((rotation % 360) + 360) % 360;
    painter.translate(rect.center());
    painter.rotate(-turn);
    const bool sideways = turn == 90 || turn == 270;
    const QSizeF size = sideways ? QSizeF(rect.height(), rect.width()) : rect.size();
    painter.translate(-size.width() / 2, -size.height() / 2);
    return size;
}

// Shows an object that cannot be drawn: a red box crossed corner to corner. The caller's pen and
// brush come back through restore.
void PaintErrorMark(QPainter& painter, const QRectF& rect)
{
    painter.save();
    QPen pen{QColor(Qt::red)};
    pen.setWidthF(1.5);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
    painter.drawLine(rect.topLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomLeft());
    painter.restore();
}

QPen FramePen(const TFrame& frame)
{
    QPen pen(ToQColor(frame.Color));
    pen.setWidthF(frame.Width);
    pen.setStyle(PenStyle(frame.Style));
    // Square caps carry each side half a pen width past its end, so the sides of a frame meet at
    // the corners.
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void PaintFill(QPainter& painter, const QRectF& rect, TColor fill)
{
    if (fill != clNone)
        painter.fillRect(rect, ToQColor(fill));
}

void PaintFrame(QPainter& painter, const QRectF& rect, const TFrame& frame)
{
    // Typ bits are 1 left, 2 right, 4 top and 8 bottom, so Typ 15 draws all four sides and Typ 5
    // draws left and top. This function sets the pen and does not restore it.
    if (frame.Typ == 0 || frame.Color == clNone)
        return;
    painter.setPen(FramePen(frame));
    if (frame.Typ & 1)
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (frame.Typ & 2)
        painter.drawLine(rect.topRight(), rect.bottomRight());
    if (frame.Typ & 4)
        painter.drawLine(rect.topLeft(), rect.topRight());
    if (frame.Typ & 8)
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

namespace {

// Draws the fill first, then the text, then the frame, so the frame lies on top of the text.
void PaintMemo(QPainter& painter, const TMemoView& memo, TRenderContext& context)
{
    const QRectF rect(memo.Left, memo.Top, memo.Width, memo.Height);
    PaintFill(painter, rect, memo.FillColor);
    // The template is parsed once per distinct text and expanded with the current row's resolver.
    const QString text = memo.AllowExpressions ? context.TextTemplate(memo.Text).Expand(context.Resolve) : memo.Text;
    if (!text.isEmpty()) {
        const int turn = ((memo.Rotation % 360) + 360) % 360;
        const bool sideways = turn == 90 || turn == 270;
        // The text is laid out in the box as it reads, with the gaps taken off. A 200x50 memo with
        // GapX 2 and GapY 1 gets inner (2, 1, 196, 48), and a width that would go negative is held
        // at 0.
        const QSizeF box = sideways ? rect.size().transposed() : rect.size();
        const QRectF inner(memo.GapX, memo.GapY, std::max(0.0, box.width() - 2 * memo.GapX),
                           std::max(0.0, box.height() - 2 * memo.GapY));

        const TFontSpec fontSpec = EffectiveFont(memo);
        QTextOption option;
        Qt::Alignment horizontal = Qt::AlignLeft;
        if (memo.HAlign == QLatin1String("haRight"))
            horizontal = Qt::AlignRight;
        else if (memo.HAlign == QLatin1String("haCenter"))
            horizontal = Qt::AlignHCenter;
        else if (memo.HAlign == QLatin1String("haBlock"))
            horizontal = Qt::AlignJustify;
        option.setAlignment(horizontal);
        option.setWrapMode(memo.WordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);

        // Everything the lines depend on names the laid-out text.
        QString key = text;
        key += QChar(0x1F) + fontSpec.Name + QChar(0x1F) + QString::number(fontSpec.Height) + u' ' +
               QString::number(fontSpec.Style) + u' ' + QString::number(static_cast<int>(horizontal)) + u' ' +
               QString::number(memo.WordWrap) + u' ' + QString::number(inner.width(), 'g', 10) + u' ' +
               QString::number(memo.LineSpacing, 'g', 10);
        // The lambda runs only when the key is not yet cached. Otherwise the shaped layout from an
        // earlier object is drawn again.
        const TRenderContext::TLaidOutText& laidOut = context.LaidOutText(key, [&] {
            QString shown = text;
            // CRLF becomes LF before LF becomes a line separator, so a Windows line end gives one
            // break and not two. The separators keep every line in one paragraph of the layout.
            shown.replace(QLatin1String("\r\n"), QStringLiteral("\n"));
            shown.replace(u'\n', QChar::LineSeparator);
            TRenderContext::TLaidOutText result;
            result.Layout = std::make_unique<QTextLayout>(shown, MakeFont(fontSpec, false));
            QTextLayout& layout = *result.Layout;
            // Keeps the shaped glyphs: drawing would shape the text again.
            layout.setCacheEnabled(true);
            layout.setTextOption(option);
            layout.beginLayout();
            double y = 0;
            // Lines stack downward, each one its height plus LineSpacing below the last. Widest
            // keeps the natural width for the overflow test.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(inner.width());
                line.setPosition(QPointF(0, y));
                result.Widest = std::max(result.Widest, line.naturalTextWidth());
                y += line.height() + memo.LineSpacing;
            }
            layout.endLayout();
            // The spacing after the last line is taken off. Two 14-high lines with spacing 2 reach
            // y = 32 and give a height of 30. An empty layout gives 0.
            result.Height = std::max(0.0, y - memo.LineSpacing);
            return result;
        });
        const double widest = laidOut.Widest;
        const double textHeight = laidOut.Height;
        // Without a vertical alignment the text starts at the top gap. With inner height 48 and
        // text height 30, centring gives top = 1 + 9 = 10.
        double top = inner.top();
        if (memo.VAlign == QLatin1String("vaBottom"))
            top = inner.bottom() - textHeight;
        else if (memo.VAlign == QLatin1String("vaCenter"))
            top = inner.top() + (inner.height() - textHeight) / 2;

        // Clipping and turning cost output size (every PDF label repeats
        // them): they are set up only when the text needs them.
        const bool overflows = widest > box.width() - memo.GapX + 0.01 || top < 0 || top + textHeight > box.height();
        // A rotation always needs its own painter state. Clipping needs it only when the memo
        // clips and the text really leaves the box, with 0.01 of tolerance on the width.
        const bool ownState = (memo.Clipped && overflows) || turn != 0;
        // Without its own state the text is drawn in the parent's coordinates, so the memo's
        // offset is added. After BeginRotation the turned box starts at (0, 0), so only the inner
        // offsets remain. The clip is set before the turn, so it cuts along the unturned
        // rectangle.
        QPointF origin(rect.left() + inner.left(), rect.top() + top);
        if (ownState) {
            painter.save();
            if (memo.Clipped && overflows)
                painter.setClipRect(rect, Qt::IntersectClip);
            BeginRotation(painter, rect, memo.Rotation);
            origin = QPointF(inner.left(), top);
        }
        // The pen is the font colour. When no state was saved, this pen stays set on the painter
        // after the memo.
        painter.setPen(ToQColor(fontSpec.Color));
        laidOut.Layout->draw(&painter, origin);
        if (ownState)
            painter.restore();
    }
    PaintFrame(painter, rect, memo.Frame);
}

// A file found through the expression or link comes first. Embedded bytes are used only when the
// object has neither an expression nor a file link.
void PaintPicture(QPainter& painter, const TPictureView& picture, TRenderContext& context)
{
    const QRectF rect(picture.Left, picture.Top, picture.Width, picture.Height);
    PaintFill(painter, rect, picture.FillColor);
    QImage image;
    const QString path = PictureFilePath(picture, context.Resolve);
    if (!path.isEmpty())
        image = context.Pictures.FromFile(path);
    else if (picture.Expression.isEmpty() && picture.FileLink.isEmpty() && !picture.PictureData.isEmpty())
        image = context.Pictures.FromBytes(&picture, picture.PictureData);
    // A null image or a box without area draws nothing but the fill and the frame.
    if (!image.isNull() && rect.width() > 0 && rect.height() > 0) {
        QRectF target;
        if (picture.Stretched) {
            target = rect;
            if (picture.KeepAspectRatio) {
                // Keeping the aspect ratio scales by the smaller ratio: a 400x200 image in a
                // 100x100 box gets k = 0.25 and is drawn 100x50. Without stretching, one image
                // pixel is one report unit.
                const double k = std::min(rect.width() / image.width(), rect.height() / image.height());
                target.setSize(QSizeF(image.width() * k, image.height() * k));
            }
        } else {
            target = QRectF(rect.topLeft(), QSizeF(image.width(), image.height()));
        }
        if (picture.Center)
            target.moveCenter(rect.center());
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QTransform device = painter.combinedTransform();
        // Dithering needs an axis-aligned mapping (translate and scale only). Rounding the corners
        // gives the device pixels, and the -1 matches QRect's inclusive right and bottom:
        // 10.4..50.6 becomes pixels 10..50, 41 wide. Only the part on the device is dithered, with
        // its offset inside the whole.
        if (context.Bilevel && device.type() <= QTransform::TxScale) {
            // Dithered at the device's own pixels, not scaled afterwards.
            const QRectF onDevice = device.mapRect(target);
            const QRect pixels(QPoint(qRound(onDevice.left()), qRound(onDevice.top())),
                               QPoint(qRound(onDevice.right()) - 1, qRound(onDevice.bottom()) - 1));
            const QRect visible = pixels.intersected(QRect(0, 0, painter.device()->width(), painter.device()->height()));
            if (!visible.isEmpty()) {
                const QImage dots = DitheredPicture(image, pixels.size(), visible.translated(-pixels.topLeft()));
                // The dots are drawn one to one at device pixels. The restore below brings back
                // the report-unit transform.
                painter.resetTransform();
                painter.drawImage(visible.topLeft(), dots);
            }
        } else {
            painter.drawImage(target, image);
        }
        painter.restore();
    }
    PaintFrame(painter, rect, picture.Frame);
}

void PaintShape(QPainter& painter, const TShapeView& shape)
{
    const QRectF rect(shape.Left, shape.Top, shape.Width, shape.Height);
    painter.save();
    // A frame of clNone draws no outline, and a fill of clNone leaves the shape hollow.
    if (shape.Frame.Color == clNone)
        painter.setPen(Qt::NoPen);
    else
        painter.setPen(FramePen(shape.Frame));
    if (shape.FillColor == clNone)
        painter.setBrush(Qt::NoBrush);
    else
        painter.setBrush(ToQColor(shape.FillColor));
    const QString& kind = shape.Shape;
    if (kind == QLatin1String("skRoundRectangle")) {
        // A positive Curve gives a radius of Curve times 5. Otherwise the radius is an eighth of
        // the shorter side, so an 80x40 box gets 5.
        const double radius = shape.Curve > 0 ? shape.Curve * 5.0 : std::min(rect.width(), rect.height()) / 8;
        painter.drawRoundedRect(rect, radius, radius);
    } else if (kind == QLatin1String("skEllipse")) {
        painter.drawEllipse(rect);
    } else if (kind == QLatin1String("skTriangle")) {
        QPolygonF triangle;
        // The rotation chooses the vertex: 90 puts it at the middle of the right side, 180 at the
        // bottom, 270 at the left. Any other angle, 0 included, puts it at the top.
        switch (((shape.Rotation % 360) + 360) % 360) {
        case 90:
            triangle << rect.topLeft() << QPointF(rect.right(), rect.center().y()) << rect.bottomLeft();
            break;
        case 180:
            triangle << rect.topLeft() << rect.topRight() << QPointF(rect.center().x(), rect.bottom());
            break;
        case 270:
            triangle << rect.topRight() << rect.bottomRight() << QPointF(rect.left(), rect.center().y());
            break;
        default:
            triangle << QPointF(rect.center().x(), rect.top()) << rect.bottomRight() << rect.bottomLeft();
            break;
        }
        painter.drawPolygon(triangle);
    } else if (kind == QLatin1String("skDiamond")) {
        QPolygonF diamond;
        diamond << QPointF(rect.center().x(), rect.top()) << QPointF(rect.right(), rect.center().y())
                << QPointF(rect.center().x(), rect.bottom()) << QPointF(rect.left(), rect.center().y());
        painter.drawPolygon(diamond);
    } else if (kind == QLatin1String("skDiagonal1")) {
        painter.drawLine(rect.bottomLeft(), rect.topRight());
    } else if (kind == QLatin1String("skDiagonal2")) {
        painter.drawLine(rect.topLeft(), rect.bottomRight());
    } else {
        // Every kind not named above is drawn as a plain rectangle.
        painter.drawRect(rect);
    }
    painter.restore();
}

void PaintLine(QPainter& painter, const TLineView& line)
{
    if (line.Frame.Color == clNone)
        return;
    painter.save();
    painter.setPen(FramePen(line.Frame));
    const QPointF start(line.Left, line.Top);
    // A line that is not diagonal runs along its longer side. When width equals height it is drawn
    // vertically.
    if (line.Diagonal)
        painter.drawLine(start, start + QPointF(line.Width, line.Height));
    else if (line.Width > line.Height)
        painter.drawLine(start, start + QPointF(line.Width, 0));
    else
        painter.drawLine(start, start + QPointF(0, line.Height));
    painter.restore();
}

// The designer's mark on objects that do not print: a grey hatch over
// the object's box.
void PaintHiddenMark(QPainter& painter, const TLayoutObject& object)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(QColor(128, 128, 128, 140), Qt::BDiagPattern));
    painter.drawRect(QRectF(object.Left, object.Top, object.Width, object.Height));
    painter.restore();
}

} // namespace

namespace {

qsizetype ImageCost(const QImage& image)
{
    // Cost is in kilobytes and at least 1, so a small image still counts. A 3 MB image costs 3072.
    return std::max<qsizetype>(1, image.sizeInBytes() / 1024);
}

// The image the cache holds, or the one made (kept when it fits).
template <typename Key, typename Make>
QImage Cached(QCache<Key, QImage>& cache, const Key& key, Make&& make)
{
    // A hit returns a copy of the kept image, not a new decode.
    if (const QImage* kept = cache.object(key))
        return *kept;
    QImage image = make();
    // An image larger than the whole cache is not kept (the copy goes).
    cache.insert(key, new QImage(image), ImageCost(image));
    return image;
}

} // namespace

// Each cache gets the whole limit. With the default 64 MB that is 65536 kB apiece, so together
// they can hold up to twice maxBytes.
TPictureCache::TPictureCache(qsizetype maxBytes)
    : FFiles(maxBytes / 1024)
    , FEmbedded(maxBytes / 1024)
{
}

QImage TPictureCache::FromFile(const QString& path)
{
    return Cached(FFiles, path, [&] {
        QImageReader reader(path);
        // The format is read from the content, so a file with a wrong extension still decodes.
        reader.setDecideFormatFromContent(true);
        return reader.read();
    });
}

QImage TPictureCache::FromBytes(const void* owner, const QByteArray& bytes)
{
    // The key is the owner's address alone, not the bytes. The first image decoded for an object
    // is returned until it is evicted.
    return Cached(FEmbedded, owner, [&] { return QImage::fromData(bytes); });
}

qsizetype TPictureCache::KeptBytes() const
{
    // Costs are whole kilobytes, so the sum is close to the true bytes but not exact.
    return (FFiles.totalCost() + FEmbedded.totalCost()) * 1024;
}

const TRenderContext::TLaidOutText& TRenderContext::LaidOutText(const QString& key,
                                                               const std::function<TLaidOutText()>& layOut)
{
    // Entries are shared pointers, so a returned layout keeps its address while the hash grows.
    // Once 512 keys are held, the whole hash is dropped before the next insert, and every
    // reference handed out earlier becomes invalid.
    auto found = FTexts.constFind(key);
    if (found != FTexts.constEnd())
        return **found;
    // Bounded: a run of unique texts does not keep them all.
    if (FTexts.size() >= 512)
        FTexts.clear();
    return **FTexts.insert(key, std::make_shared<TLaidOutText>(layOut()));
}

const TTextTemplate& TRenderContext::TextTemplate(const QString& text)
{
    // Each distinct text is parsed once. The hash is never trimmed, and a returned reference is
    // meant to be used before the next insert.
    auto found = FTemplates.find(text);
    if (found == FTemplates.end())
        found = FTemplates.insert(text, TTextTemplate(text));
    return *found;
}

QString PictureFilePath(const TPictureView& picture, const TVariableResolver& resolve)
{
    QString link = picture.FileLink;
    if (!picture.Expression.isEmpty()) {
        // The name inside the first brackets is evaluated, else the whole
        // expression.
        const QString& expression = picture.Expression;
        // For "pic[Name].png" only "Name" is evaluated. With no '[', or no ']' after it, the whole
        // expression is evaluated.
        const qsizetype open = expression.indexOf(u'[');
        const qsizetype close = open < 0 ? -1 : expression.indexOf(u']', open);
        link = EvaluateExpression(open >= 0 && close > open ? expression.mid(open + 1, close - open - 1) : expression,
                                  resolve);
    } else {
        // A plain file link may contain variables; its expansion is the path.
        link = TTextTemplate(link).Expand(resolve);
    }
    if (link.isEmpty())
        return QString();
    // The path as given wins when it names an existing file. Otherwise the picture folder is
    // searched by file name only: "C:\img\a.png" is looked for as "a.png" in the folder.
    if (QFileInfo(link).isFile())
        return link;
    if (!picture.PictureFolder.isEmpty()) {
        // Windows paths name their file after the last backslash.
        const QString name = QFileInfo(QString(link).replace(u'\\', u'/')).fileName();
        const QString inFolder = picture.PictureFolder + u'/' + name;
        if (!name.isEmpty() && QFileInfo(inFolder).isFile())
            return inFolder;
    }
    return QString();
}

bool ShownFor(const TLayoutObject& object, TPaintPurpose purpose)
{
    // Designer paints every object, Preview the visible ones, and Output only those both visible
    // and printable.
    switch (purpose) {
    case TPaintPurpose::Designer:
        return true;
    case TPaintPurpose::Preview:
        return object.Visible;
    case TPaintPurpose::Output:
        break;
    }
    return object.Visible && object.Printable;
}

QString BarcodeValue(const TBarcodeView& barcode, const TVariableResolver& resolve)
{
    // A blank or whitespace-only expression encodes the fixed Text.
    return barcode.Expression.trimmed().isEmpty() ? barcode.Text : EvaluateExpression(barcode.Expression, resolve);
}

void PaintObject(QPainter& painter, const TLayoutObject& object, TRenderContext& context)
{
    // A hidden object returns before its children, so nothing beneath it is painted either.
    if (!ShownFor(object, context.Purpose))
        return;
    switch (object.Kind()) {
    case TObjectKind::Memo:
        // Each cast relies on Kind() naming the object's concrete view type.
        PaintMemo(painter, static_cast<const TMemoView&>(object), context);
        break;
    case TObjectKind::Barcode:
    case TObjectKind::Barcode2D:
        PaintBarcode(painter, static_cast<const TBarcodeView&>(object), context);
        break;
    case TObjectKind::Picture:
        PaintPicture(painter, static_cast<const TPictureView&>(object), context);
        break;
    case TObjectKind::Shape:
        PaintShape(painter, static_cast<const TShapeView&>(object));
        break;
    case TObjectKind::Line:
        PaintLine(painter, static_cast<const TLineView&>(object));
        break;
    case TObjectKind::PartSketch: {
        const auto& sketch = static_cast<const TPartSketchView&>(object);
        // The designer showing parameter names shows a sample part.
        const bool sample = context.Purpose == TPaintPurpose::Designer && !context.Resolve;
        const TSketchData data = sample ? SampleSketch() : EvaluateSketch(sketch, [&context](const QString& expression) {
            return context.TextTemplate(expression).Expand(context.Resolve);
        });
        // An evaluated sketch whose size is not a number is recorded as an issue and still
        // painted.
        if (!data.Valid() && !sample)
            context.Issues.push_back({sketch.Name,
                                      QStringLiteral("the part's size is not a number (\"%1\" x \"%2\")").arg(data.LengthText, data.WidthText),
                                      {data.LengthText, data.WidthText}});
        PaintPartSketch(painter, sketch, data, context);
        break;
    }
    default:
        break;
    }
    // The hatch lies over the object but under its children, which are painted after it.
    if (context.Purpose == TPaintPurpose::Designer && object.IsView() && (!object.Visible || !object.Printable))
        PaintHiddenMark(painter, object);
    // Children of a Raw object are not painted. Other children use the object's top-left corner as
    // their origin.
    if (object.Children().empty() || object.Kind() == TObjectKind::Raw)
        return;
    painter.save();
    painter.translate(object.Left, object.Top);
    PaintChildren(painter, object, context);
    painter.restore();
}

void PaintChildren(QPainter& painter, const TLayoutObject& container, TRenderContext& context)
{
    // Children are painted in list order, so later ones cover earlier ones.
    for (const auto& child : container.Children())
        PaintObject(painter, *child, context);
}

} // namespace layout
