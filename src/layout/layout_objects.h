#pragma once

#include "layout_values.h"

#include <QByteArray>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The label layout: a report of pages holding bands and objects, as the
// common Delphi report engine stores it. Coordinates are report units (96
// per inch, 3.77953 per millimetre), relative to the parent. Attributes the
// engine does not interpret are kept in order and written back unchanged;
// elements it does not know are kept as raw objects.
namespace layout {

struct TAttribute
{
    QString Name;
    QString Value;
};
using TAttributes = std::vector<TAttribute>;

enum class TObjectKind {
    DataPage,
    ReportPage,
    DataBand, // master data: the label band of print layouts
    Band,     // any other band
    Memo,
    Barcode,
    Barcode2D,
    Picture,
    Shape,
    Line,
    PartSketch, // the part drawn to scale with its banded edges
    Raw,        // an element this engine does not interpret
};

struct TFrame
{
    int Typ = 0; // bits: 1 left, 2 right, 4 top, 8 bottom
    double Width = 1;
    TColor Color = clBlack;
    QString Style = QStringLiteral("fsSolid");
};

struct TFontSpec
{
    QString Name = QStringLiteral("Arial");
    int Height = -13; // pixels at 96 dpi; negative: character height
    int Style = 0;    // 1 bold, 2 italic, 4 underline, 8 strike-out
    TColor Color = clBlack;
    int Charset = 1;

    bool operator==(const TFontSpec&) const = default;
};

class TLayoutObject
{
public:
    explicit TLayoutObject(TObjectKind kind, QString className);
    virtual ~TLayoutObject() = default;
    TLayoutObject(const TLayoutObject&) = delete;
    TLayoutObject& operator=(const TLayoutObject&) = delete;

    TObjectKind Kind() const { return FKind; }
    // The element name, e.g. "TfrxMemoView".
    const QString& ClassName() const { return FClassName; }

    QString Name;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    // Hidden objects show nowhere but in the designer; objects that are not
    // printable show in the designer and the preview, never on paper.
    bool Visible = true;
    bool Printable = true;
    TAttributes Extra;

    TLayoutObject* Parent() const { return FParent; }
    const std::vector<std::unique_ptr<TLayoutObject>>& Children() const { return FChildren; }
    TLayoutObject* AddChild(std::unique_ptr<TLayoutObject> child);
    std::unique_ptr<TLayoutObject> TakeChild(TLayoutObject* child);
    // The object and every object below it, depth first in element order.
    void ForEach(const std::function<void(TLayoutObject&)>& f);
    void ForEach(const std::function<void(const TLayoutObject&)>& f) const;

    QPointF AbsolutePosition() const;
    bool IsView() const; // memo, barcodes, picture, shape, line, part sketch
    std::unique_ptr<TLayoutObject> Clone() const;

    // Serialization: an attribute this kind understands (false: keep it
    // as an extra attribute) and the attributes it writes, in order.
    virtual bool ReadAttribute(const QString& name, const QString& value);
    virtual void WriteAttributes(TAttributes& out) const;
    // Attributes written after the extra ones (memo text, picture data).
    virtual void WriteTrailingAttributes(TAttributes& out) const;

protected:
    virtual std::unique_ptr<TLayoutObject> CloneSelf() const = 0;
    bool ReadGeometry(const QString& name, const QString& value);
    void WriteGeometry(TAttributes& out) const;
    void CopyBaseTo(TLayoutObject& other) const;

private:
    TObjectKind FKind;
    QString FClassName;
    TLayoutObject* FParent = nullptr;
    std::vector<std::unique_ptr<TLayoutObject>> FChildren;
};

// Reads and writes the shared sub-objects (Frame.*, Font.*, Fill colour).
bool ReadFrameAttribute(TFrame& frame, const QString& name, const QString& value);
void WriteFrameAttributes(const TFrame& frame, TAttributes& out);
bool ReadFontAttribute(TFontSpec& font, const QString& name, const QString& value);
void WriteFontAttributes(const TFontSpec& font, TAttributes& out);

class TDataPage : public TLayoutObject
{
public:
    TDataPage();
    bool ReadAttribute(const QString& name, const QString& value) override;
    void WriteAttributes(TAttributes& out) const override;

protected:
    std::unique_ptr<TLayoutObject> CloneSelf() const override;
};

class TReportPage : public TLayoutObject
{
public:
    TReportPage();

    bool Landscape = false;
    double PaperWidth = 210;  // mm
    double PaperHeight = 297; // mm
    int PaperSize = 9;        // Windows DMPAPER code, 256 custom
    double LeftMargin = 10, RightMargin = 10, TopMargin = 10, BottomMargin = 10; // mm
    int Columns = 0;
    double ColumnWidth = 0; // mm
    TFrame Frame;
    TColor Color = clNone;
    bool PrintOnPreviousPage = false;
    // The font objects with ParentFont inherit (Arial 10 unless the page
    // says otherwise).
    TFontSpec Font;

    // The page's size in report units, as the engine keeps it: the paper
    // size rounded to whole units.
    void UpdateDimensions();

    bool ReadAttribute(const QString& name, const QString& value) override;
    void WriteAttributes(TAttributes& out) const override;

protected:
    std::unique_ptr<TLayoutObject> CloneSelf() const override;
};

// A band; the master data band carries the label columns.
class TBand : public TLayoutObject
{
public:
    explicit TBand(QString className);

    int Columns = 0;
    double ColumnWidth = 0; // report units
    double ColumnGap = 0;   // report units
    QString DataSetName;
    int RowCount = 0;
    TFontSpec Font;
    bool ParentFont = true;

    bool ReadAttribute(const QString& name, const QString& value) override;
    void WriteAttributes(TAttributes& out) const override;

protected:
    std::unique_ptr<TLayoutObject> CloneSelf() const override;
};

class TMemoView : public TLayoutObject
{
public:
    TMemoView();

    QString Text; // with [Variable] expressions
    TFontSpec Font;
    bool ParentFont = true;
    QString HAlign = QStringLiteral("haLeft");
    QString VAlign = QStringLiteral("vaTop");
    bool WordWrap = true;
    bool AllowExpressions = true;
    bool Clipped = true;
    int Rotation = 0;
    double GapX = 2;
    double GapY = 1;
    double LineSpacing = 2;
    TFrame Frame;
    TColor FillColor = clNone;

    bool ReadAttribute(const QString& name, const QString& value) override;
    void WriteAttributes(TAttributes& out) const override;
    void WriteTrailingAttributes(TAttributes& out) const override;

protected:
    std::unique_ptr<TLayoutObject> CloneSelf() const override;
};

// Linear barcodes (BarType names of the engine) and 2D barcodes (QR Code,
// Data Matrix, PDF417 ...).
class TBarcodeView : public TLayoutObject
{
public:
    explicit TBarcodeView(bool twoDimensional = false);

    bool TwoDimensional() const { return Kind() == TObjectKind::Barcode2D; }
    QString BarType;
    QString Text;       // the static code
    QString Expression; // names the value to encode
    bool CalcCheckSum = false;
    bool ShowText = true;
    int Rotation = 0;
    // AutoSize: a module is Zoom report units wide (narrowed when the code
    // would not fit its box); otherwise the code fills the box's width.
    bool AutoSize = true;
    double Zoom = 1;
    double WideBarRatio = 2;
    QString HAlign = QStringLiteral("haLeft");
    TFontSpec Font;
    TFrame Frame;
    TColor FillColor = clNone;

    bool ReadAttribute(const QString& name, const QString& value) override;
    void WriteAttributes(TAttributes& out) const override;

protected:
    std::unique_ptr<TLayoutObject> CloneSelf() const override;
};

class TPictureView : public TLayoutObject
{
public:
    TPictureView();

    QString FileLink;
    QString Expression;
    QByteArray PictureData;  // the image file's bytes (BMP, PNG, JPEG, WMF)
    QString PictureClass;    // its graphic class ("TBitmap", "TPngImage" ...)
    bool Stretched = true;
    bool KeepAspectRatio = true;
    bool Center = false;
    TFrame Frame;
    TColor FillColor = clNone;
    // Where a picture named without a usable folder is looked for; set by
    // the program, not stored.
    QString PictureFolder;

    bool ReadAttribute(const QString& name, const QString& value) override;
    void WriteAttributes(TAttributes& out) const override;
    void WriteTrailingAttributes(TAttributes& out) const override;

protected:
    std::unique_ptr<TLayoutObject> CloneSelf() const override;
};

class TShapeView : public TLayoutObject
{
public:
    TShapeView();

    QString Shape = QStringLiteral("skRectangle");
    int Curve = 0;
    int Rotation = 0;
    TFrame Frame;
    TColor FillColor = clNone;

    bool ReadAttribute(const QString& name, const QString& value) override;
    void WriteAttributes(TAttributes& out) const override;

protected:
    std::unique_ptr<TLayoutObject> CloneSelf() const override;
};

class TLineView : public TLayoutObject
{
public:
    TLineView();

    bool Diagonal = false;
    TFrame Frame;

    bool ReadAttribute(const QString& name, const QString& value) override;
    void WriteAttributes(TAttributes& out) const override;

protected:
    std::unique_ptr<TLayoutObject> CloneSelf() const override;
};

// An element kept as it was read.
class TRawObject : public TLayoutObject
{
public:
    explicit TRawObject(QString className);

protected:
    std::unique_ptr<TLayoutObject> CloneSelf() const override;
};

// The font a memo draws with: its own, or with ParentFont the nearest
// band's or page's font (Arial 10 when none has one).
TFontSpec EffectiveFont(const TMemoView& memo);

// The object for an element name (a raw object for names not known here).
std::unique_ptr<TLayoutObject> CreateLayoutObject(const QString& className);

// A whole layout: the root element's attributes and its children (data
// page, report pages, and whatever else the file holds).
class TLayoutReport
{
public:
    TAttributes Attributes;
    std::vector<std::unique_ptr<TLayoutObject>> Children;

    std::vector<TReportPage*> ReportPages() const;
    TReportPage* FirstReportPage() const;
    TLayoutObject* FindObject(const QString& name) const;
    std::unique_ptr<TLayoutReport> Clone() const;
    // A name not yet used in the report (compared without regard to case).
    QString UniqueName(const QString& base) const;
};

} // namespace layout
