// The label's views: text, barcode, picture, shape, line and the objects kept as they were read,
// each with its attribute reading, writing and copy.
#include "layout_objects.h"

#include "attribute_io.h"
#include "picture_data.h"

namespace layout {

// ---- views ----------------------------------------------------------------------

TMemoView::TMemoView()
    : TLayoutObject(TObjectKind::Memo, QStringLiteral("TfrxMemoView"))
{
}

// Tries the shared readers first (base, geometry, frame, fill, font), then the memo's own names.
// Returning false leaves the attribute to the caller, which keeps it as an extra. Font attributes
// are stored even while ParentFont is true.
bool TMemoView::ReadAttribute(const QString& name, const QString& value)
{
    if (TLayoutObject::ReadAttribute(name, value) || ReadGeometry(name, value) ||
        ReadFrameAttribute(Frame, name, value) || ReadFill(FillColor, name, value))
        return true;
    if (ReadFontAttribute(Font, name, value))
        return true;
    if (name == QLatin1String("Text"))
        Text = value;
    else if (name == QLatin1String("ParentFont"))
        SetBool(ParentFont, value);
    else if (name == QLatin1String("HAlign"))
        HAlign = value;
    else if (name == QLatin1String("VAlign"))
        VAlign = value;
    else if (name == QLatin1String("WordWrap"))
        SetBool(WordWrap, value);
    else if (name == QLatin1String("AllowExpressions"))
        SetBool(AllowExpressions, value);
    else if (name == QLatin1String("Clipped"))
        SetBool(Clipped, value);
    else if (name == QLatin1String("Rotation"))
        SetInt(Rotation, value);
    else if (name == QLatin1String("GapX"))
        SetFloat(GapX, name, value);
    else if (name == QLatin1String("GapY"))
        SetFloat(GapY, name, value);
    else if (name == QLatin1String("LineSpacing"))
        SetFloat(LineSpacing, name, value);
    else
        return false;
    return true;
}

// Writes base and geometry first, then only the values that differ from the member initializers,
// so reading the output into a fresh memo restores the same state. ParentFont is written every
// time.
void TMemoView::WriteAttributes(TAttributes& out) const
{
    TLayoutObject::WriteAttributes(out);
    WriteGeometry(out);
    if (!AllowExpressions)
        PutBool(out, "AllowExpressions", false);
    if (!Clipped)
        PutBool(out, "Clipped", false);
    WriteFill(FillColor, out);
    // With ParentFont true, font attributes read from the file are not written back.
    if (!ParentFont)
        WriteFontAttributes(Font, out);
    WriteFrameAttributes(Frame, out);
    // GapX 2, GapY 1 and LineSpacing 2 match the member initializers. A value equal to them is
    // omitted and comes back from the defaults on reading.
    if (GapX != 2)
        PutFloat(out, "GapX", GapX);
    if (GapY != 1)
        PutFloat(out, "GapY", GapY);
    if (HAlign != QLatin1String("haLeft"))
        Put(out, "HAlign", HAlign);
    if (LineSpacing != 2)
        PutFloat(out, "LineSpacing", LineSpacing);
    PutBool(out, "ParentFont", ParentFont);
    if (Rotation != 0)
        PutInt(out, "Rotation", Rotation);
    if (VAlign != QLatin1String("vaTop"))
        Put(out, "VAlign", VAlign);
    if (!WordWrap)
        PutBool(out, "WordWrap", false);
}

void TMemoView::WriteTrailingAttributes(TAttributes& out) const
{
    // Text is written even when empty. It lands after the extra attributes because the object
    // writer calls this method last.
    out.push_back({QStringLiteral("Text"), Text});
}

std::unique_ptr<TLayoutObject> TMemoView::CloneSelf() const
{
    // Copies only the memo's own fields into a fresh memo. Name, geometry, visibility, extras and
    // children are not set here.
    auto copy = std::make_unique<TMemoView>();
    copy->Text = Text;
    copy->Font = Font;
    copy->ParentFont = ParentFont;
    copy->HAlign = HAlign;
    copy->VAlign = VAlign;
    copy->WordWrap = WordWrap;
    copy->AllowExpressions = AllowExpressions;
    copy->Clipped = Clipped;
    copy->Rotation = Rotation;
    copy->GapX = GapX;
    copy->GapY = GapY;
    copy->LineSpacing = LineSpacing;
    copy->Frame = Frame;
    copy->FillColor = FillColor;
    return copy;
}

// The kind, element name and defaults all follow twoDimensional. A 2D view starts as bcCodeQR with
// empty text and ShowText false; a linear one starts as bcCode39 with sample text shown.
TBarcodeView::TBarcodeView(bool twoDimensional)
    : TLayoutObject(twoDimensional ? TObjectKind::Barcode2D : TObjectKind::Barcode,
                    twoDimensional ? QStringLiteral("TfrxBarcode2DView") : QStringLiteral("TfrxBarCodeView"))
    , BarType(twoDimensional ? QStringLiteral("bcCodeQR") : QStringLiteral("bcCode39"))
    , Text(twoDimensional ? QString() : QStringLiteral("12345678"))
    , ShowText(!twoDimensional)
{
    // Barcodes default to font height -12 instead of the TFontSpec default of -13.
    Font.Height = -12;
}

bool TBarcodeView::ReadAttribute(const QString& name, const QString& value)
{
    // Barcodes have no ParentFont, so font attributes are always claimed into Font.
    if (TLayoutObject::ReadAttribute(name, value) || ReadGeometry(name, value) ||
        ReadFrameAttribute(Frame, name, value) || ReadFill(FillColor, name, value) ||
        ReadFontAttribute(Font, name, value))
        return true;
    if (name == QLatin1String("BarType"))
        BarType = value;
    else if (name == QLatin1String("Text"))
        Text = value;
    else if (name == QLatin1String("HexData")) {
        // 2D codes keep their text as hex of UTF-16LE code units.
        const QByteArray bytes = QByteArray::fromHex(value.toLatin1());
        // Hex pairs are read back as little-endian UTF-16 units: "41004200" gives bytes 41 00 42
        // 00 and the text "AB". Halving the size drops an odd trailing byte. Text and HexData both
        // set Text, so whichever attribute comes later wins.
        Text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    } else if (name == QLatin1String("Expression"))
        Expression = value;
    else if (name == QLatin1String("CalcCheckSum"))
        SetBool(CalcCheckSum, value);
    else if (name == QLatin1String("ShowText"))
        SetBool(ShowText, value);
    else if (name == QLatin1String("Rotation"))
        SetInt(Rotation, value);
    else if (name == QLatin1String("Zoom"))
        SetFloat(Zoom, name, value, kMaxZoom);
    else if (name == QLatin1String("WideBarRatio"))
        SetFloat(WideBarRatio, name, value, kMaxZoom);
    else if (name == QLatin1String("AutoSize"))
        SetBool(AutoSize, value);
    else if (name == QLatin1String("HAlign"))
        HAlign = value;
    else
        return false;
    return true;
}

// Writes the non-default flags, then every time BarType, Font, Frame, Rotation, ShowText and Zoom.
// The content goes out as HexData for 2D views and as Text plus WideBarRatio for linear ones.
void TBarcodeView::WriteAttributes(TAttributes& out) const
{
    TLayoutObject::WriteAttributes(out);
    WriteGeometry(out);
    if (!AutoSize)
        PutBool(out, "AutoSize", false);
    Put(out, "BarType", BarType);
    if (CalcCheckSum)
        PutBool(out, "CalcCheckSum", true);
    if (!Expression.isEmpty())
        Put(out, "Expression", Expression);
    WriteFill(FillColor, out);
    WriteFontAttributes(Font, out);
    WriteFrameAttributes(Frame, out);
    if (HAlign != QLatin1String("haLeft"))
        Put(out, "HAlign", HAlign);
    PutInt(out, "Rotation", Rotation);
    PutBool(out, "ShowText", ShowText);
    // Each UTF-16 unit becomes four upper-case hex digits, low byte first, matching the reader.
    // For example, 'A' (0x0041) gives "4100", and a character outside the BMP gives two units,
    // eight digits.
    if (TwoDimensional()) {
        QByteArray hex;
        for (QChar ch : Text) {
            const char16_t unit = ch.unicode();
            hex += QByteArray::number(unit & 0xFF, 16).rightJustified(2, '0').toUpper();
            hex += QByteArray::number(unit >> 8, 16).rightJustified(2, '0').toUpper();
        }
        Put(out, "HexData", QString::fromLatin1(hex));
    } else {
        Put(out, "Text", Text);
        PutFloat(out, "WideBarRatio", WideBarRatio);
    }
    PutFloat(out, "Zoom", Zoom);
}

std::unique_ptr<TLayoutObject> TBarcodeView::CloneSelf() const
{
    // Constructing with TwoDimensional() keeps the copy's kind and element name. The assignments
    // then replace the constructor defaults, including the -12 font height.
    auto copy = std::make_unique<TBarcodeView>(TwoDimensional());
    copy->BarType = BarType;
    copy->Text = Text;
    copy->Expression = Expression;
    copy->CalcCheckSum = CalcCheckSum;
    copy->ShowText = ShowText;
    copy->Rotation = Rotation;
    copy->Zoom = Zoom;
    copy->AutoSize = AutoSize;
    copy->WideBarRatio = WideBarRatio;
    copy->HAlign = HAlign;
    copy->Font = Font;
    copy->Frame = Frame;
    copy->FillColor = FillColor;
    return copy;
}

TPictureView::TPictureView()
    : TLayoutObject(TObjectKind::Picture, QStringLiteral("TfrxPictureView"))
{
}

bool TPictureView::ReadAttribute(const QString& name, const QString& value)
{
    if (TLayoutObject::ReadAttribute(name, value) || ReadGeometry(name, value) ||
        ReadFrameAttribute(Frame, name, value) || ReadFill(FillColor, name, value))
        return true;
    if (name == QLatin1String("FileLink"))
        FileLink = value;
    else if (name == QLatin1String("Expression"))
        Expression = value;
    else if (name == QLatin1String("Picture.PropData")) {
        // When decoding fails, the attribute is refused, so the caller keeps the original text as
        // an extra and writes it back unchanged.
        TPictureData data = DecodePicturePropData(value);
        if (!data.Valid)
            return false; // kept as it was
        PictureClass = data.ClassName;
        PictureData = data.Bytes;
    } else if (name == QLatin1String("Stretched"))
        SetBool(Stretched, value);
    else if (name == QLatin1String("KeepAspectRatio"))
        SetBool(KeepAspectRatio, value);
    else if (name == QLatin1String("Center"))
        SetBool(Center, value);
    else
        return false;
    return true;
}

// Only non-default flags and non-empty links are written here; the picture bytes follow later in
// WriteTrailingAttributes.
void TPictureView::WriteAttributes(TAttributes& out) const
{
    TLayoutObject::WriteAttributes(out);
    WriteGeometry(out);
    if (Center)
        PutBool(out, "Center", true);
    if (!Expression.isEmpty())
        Put(out, "Expression", Expression);
    if (!FileLink.isEmpty())
        Put(out, "FileLink", FileLink);
    WriteFill(FillColor, out);
    WriteFrameAttributes(Frame, out);
    if (!KeepAspectRatio)
        PutBool(out, "KeepAspectRatio", false);
    if (!Stretched)
        PutBool(out, "Stretched", false);
}

void TPictureView::WriteTrailingAttributes(TAttributes& out) const
{
    // Without picture bytes nothing is written. PictureClass is encoded into the same value
    // alongside the bytes.
    if (!PictureData.isEmpty())
        out.push_back({QStringLiteral("Picture.PropData"), EncodePicturePropData(PictureClass, PictureData)});
}

std::unique_ptr<TLayoutObject> TPictureView::CloneSelf() const
{
    auto copy = std::make_unique<TPictureView>();
    copy->FileLink = FileLink;
    copy->Expression = Expression;
    copy->PictureData = PictureData;
    copy->PictureClass = PictureClass;
    copy->Stretched = Stretched;
    copy->KeepAspectRatio = KeepAspectRatio;
    copy->Center = Center;
    copy->Frame = Frame;
    copy->FillColor = FillColor;
    // PictureFolder is copied although it is never written, so the copy keeps the folder the
    // program set.
    copy->PictureFolder = PictureFolder;
    return copy;
}

TShapeView::TShapeView()
    : TLayoutObject(TObjectKind::Shape, QStringLiteral("TfrxShapeView"))
{
}

bool TShapeView::ReadAttribute(const QString& name, const QString& value)
{
    if (TLayoutObject::ReadAttribute(name, value) || ReadGeometry(name, value) ||
        ReadFrameAttribute(Frame, name, value) || ReadFill(FillColor, name, value))
        return true;
    if (name == QLatin1String("Shape"))
        Shape = value;
    else if (name == QLatin1String("Curve"))
        SetInt(Curve, value);
    else if (name == QLatin1String("Rotation"))
        SetInt(Rotation, value);
    else
        return false;
    return true;
}

void TShapeView::WriteAttributes(TAttributes& out) const
{
    TLayoutObject::WriteAttributes(out);
    WriteGeometry(out);
    // Curve and Rotation are written only when non-zero and Shape only when not skRectangle,
    // matching the member initializers.
    if (Curve != 0)
        PutInt(out, "Curve", Curve);
    WriteFill(FillColor, out);
    WriteFrameAttributes(Frame, out);
    if (Rotation != 0)
        PutInt(out, "Rotation", Rotation);
    if (Shape != QLatin1String("skRectangle"))
        Put(out, "Shape", Shape);
}

std::unique_ptr<TLayoutObject> TShapeView::CloneSelf() const
{
    auto copy = std::make_unique<TShapeView>();
    copy->Shape = Shape;
    copy->Curve = Curve;
    copy->Rotation = Rotation;
    copy->Frame = Frame;
    copy->FillColor = FillColor;
    return copy;
}

TLineView::TLineView()
    : TLayoutObject(TObjectKind::Line, QStringLiteral("TfrxLineView"))
{
    // A line starts with frame bit 4, the top edge, set.
    Frame.Typ = 4;
}

bool TLineView::ReadAttribute(const QString& name, const QString& value)
{
    // Lines have no fill or font reader, so such attributes fall through to the caller and stay
    // extras.
    if (TLayoutObject::ReadAttribute(name, value) || ReadGeometry(name, value) ||
        ReadFrameAttribute(Frame, name, value))
        return true;
    if (name == QLatin1String("Diagonal")) {
        SetBool(Diagonal, value);
        return true;
    }
    return false;
}

void TLineView::WriteAttributes(TAttributes& out) const
{
    TLayoutObject::WriteAttributes(out);
    WriteGeometry(out);
    if (Diagonal)
        PutBool(out, "Diagonal", true);
    WriteFrameAttributes(Frame, out);
}

std::unique_ptr<TLayoutObject> TLineView::CloneSelf() const
{
    auto copy = std::make_unique<TLineView>();
    copy->Diagonal = Diagonal;
    copy->Frame = Frame;
    return copy;
}

TRawObject::TRawObject(QString className)
    : TLayoutObject(TObjectKind::Raw, std::move(className))
{
}

std::unique_ptr<TLayoutObject> TRawObject::CloneSelf() const
{
    // Only the element name is carried into the new object here.
    return std::make_unique<TRawObject>(ClassName());
}

// Walks up from the memo's parent. The first report page returns its font unconditionally; a band
// returns its font only when its own ParentFont is false; other ancestors, such as a data page,
// are passed over. For example, a memo in a band with ParentFont true on a page gets the page
// font.
TFontSpec EffectiveFont(const TMemoView& memo)
{
    if (!memo.ParentFont)
        return memo.Font;
    for (const TLayoutObject* parent = memo.Parent(); parent; parent = parent->Parent()) {
        if (parent->Kind() == TObjectKind::ReportPage)
            return static_cast<const TReportPage*>(parent)->Font;
        if (parent->Kind() == TObjectKind::DataBand || parent->Kind() == TObjectKind::Band) {
            const auto* band = static_cast<const TBand*>(parent);
            if (!band->ParentFont)
                return band->Font;
        }
    }
    // With no report page above the memo, the TFontSpec defaults apply: Arial at height -13.
    return TFontSpec();
}

} // namespace layout
