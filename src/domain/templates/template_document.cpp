/*
 * Reads and writes template documents as XML. Parsing first checks that the root holds a layout
 * element, then checks the sheet numbers and the stored parameter lengths, then reads the layout
 * and requires a page in it. Writing builds the root, adds the sheet, for extended templates also
 * the stored parameters and pictures, and puts the layout last. SheetOf copies a document's
 * geometry into the sheet the printed labels are placed on.
 */
#include "template_document.h"

#include "embedded_images.h"
#include "../files/xml_values.h"
#include "../params/complex_param.h"
#include "../params/param_list.h"
#include "layout/layout_xml.h"

#include <QFileInfo>

#include <sstream>

bool IsExtendedShablon(const QString& fileName)
{
    // QFileInfo::suffix is the text after the last dot, so "a.b.TVX" counts as extended and a name
    // with no dot matches neither kind.
    return QFileInfo(fileName).suffix().compare(QLatin1String("tvx"), Qt::CaseInsensitive) == 0;
}

bool IsOldShablon(const QString& fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("tsb"), Qt::CaseInsensitive) == 0;
}

bool ParseShablonDocument(const QByteArray& bytes, TParsedShablon& parsed, QString* error)
{
    if (!ParseXml(parsed.Document, bytes, error))
        return false;
    // The root's own name is never checked. Every later lookup is made under it, so any root that
    // lacks TfrxReport fails the next step.
    parsed.Root = parsed.Document.document_element();
    const pugi::xml_node report = parsed.Root.child("TfrxReport");
    if (!report) {
        if (error)
            *error = QStringLiteral("the document holds no label layout (element \"TfrxReport\")");
        return false;
    }
    // Numbers are checked on reading: a document beyond the limits is
    // refused as a whole.
    if (!CheckTavkaParamNumbers(parsed.Root.child("TavkaParam"), error) ||
        !CheckComplexParamLengths(parsed.Root.child("DataParams"), error))
        return false;
    // ReadLayout returns null with its reason. A layout that reads but has no report page is
    // refused as well, so a successful parse always leaves a layout with a first report page.
    layout::TLayoutParseError layoutError;
    parsed.Layout = layout::ReadLayout(report, &layoutError);
    if (!parsed.Layout) {
        if (error)
            *error = layoutError.Reason;
        return false;
    }
    if (!parsed.Layout->FirstReportPage()) {
        if (error)
            *error = QStringLiteral("the label layout has no page");
        return false;
    }
    return true;
}

QByteArray ShablonDocumentBytes(const layout::TLayoutReport& layout, const TParamTavka& geometry, bool extended,
                                const TParamList& params, const QString& programFolder)
{
    pugi::xml_document document;
    // Children go in this order: TavkaParam first, then DataParams and EmbededImage when extended,
    // and TfrxReport last.
    pugi::xml_node root = NewXmlDocument(document, "TavkaDocumnet");
    WriteTavkaParam(geometry, root);
    if (extended) {
        pugi::xml_node data = root.append_child("DataParams");
        WriteXmlText(data, "ConstantParams", params.GetConstantParamAsText());
        pugi::xml_node complex = data.append_child("ComplexParams");
        params.SaveComplexParamToXML(complex);
        pugi::xml_node calc = data.append_child("CalcParams");
        params.SaveCalcParamToXML(calc);
        SaveEmbededImage(params, programFolder, root);
    }
    layout::WriteLayout(layout, root);
    std::ostringstream stream;
    // format_raw writes no indentation or line breaks, and the whole document is encoded as UTF-8.
    document.save(stream, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string text = stream.str();
    // The saved text is copied into a QByteArray before the layout code escapes '>' inside
    // attribute values.
    return layout::EscapeGreaterThanInAttributes(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

layout::TSheet SheetOf(const TParamTavka& param)
{
    layout::TSheet sheet;
    // Only Orient 1 gives landscape. Every other code, out-of-range ones included, gives portrait.
    sheet.Landscape = param.Page.Orient == 1;
    sheet.PaperSize = param.Page.Size;
    sheet.Width = param.Page.Width;
    sheet.Height = param.Page.Height;
    // Whole millimetres from the template, summed as doubles: no margin can
    // overflow a sum.
    sheet.MarginLeft = param.Page.Margin.Left;
    sheet.MarginTop = param.Page.Margin.Top;
    sheet.MarginRight = param.Page.Margin.Right;
    sheet.MarginBottom = param.Page.Margin.Bottom;
    sheet.Dx = param.dx;
    sheet.Dy = param.dy;
    return sheet;
}
