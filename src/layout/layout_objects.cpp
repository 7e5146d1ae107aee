// The label's object tree: the shared frame and font attributes, the base object, pages and bands,
// the factory that makes an object of its class name, and the report that holds them.
#include "layout_objects.h"

#include "attribute_io.h"
#include "part_sketch.h"

#include <QHash>

namespace layout {

// ---- shared sub-objects ------------------------------------------------------

bool ReadFrameAttribute(TFrame& frame, const QString& name, const QString& value)
{
    // Returns true only for the four frame attribute names, after storing the value. A false
    // result lets callers chain readers with || and try the next one.
    if (name == QLatin1String("Frame.Typ"))
        SetInt(frame.Typ, value);
    else if (name == QLatin1String("Frame.Width"))
        SetFloat(frame.Width, name, value);
    else if (name == QLatin1String("Frame.Color"))
        SetInt(frame.Color, value);
    else if (name == QLatin1String("Frame.Style"))
        frame.Style = value;
    else
        return false;
    return true;
}

void WriteFrameAttributes(const TFrame& frame, TAttributes& out)
{
    // Color, style and width are left out at their defaults (black, solid, 1), while the type is
    // always written. The names come out in alphabetical order.
    if (frame.Color != clBlack)
        PutInt(out, "Frame.Color", frame.Color);
    if (frame.Style != QLatin1String("fsSolid"))
        Put(out, "Frame.Style", frame.Style);
    PutInt(out, "Frame.Typ", frame.Typ);
    if (frame.Width != 1)
        PutFloat(out, "Frame.Width", frame.Width);
}

bool ReadFontAttribute(TFontSpec& font, const QString& name, const QString& value)
{
    if (name == QLatin1String("Font.Name"))
        font.Name = value;
    else if (name == QLatin1String("Font.Height"))
        SetSize(font.Height, name, value);
    else if (name == QLatin1String("Font.Style"))
        SetInt(font.Style, value);
    else if (name == QLatin1String("Font.Color"))
        SetInt(font.Color, value);
    else if (name == QLatin1String("Font.Charset"))
        SetInt(font.Charset, value);
    else
        return false;
    return true;
}

void WriteFontAttributes(const TFontSpec& font, TAttributes& out)
{
    // All five font attributes are written whatever their values, in alphabetical order of name.
    // Callers decide whether the font is written at all.
    PutInt(out, "Font.Charset", font.Charset);
    PutInt(out, "Font.Color", font.Color);
    PutInt(out, "Font.Height", font.Height);
    Put(out, "Font.Name", font.Name);
    PutInt(out, "Font.Style", font.Style);
}

// ---- TLayoutObject -------------------------------------------------------------

TLayoutObject::TLayoutObject(TObjectKind kind, QString className)
    : FKind(kind)
    , FClassName(std::move(className))
{
}

TLayoutObject* TLayoutObject::AddChild(std::unique_ptr<TLayoutObject> child)
{
    // The parent link is set before the child moves into the list. The returned pointer stays
    // valid while this object owns the child, and the child must not be null.
    child->FParent = this;
    FChildren.push_back(std::move(child));
    return FChildren.back().get();
}

std::unique_ptr<TLayoutObject> TLayoutObject::TakeChild(TLayoutObject* child)
{
    // Only direct children are searched; any other pointer gives nullptr and leaves the list
    // unchanged. The taken child loses its parent link, so its AbsolutePosition no longer adds
    // this object's offset.
    for (auto it = FChildren.begin(); it != FChildren.end(); ++it) {
        if (it->get() == child) {
            std::unique_ptr<TLayoutObject> taken = std::move(*it);
            FChildren.erase(it);
            taken->FParent = nullptr;
            return taken;
        }
    }
    return nullptr;
}

void TLayoutObject::ForEach(const std::function<void(TLayoutObject&)>& f)
{
    // Visits depth first, each object before its children, children in list order.
    f(*this);
    for (const auto& child : FChildren)
        child->ForEach(f);
}

void TLayoutObject::ForEach(const std::function<void(const TLayoutObject&)>& f) const
{
    f(*this);
    // The cast selects the const overload for each child, keeping the whole walk read-only.
    for (const auto& child : FChildren)
        static_cast<const TLayoutObject&>(*child).ForEach(f);
}

QPointF TLayoutObject::AbsolutePosition() const
{
    // Every ancestor's Left and Top is added, except a report page's. A memo at Left 10 in a band
    // at Left 20 on a page comes out at 30.
    QPointF position(Left, Top);
    for (const TLayoutObject* p = FParent; p; p = p->FParent) {
        if (p->Kind() != TObjectKind::ReportPage)
            position += QPointF(p->Left, p->Top);
    }
    return position;
}

bool TLayoutObject::IsView() const
{
    // These seven kinds count as views; pages, bands and every other kind do not.
    switch (FKind) {
    case TObjectKind::Memo:
    case TObjectKind::Barcode:
    case TObjectKind::Barcode2D:
    case TObjectKind::Picture:
    case TObjectKind::Shape:
    case TObjectKind::Line:
    case TObjectKind::PartSketch:
        return true;
    default:
        return false;
    }
}

std::unique_ptr<TLayoutObject> TLayoutObject::Clone() const
{
    // The subclass builds a new object of its own type with its own fields copied, and the base
    // fields are copied over it. Each child is then cloned and added, so every copied child's
    // parent is the copy, not the source.
    std::unique_ptr<TLayoutObject> copy = CloneSelf();
    CopyBaseTo(*copy);
    for (const auto& child : FChildren)
        copy->AddChild(child->Clone());
    return copy;
}

void TLayoutObject::CopyBaseTo(TLayoutObject& other) const
{
    // Kind, class name, parent and children are not copied here. Kind and class come from the
    // object CloneSelf constructs, and children from Clone.
    other.Name = Name;
    other.Left = Left;
    other.Top = Top;
    other.Width = Width;
    other.Height = Height;
    other.Visible = Visible;
    other.Printable = Printable;
    other.Extra = Extra;
}

bool TLayoutObject::ReadAttribute(const QString& name, const QString& value)
{
    // Only the three base names are taken; false lets a subclass try its own readers.
    if (name == QLatin1String("Name"))
        Name = value;
    else if (name == QLatin1String("Visible"))
        SetBool(Visible, value);
    else if (name == QLatin1String("Printable"))
        SetBool(Printable, value);
    else
        return false;
    return true;
}

void TLayoutObject::WriteAttributes(TAttributes& out) const
{
    if (!Name.isEmpty())
        out.push_back({QStringLiteral("Name"), Name});
    // Written only when they differ from their defaults.
    if (!Printable)
        PutBool(out, "Printable", false);
    if (!Visible)
        PutBool(out, "Visible", false);
}

// The base has no trailing attributes to write.
void TLayoutObject::WriteTrailingAttributes(TAttributes&) const
{
}

// Geometry is not read by the base ReadAttribute. Data pages and bands chain it in, while report
// pages derive Width and Height from their paper size.
bool TLayoutObject::ReadGeometry(const QString& name, const QString& value)
{
    if (name == QLatin1String("Left"))
        SetFloat(Left, name, value);
    else if (name == QLatin1String("Top"))
        SetFloat(Top, name, value);
    else if (name == QLatin1String("Width"))
        SetFloat(Width, name, value);
    else if (name == QLatin1String("Height"))
        SetFloat(Height, name, value);
    else
        return false;
    return true;
}

void TLayoutObject::WriteGeometry(TAttributes& out) const
{
    PutFloat(out, "Left", Left);
    PutFloat(out, "Top", Top);
    PutFloat(out, "Width", Width);
    PutFloat(out, "Height", Height);
}

// ---- pages and bands -------------------------------------------------------------

TDataPage::TDataPage()
    : TLayoutObject(TObjectKind::DataPage, QStringLiteral("TfrxDataPage"))
{
    // A data page is 1000 by 1000 until its geometry is read.
    Width = Height = 1000;
}

bool TDataPage::ReadAttribute(const QString& name, const QString& value)
{
    return TLayoutObject::ReadAttribute(name, value) || ReadGeometry(name, value);
}

void TDataPage::WriteAttributes(TAttributes& out) const
{
    TLayoutObject::WriteAttributes(out);
    // Geometry is written here in alphabetical order of name, not in WriteGeometry's order.
    PutFloat(out, "Height", Height);
    PutFloat(out, "Left", Left);
    PutFloat(out, "Top", Top);
    PutFloat(out, "Width", Width);
}

std::unique_ptr<TLayoutObject> TDataPage::CloneSelf() const
{
    // A bare data page is enough, since CopyBaseTo brings the name and geometry.
    return std::make_unique<TDataPage>();
}

TReportPage::TReportPage()
    : TLayoutObject(TObjectKind::ReportPage, QStringLiteral("TfrxReportPage"))
{
    // Width and Height start from the default paper size.
    UpdateDimensions();
}

void TReportPage::UpdateDimensions()
{
    // The paper size in millimetres times kUnitsPerMm, rounded. Landscape does not swap width and
    // height here.
    Width = std::round(PaperWidth * kUnitsPerMm);
    Height = std::round(PaperHeight * kUnitsPerMm);
}

bool TReportPage::ReadAttribute(const QString& name, const QString& value)
{
    // The base, frame, fill and font readers are tried first. They do not touch the paper, so the
    // dimensions are not rebuilt for them.
    if (TLayoutObject::ReadAttribute(name, value) || ReadFrameAttribute(Frame, name, value) ||
        ReadFill(Color, name, value) || ReadFontAttribute(Font, name, value))
        return true;
    // Only "poLandscape" or "1" means landscape; any other value resets the page to portrait.
    if (name == QLatin1String("Orientation"))
        Landscape = value == QLatin1String("poLandscape") || value == QLatin1String("1");
    else if (name == QLatin1String("PaperWidth"))
        SetFloat(PaperWidth, name, value, kMaxDocumentMm);
    else if (name == QLatin1String("PaperHeight"))
        SetFloat(PaperHeight, name, value, kMaxDocumentMm);
    else if (name == QLatin1String("PaperSize"))
        SetInt(PaperSize, value);
    else if (name == QLatin1String("LeftMargin"))
        SetFloat(LeftMargin, name, value, kMaxDocumentMm);
    else if (name == QLatin1String("RightMargin"))
        SetFloat(RightMargin, name, value, kMaxDocumentMm);
    else if (name == QLatin1String("TopMargin"))
        SetFloat(TopMargin, name, value, kMaxDocumentMm);
    else if (name == QLatin1String("BottomMargin"))
        SetFloat(BottomMargin, name, value, kMaxDocumentMm);
    else if (name == QLatin1String("Columns"))
        SetInt(Columns, value);
    else if (name == QLatin1String("ColumnWidth"))
        SetFloat(ColumnWidth, name, value, kMaxDocumentMm);
    else if (name == QLatin1String("PrintOnPreviousPage"))
        SetBool(PrintOnPreviousPage, value);
    else
        return false;
    // Each page attribute rebuilds Width and Height, so they match the paper whatever order
    // PaperWidth and PaperHeight arrive in.
    UpdateDimensions();
    return true;
}

// Width and Height are not written, since reading rebuilds them from the paper. Orientation,
// columns, color, font and the previous-page flag are written only away from their defaults.
void TReportPage::WriteAttributes(TAttributes& out) const
{
    TLayoutObject::WriteAttributes(out);
    if (Landscape)
        Put(out, "Orientation", QStringLiteral("poLandscape"));
    PutFloat(out, "PaperWidth", PaperWidth);
    PutFloat(out, "PaperHeight", PaperHeight);
    PutInt(out, "PaperSize", PaperSize);
    PutFloat(out, "LeftMargin", LeftMargin);
    PutFloat(out, "RightMargin", RightMargin);
    PutFloat(out, "TopMargin", TopMargin);
    PutFloat(out, "BottomMargin", BottomMargin);
    if (Columns != 0)
        PutInt(out, "Columns", Columns);
    PutFloat(out, "ColumnWidth", ColumnWidth);
    if (Color != clNone)
        PutInt(out, "Color", Color);
    WriteFrameAttributes(Frame, out);
    if (!(Font == TFontSpec()))
        WriteFontAttributes(Font, out);
    if (PrintOnPreviousPage)
        PutBool(out, "PrintOnPreviousPage", true);
}

std::unique_ptr<TLayoutObject> TReportPage::CloneSelf() const
{
    // The new page's Width and Height come from the default paper until CopyBaseTo copies the
    // source's.
    auto copy = std::make_unique<TReportPage>();
    copy->Landscape = Landscape;
    copy->PaperWidth = PaperWidth;
    copy->PaperHeight = PaperHeight;
    copy->PaperSize = PaperSize;
    copy->LeftMargin = LeftMargin;
    copy->RightMargin = RightMargin;
    copy->TopMargin = TopMargin;
    copy->BottomMargin = BottomMargin;
    copy->Columns = Columns;
    copy->ColumnWidth = ColumnWidth;
    copy->Frame = Frame;
    copy->Color = Color;
    copy->PrintOnPreviousPage = PrintOnPreviousPage;
    copy->Font = Font;
    return copy;
}

namespace {

TObjectKind BandKind(const QString& className)
{
    // Only the master data class becomes a data band; every other band class gets the plain band
    // kind.
    return className == QLatin1String("TfrxMasterData") ? TObjectKind::DataBand : TObjectKind::Band;
}

} // namespace

TBand::TBand(QString className)
    : TLayoutObject(BandKind(className), className)
{
}

bool TBand::ReadAttribute(const QString& name, const QString& value)
{
    // Font attributes are read into Font even while ParentFont is true.
    if (TLayoutObject::ReadAttribute(name, value) || ReadGeometry(name, value) ||
        ReadFontAttribute(Font, name, value))
        return true;
    if (name == QLatin1String("ParentFont")) {
        SetBool(ParentFont, value);
        return true;
    }
    // Columns, column sizes, data set and row count are data-band attributes; any other band
    // refuses them.
    if (Kind() != TObjectKind::DataBand)
        return false;
    if (name == QLatin1String("Columns"))
        SetInt(Columns, value);
    else if (name == QLatin1String("ColumnWidth"))
        SetFloat(ColumnWidth, name, value);
    else if (name == QLatin1String("ColumnGap"))
        SetFloat(ColumnGap, name, value);
    else if (name == QLatin1String("DataSetName"))
        DataSetName = value;
    else if (name == QLatin1String("RowCount"))
        SetInt(RowCount, value);
    else
        return false;
    return true;
}

void TBand::WriteAttributes(TAttributes& out) const
{
    TLayoutObject::WriteAttributes(out);
    PutFloat(out, "Height", Height);
    PutFloat(out, "Left", Left);
    PutFloat(out, "Top", Top);
    PutFloat(out, "Width", Width);
    // A band's own font is written only when ParentFont is false, and the two are written
    // together.
    if (!ParentFont) {
        WriteFontAttributes(Font, out);
        PutBool(out, "ParentFont", false);
    }
    if (Kind() != TObjectKind::DataBand)
        return;
    // A data band always writes column width, gap and row count, but writes columns and data set
    // only when set.
    if (Columns != 0)
        PutInt(out, "Columns", Columns);
    PutFloat(out, "ColumnWidth", ColumnWidth);
    PutFloat(out, "ColumnGap", ColumnGap);
    if (!DataSetName.isEmpty())
        Put(out, "DataSetName", DataSetName);
    PutInt(out, "RowCount", RowCount);
}

std::unique_ptr<TLayoutObject> TBand::CloneSelf() const
{
    // Passing the class name keeps the kind, because the constructor derives it from the name.
    auto copy = std::make_unique<TBand>(ClassName());
    copy->Columns = Columns;
    copy->ColumnWidth = ColumnWidth;
    copy->ColumnGap = ColumnGap;
    copy->DataSetName = DataSetName;
    copy->RowCount = RowCount;
    copy->Font = Font;
    copy->ParentFont = ParentFont;
    return copy;
}

// ---- factory and report ---------------------------------------------------------

std::unique_ptr<TLayoutObject> CreateLayoutObject(const QString& className)
{
    using TFactory = std::unique_ptr<TLayoutObject> (*)(const QString&);
    // Both tables are built once, on the first call. The two barcode class names share one type
    // and differ only by its flag.
    static const QHash<QString, TFactory> factories = {
        {QStringLiteral("TfrxDataPage"), [](const QString&) -> std::unique_ptr<TLayoutObject> { return std::make_unique<TDataPage>(); }},
        {QStringLiteral("TfrxReportPage"), [](const QString&) -> std::unique_ptr<TLayoutObject> { return std::make_unique<TReportPage>(); }},
        {QStringLiteral("TfrxMemoView"), [](const QString&) -> std::unique_ptr<TLayoutObject> { return std::make_unique<TMemoView>(); }},
        {QStringLiteral("TfrxBarCodeView"), [](const QString&) -> std::unique_ptr<TLayoutObject> { return std::make_unique<TBarcodeView>(false); }},
        {QStringLiteral("TfrxBarcode2DView"), [](const QString&) -> std::unique_ptr<TLayoutObject> { return std::make_unique<TBarcodeView>(true); }},
        {QStringLiteral("TfrxPictureView"), [](const QString&) -> std::unique_ptr<TLayoutObject> { return std::make_unique<TPictureView>(); }},
        {QStringLiteral("TfrxShapeView"), [](const QString&) -> std::unique_ptr<TLayoutObject> { return std::make_unique<TShapeView>(); }},
        {QStringLiteral("TfrxLineView"), [](const QString&) -> std::unique_ptr<TLayoutObject> { return std::make_unique<TLineView>(); }},
        {QStringLiteral("TfrxPartSketchView"), [](const QString&) -> std::unique_ptr<TLayoutObject> { return std::make_unique<TPartSketchView>(); }},
    };
    static const QStringList bands = {
        QStringLiteral("TfrxMasterData"), QStringLiteral("TfrxReportTitle"), QStringLiteral("TfrxPageHeader"),
        QStringLiteral("TfrxHeader"), QStringLiteral("TfrxDetailData"), QStringLiteral("TfrxSubdetailData"),
        QStringLiteral("TfrxFooter"), QStringLiteral("TfrxGroupHeader"), QStringLiteral("TfrxGroupFooter"),
        QStringLiteral("TfrxPageFooter"), QStringLiteral("TfrxReportSummary"), QStringLiteral("TfrxChild"),
        QStringLiteral("TfrxOverlay"), QStringLiteral("TfrxColumnHeader"), QStringLiteral("TfrxColumnFooter"),
    };
    // An unknown name gives a null factory. A listed band class then gives a band, and any other
    // name a raw object that keeps its class name, so no class name is refused.
    if (const auto factory = factories.value(className))
        return factory(className);
    if (bands.contains(className))
        return std::make_unique<TBand>(className);
    return std::make_unique<TRawObject>(className);
}

std::vector<TReportPage*> TLayoutReport::ReportPages() const
{
    std::vector<TReportPage*> pages;
    // Only direct children of kind ReportPage are returned, in order. The cast relies on that kind
    // being set by TReportPage's constructor.
    for (const auto& child : Children) {
        if (child->Kind() == TObjectKind::ReportPage)
            pages.push_back(static_cast<TReportPage*>(child.get()));
    }
    return pages;
}

TReportPage* TLayoutReport::FirstReportPage() const
{
    const auto pages = ReportPages();
    // Null when the report has no report page.
    return pages.empty() ? nullptr : pages.front();
}

TLayoutObject* TLayoutReport::FindObject(const QString& name) const
{
    TLayoutObject* found = nullptr;
    // Names are compared ignoring case, and the first match in depth-first order over the children
    // wins. The walk still visits the rest of every tree after a match.
    for (const auto& child : Children) {
        child->ForEach([&](TLayoutObject& object) {
            if (!found && object.Name.compare(name, Qt::CaseInsensitive) == 0)
                found = &object;
        });
    }
    return found;
}

std::unique_ptr<TLayoutReport> TLayoutReport::Clone() const
{
    // A deep copy: the attributes and every child tree are cloned.
    auto copy = std::make_unique<TLayoutReport>();
    copy->Attributes = Attributes;
    for (const auto& child : Children)
        copy->Children.push_back(child->Clone());
    return copy;
}

QString TLayoutReport::UniqueName(const QString& base) const
{
    // Counts up from 1 until a name is free: "Memo" with Memo1 and Memo2 taken gives Memo3. Each
    // try walks the whole tree, comparing names ignoring case.
    for (int i = 1;; ++i) {
        const QString name = base + QString::number(i);
        if (!FindObject(name))
            return name;
    }
}

} // namespace layout
