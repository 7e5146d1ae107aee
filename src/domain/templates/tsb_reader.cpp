/*
 * Reads the older binary template format and turns it into a layout. LoadTSBFromBytes walks a
 * little-endian file: a 32-bit item count, that many fixed-size item records each followed by a
 * length-prefixed picture when flagged, and a page record at the very end. Every record is
 * bounds-checked against the bytes, and the numbers are range-checked before any item reaches the
 * caller. ConvertTSBToTV then copies the page record into the sheet geometry and builds a report
 * with a data page and one label page holding the objects of each item.
 */
#include "tsb_reader.h"

#include "../files/code_pages.h"
#include "layout/document_limits.h"
#include "layout/units.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// These are the bytes of one item record and of the page record. The page record is always the
// file's last kPageSize bytes.
constexpr qsizetype kItemSize = 888;
constexpr qsizetype kPageSize = 88;

// Reads fixed offsets from a start position with no bounds checks. The caller must make sure the
// whole record lies inside the array before building a reader.
class TReader
{
public:
    TReader(const QByteArray& bytes, qsizetype offset)
        : FData(reinterpret_cast<const uchar*>(bytes.constData()) + offset)
    {
    }
    qint32 Int32(int at) const { return qFromLittleEndian<qint32>(FData + at); }
    quint16 UInt16(int at) const { return qFromLittleEndian<quint16>(FData + at); }
    quint8 Byte(int at) const { return FData[at]; }
    bool Flag(int at) const { return FData[at] != 0; }
    // The eight bytes are reinterpreted bit for bit, so any pattern, NaN or infinity included,
    // comes through unchanged.
    double Double(int at) const { return std::bit_cast<double>(qFromLittleEndian<quint64>(FData + at)); }
    // A counted string: a length byte and 255 bytes of text.
    QString Counted(int at) const
    {
        // The length byte is at most 255 and the field holds 255 bytes after it, so the text never
        // leaves its field.
        const int length = FData[at];
        return TCodePages::DecodeAnsi(QByteArrayView(reinterpret_cast<const char*>(FData + at + 1), length));
    }

private:
    const uchar* FData;
};

// The names are listed in the order of the stored ordinals. Inserting or reordering entries
// changes what the barcodes of every older file convert to.
const char* const kOldBarTypes[] = {
    "bcCode_2_5_interleaved", "bcCode_2_5_industrial", "bcCode_2_5_matrix", "bcCode39", "bcCode39Extended",
    "bcCode128A", "bcCode128B", "bcCode128C", "bcCode93", "bcCode93Extended", "bcCodeMSI", "bcCodePostNet",
    "bcCodeCodabar", "bcCodeEAN8", "bcCodeEAN13", "bcCodeUPC_A", "bcCodeUPC_E0", "bcCodeUPC_E1",
    "bcCodeUPC_Supp2", "bcCodeUPC_Supp5", "bcCodeEAN128A", "bcCodeEAN128B", "bcCodeEAN128C",
};

double NonNegative(double value)
{
    // Negative values and NaN become 0, so an item never starts left of or above the label.
    // Positive infinity is left as it is.
    return value < 0 || std::isnan(value) ? 0 : value;
}

} // namespace

QString OldBarTypeName(int ordinal)
{
    // An out-of-range ordinal falls back to bcCode39 instead of failing. With 23 names, ordinal 23
    // or any larger byte value gives bcCode39.
    if (ordinal < 0 || ordinal >= static_cast<int>(std::size(kOldBarTypes)))
        return QStringLiteral("bcCode39");
    return QString::fromLatin1(kOldBarTypes[ordinal]);
}

QRect TMyText::IntRect() const
{
    // Each edge is truncated on its own, so the width can differ from trunc(Width). For example,
    // xm 0.6 with Width 1.6 gives left 0 and right trunc(2.2) = 2, a width of 2, not 1.
    const int left = static_cast<int>(std::trunc(xm));
    const int top = static_cast<int>(std::trunc(ym));
    const int right = static_cast<int>(std::trunc(xm + Width));
    const int bottom = static_cast<int>(std::trunc(ym + Height));
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QPoint TMyText::LineStart() const
{
    const QRect r = IntRect();
    // Direction 2 starts at the top-left corner. Any other value starts at the bottom-left and
    // runs to the top-right.
    return LineDirection == 2 ? r.topLeft() : QPoint(r.left(), r.bottom());
}

QPoint TMyText::LineEnd() const
{
    const QRect r = IntRect();
    return LineDirection == 2 ? r.bottomRight() : QPoint(r.right(), r.top());
}

bool LoadTSBFromBytes(const QByteArray& bytes, std::vector<TMyText>& items, TParamTav& param, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const qsizetype size = bytes.size();
    // The smallest file accepted is the count plus the page record with no items: 4 + 88 = 92
    // bytes.
    if (size < 4 + kPageSize)
        return fail(QStringLiteral("the file is too short for a template of the older format"));
    const qint32 count = TReader(bytes, 0).Int32(0);
    if (count < 0)
        return fail(QStringLiteral("the item count %1 is negative").arg(count));
    const qsizetype itemsEnd = size - kPageSize;
    // The product is taken in 64 bits, so a huge count cannot overflow. This first check ignores
    // pictures; for example, a 1000-byte file can declare at most (1000 − 88 − 4) / 888 = 1 item.
    if (static_cast<qint64>(count) * kItemSize > itemsEnd - 4)
        return fail(QStringLiteral("the file declares %1 items but cannot hold them").arg(count));

    // Items are collected locally first, so the caller's vector stays untouched when any later
    // check fails.
    std::vector<TMyText> read;
    qsizetype at = 4;
    for (qint32 i = 0; i < count; ++i) {
        // Pictures are not counted in the check above, so they can push later records into the
        // page record. This check catches that case.
        if (at + kItemSize > itemsEnd)
            return fail(QStringLiteral("the file ends inside item %1 of %2").arg(i + 1).arg(count));
        const TReader r(bytes, at);
        TMyText item;
        // Only the position is clamped. Width and height keep their sign and are left to the range
        // checks below.
        item.xm = NonNegative(r.Double(0));
        item.ym = NonNegative(r.Double(8));
        item.Width = r.Double(16);
        item.Height = r.Double(24);
        item.Rotate = r.Int32(32);
        item.Data = r.Flag(36);
        item.BarCode = r.Flag(37);
        item.Memo = r.Flag(38);
        item.Linia = r.Flag(39);
        item.LineDirection = r.Int32(40);
        item.Kvadrat = r.Flag(44);
        item.Oval = r.Flag(45);
        item.IsPicture = r.Flag(46);
        item.Param.cCheckSum = r.Byte(47);
        item.Param.cShowText = r.Byte(48);
        item.Param.cCadr = r.Byte(49);
        item.Param.cBarType = r.Byte(50);
        item.Param.cModul = r.Int32(51);
        item.Param.cRatio = r.Double(55);
        item.Param.cAngle = r.Double(63);
        item.DataCell = r.Counted(71);
        item.Caption = r.Counted(327);
        item.NomData = r.Int32(584);
        item.FontName = r.Counted(588);
        item.FontSize = r.Int32(844);
        item.FontColor = r.Int32(848);
        item.FontStyle = r.Byte(852);
        item.FonRec = r.Int32(856);
        item.Border = r.UInt16(860);
        item.BorderWidth = r.Double(864);
        item.BorderColor = r.Int32(872);
        item.GAlign = r.Int32(876);
        item.Wrap = r.Flag(881);
        // The picture sits right after its item's record, as a 32-bit length followed by that many
        // bytes.
        at += kItemSize;
        if (item.IsPicture) {
            if (at + 4 > itemsEnd)
                return fail(QStringLiteral("the file ends before the picture of item %1").arg(i + 1));
            const qint32 length = TReader(bytes, at).Int32(0);
            at += 4;
            // The length is compared with the room left before the page record by subtraction, so
            // at + length can never overflow. A negative or oversize length fails instead.
            if (length < 0 || length > itemsEnd - at)
                return fail(QStringLiteral("the picture of item %1 is cut short").arg(i + 1));
            item.Picture = bytes.mid(at, length);
            at += length;
        }
        read.push_back(std::move(item));
    }

    // The page record is read from the end of the file, not from where the items stop. Any bytes
    // between the two are ignored.
    const TReader p(bytes, itemsEnd);
    param.LabelWidth = p.Double(0);
    param.LabelHeight = p.Double(8);
    param.Dx = p.Double(16);
    param.Dy = p.Double(24);
    param.FrameLines = p.Byte(32);
    param.FrameWidth = p.Double(40);
    param.FrameColor = p.Int32(52);
    param.Portrait = p.Flag(56);
    param.Size = p.Int32(60);
    param.Width = p.Int32(64);
    param.Height = p.Int32(68);
    // The older format keeps the margins as top, left, bottom, right.
    param.MarginTop = p.Int32(72);
    param.MarginLeft = p.Int32(76);
    param.MarginBottom = p.Int32(80);
    param.MarginRight = p.Int32(84);

    // Numbers are checked before anything uses them: sizes become report
    // units and whole numbers, which must not overflow.
    try {
        using layout::CheckedDocumentNumber;
        // Each CheckedDocumentNumber call throws on a value beyond the limit. The first failure
        // names its item (counted from 1) or page field, and the load returns that message without
        // touching the caller's items.
        const double mm = layout::kMaxDocumentMm;
        for (size_t i = 0; i < read.size(); ++i) {
            const TMyText& item = read[i];
            const QString where = QStringLiteral("item %1 ").arg(i + 1);
            CheckedDocumentNumber(where + QStringLiteral("left"), item.xm, mm);
            CheckedDocumentNumber(where + QStringLiteral("top"), item.ym, mm);
            CheckedDocumentNumber(where + QStringLiteral("width"), item.Width, mm);
            CheckedDocumentNumber(where + QStringLiteral("height"), item.Height, mm);
            CheckedDocumentNumber(where + QStringLiteral("frame width"), item.BorderWidth, mm);
        }
        CheckedDocumentNumber(QStringLiteral("the label width"), param.LabelWidth, mm);
        CheckedDocumentNumber(QStringLiteral("the label height"), param.LabelHeight, mm);
        CheckedDocumentNumber(QStringLiteral("the gap DX"), param.Dx, mm);
        CheckedDocumentNumber(QStringLiteral("the gap DY"), param.Dy, mm);
        CheckedDocumentNumber(QStringLiteral("the frame width"), param.FrameWidth, mm);
        CheckedDocumentNumber(QStringLiteral("the sheet width"), param.Width, mm);
        CheckedDocumentNumber(QStringLiteral("the sheet height"), param.Height, mm);
        CheckedDocumentNumber(QStringLiteral("the left margin"), param.MarginLeft, mm);
        CheckedDocumentNumber(QStringLiteral("the top margin"), param.MarginTop, mm);
        CheckedDocumentNumber(QStringLiteral("the right margin"), param.MarginRight, mm);
        CheckedDocumentNumber(QStringLiteral("the bottom margin"), param.MarginBottom, mm);
    } catch (const layout::TDocumentValueError& valueError) {
        return fail(valueError.Message());
    }
    // The items are appended, not assigned, so items already in the vector stay in front of them.
    items.insert(items.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return true;
}

std::unique_ptr<layout::TLayoutReport> ConvertTSBToTV(const std::vector<TMyText>& items, const TParamTav& page,
                                                      TParamTavka& paramTavka)
{
    using namespace layout;
    // Only the sheet values are set here; the printer name already in paramTavka is kept.
    paramTavka.dx = page.Dx;
    paramTavka.dy = page.Dy;
    paramTavka.Page.Orient = page.Portrait ? 0 : 1;
    paramTavka.Page.Size = page.Size;
    paramTavka.Page.Width = page.Width;
    paramTavka.Page.Height = page.Height;
    // The whole millimetres are widened to double in TPageMargin's order (left, top, right,
    // bottom), not the file's order (top, left, bottom, right).
    paramTavka.Page.Margin = {static_cast<double>(page.MarginLeft), static_cast<double>(page.MarginTop),
                              static_cast<double>(page.MarginRight), static_cast<double>(page.MarginBottom)};

    // The data page is added first and the label page second.
    auto report = std::make_unique<TLayoutReport>();
    auto data = std::make_unique<TDataPage>();
    data->Name = QStringLiteral("Data");
    report->Children.push_back(std::move(data));
    auto labelPage = std::make_unique<TReportPage>();
    labelPage->Name = QStringLiteral("Тавка");
    // The label page uses custom size code 256 with the label's own width and height and zero
    // margins. Item positions in millimetres are placed directly on it.
    labelPage->PaperSize = 256;
    labelPage->PaperWidth = page.LabelWidth;
    labelPage->PaperHeight = page.LabelHeight;
    labelPage->LeftMargin = labelPage->RightMargin = labelPage->TopMargin = labelPage->BottomMargin = 0;
    labelPage->UpdateDimensions();
    // Frame bits of the older format: 1 right, 2 bottom, 4 left, 8 top.
    int typ = 0;
    if (page.FrameLines & 1)
        typ |= 2;
    if (page.FrameLines & 2)
        typ |= 8;
    if (page.FrameLines & 4)
        typ |= 1;
    if (page.FrameLines & 8)
        typ |= 4;
    labelPage->Frame.Typ = typ;
    labelPage->Frame.Width = page.FrameWidth;
    labelPage->Frame.Color = page.FrameColor;
    // target points at the page object itself, so it stays valid even if the children vector grows
    // while objects are added.
    TReportPage* target = static_cast<TReportPage*>(report->Children.emplace_back(std::move(labelPage)).get());

    // Each object takes its name from report->UniqueName with a base such as "Memo". Its
    // millimetre rectangle is converted to report units.
    auto place = [&](std::unique_ptr<TLayoutObject> object, const QString& base, const TMyText& item) {
        object->Name = report->UniqueName(base);
        object->Left = MmToUnits(item.xm);
        object->Top = MmToUnits(item.ym);
        object->Width = MmToUnits(item.Width);
        object->Height = MmToUnits(item.Height);
        target->AddChild(std::move(object));
    };
    for (const TMyText& item : items) {
        // One item can set several kinds at once. Each kind it sets adds its own object on the
        // same rectangle, in the order barcode, picture, shape, memo.
        if (item.BarCode) {
            auto barcode = std::make_unique<TBarcodeView>(false);
            barcode->CalcCheckSum = item.Param.cCheckSum != 0;
            barcode->ShowText = item.Param.cShowText != 0;
            barcode->BarType = OldBarTypeName(item.Param.cBarType);
            barcode->Expression = item.DataCell;
            place(std::move(barcode), QStringLiteral("BarCode"), item);
        }
        if (item.IsPicture) {
            auto picture = std::make_unique<TPictureView>();
            picture->PictureData = item.Picture;
            picture->PictureClass = QStringLiteral("TBitmap");
            place(std::move(picture), QStringLiteral("Picture"), item);
        }
        // When several shape flags are set, the later one wins: line over oval, oval over
        // rectangle.
        if (item.Linia || item.Kvadrat || item.Oval) {
            auto shape = std::make_unique<TShapeView>();
            if (item.Kvadrat)
                shape->Shape = QStringLiteral("skRectangle");
            if (item.Oval)
                shape->Shape = QStringLiteral("skEllipse");
            // The line is compared on truncated corners. For example, ym 1.2 with Height 0.5 gives
            // top 1 and bottom trunc(1.7) = 1, so LineStart equals topLeft and the result is
            // skDiagonal2 whatever the direction.
            if (item.Linia)
                shape->Shape = item.LineStart() == item.IntRect().topLeft() ? QStringLiteral("skDiagonal2")
                                                                           : QStringLiteral("skDiagonal1");
            place(std::move(shape), QStringLiteral("Shape"), item);
        }
        // A barcode item's caption never becomes a memo.
        if (!item.Caption.isEmpty() && !item.BarCode) {
            auto memo = std::make_unique<TMemoView>();
            memo->Text = item.Caption;
            memo->HAlign = QStringLiteral("haCenter");
            // The low byte names one line in the order left, right, top,
            // bottom; 0 is no frame.
            static const int kSides[] = {0, 2, 4, 8};
            // Only the low byte of Border is read. Values 1 to 3 pick 2, 4 or 8, and 0 or anything
            // above 3 gives no frame. For example, Border 0x0103 gives 8.
            const int side = item.Border & 0xFF;
            memo->Frame.Typ = side >= 1 && side <= 3 ? kSides[side] : 0;
            memo->Frame.Width = item.BorderWidth;
            memo->Frame.Color = item.BorderColor;
            place(std::move(memo), QStringLiteral("Memo"), item);
        }
    }
    return report;
}
