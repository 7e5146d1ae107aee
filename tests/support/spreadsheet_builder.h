/*
 * Builds small .xlsx and .ods workbooks for tests by writing each XML part as text and packing the
 * parts with CraftZip. WriteXlsx numbers sheets from 1 and uses that one number in the worksheet
 * part name, the sheetId and the relationship id, so the content types, workbook and workbook
 * relationships agree. The caller supplies only the cell XML, merges, shared strings and styles.
 * WriteOds puts the caller's styles and tables into one content.xml next to a mimetype entry and a
 * manifest. Caller XML is not checked and goes into the archive as given.
 */
#pragma once

#include "zip_builder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Small workbooks made by the tests themselves: the parts a spreadsheet
// program writes, with the sheets' cells as given.

struct TXlsxSheet
{
    // Raw UTF-8 bytes; WriteXlsx escapes them when writing the sheet element.
    QByteArray Name;
    QByteArray SheetData;  // the <sheetData> element's content
    // Appended right after </sheetData> in the worksheet; empty adds nothing.
    QByteArray MergeCells; // <mergeCells> ... </mergeCells>, when any
};

inline QByteArray XmlEscaped(const QString& text)
{
    // toHtmlEscaped replaces &, <, > and double quotes, so the text can sit in element content or
    // in a double-quoted attribute.
    return text.toHtmlEscaped().toUtf8();
}

// An .xlsx: shared strings, the number formats (<numFmt> elements) and
// the cell formats (<xf> elements) as given. The workbook's relationships
// name their parts relative to its folder, or from the base given
// ("/xl/", "../xl/").
inline void WriteXlsx(const QString& path, const std::vector<TXlsxSheet>& sheets, const QStringList& sharedStrings = {},
                      const QByteArray& numFmts = {}, const QByteArray& cellXfs = "<xf numFmtId=\"0\"/>",
                      const QByteArray& targetBase = {})
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // Left open: the loop appends one Override per worksheet and </Types> is added after it.
    QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                       "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                       "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheets>";
    // targetBase is put before every Target: empty leaves "styles.xml" relative to the workbook's
    // folder, while "/xl/" gives "/xl/styles.xml" and "../xl/" gives "../xl/styles.xml".
    QByteArray workbookRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rIdStyles\" Type=\"" + rel + "/styles\" Target=\"" + targetBase + "styles.xml\"/>"
                              "<Relationship Id=\"rIdStrings\" Type=\"" + rel + "/sharedStrings\" Target=\"" + targetBase + "sharedStrings.xml\"/>";
    std::vector<TCraftedEntry> entries;
    for (size_t i = 0; i < sheets.size(); ++i) {
        // Sheets number from 1: the third sheet (i = 2) becomes sheet3.xml with sheetId 3 and
        // relationship rId3; the fixed ids rIdStyles and rIdStrings never match this pattern.
        const QByteArray n = QByteArray::number(static_cast<int>(i) + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        workbook += "<sheet name=\"" + XmlEscaped(QString::fromUtf8(sheets[i].Name)) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        workbookRels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"" + targetBase + "worksheets/sheet" + n + ".xml\"/>";
        // Worksheet entries are collected in sheet order here; the fixed parts are inserted ahead
        // of them after the loop.
        entries.push_back({"xl/worksheets/sheet" + n + ".xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + main +
                                                                   "\"><sheetData>" + sheets[i].SheetData + "</sheetData>" +
                                                                   sheets[i].MergeCells + "</worksheet>"});
    }
    types += "</Types>";
    workbook += "</sheets></workbook>";
    workbookRels += "</Relationships>";
    // count and uniqueCount both equal the list length; repeated strings are written as separate
    // entries and are not merged.
    QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + main + "\" count=\"" +
                         QByteArray::number(sharedStrings.size()) + "\" uniqueCount=\"" + QByteArray::number(sharedStrings.size()) + "\">";
    // xml:space="preserve" keeps leading and trailing spaces of each string.
    for (const QString& text : sharedStrings)
        strings += "<si><t xml:space=\"preserve\">" + XmlEscaped(text) + "</t></si>";
    strings += "</sst>";
    // The numFmts wrapper is left out when no formats are given; fonts, fills, borders and
    // cellStyleXfs each hold one default, and cellXfs holds the caller's xf elements, by default
    // one with format 0 so style index 0 exists.
    const QByteArray styles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" + main + "\">" +
                              (numFmts.isEmpty() ? QByteArray() : "<numFmts>" + numFmts + "</numFmts>") +
                              "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                              "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                              "<borders count=\"1\"><border/></borders>"
                              "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                              "<cellXfs>" + cellXfs + "</cellXfs></styleSheet>";
    // Inserted at the front, so the archive lists [Content_Types].xml, the package relationships,
    // the workbook and its parts, and the worksheets last.
    entries.insert(entries.begin(),
                   {{"[Content_Types].xml", types},
                    {"_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                    "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
                    {"xl/workbook.xml", workbook},
                    {"xl/_rels/workbook.xml.rels", workbookRels},
                    {"xl/styles.xml", styles},
                    {"xl/sharedStrings.xml", strings}});
    // CraftZip reports a failure through gtest assertions: the calling test is marked failed and
    // CraftZip returns instead of throwing.
    CraftZip(path, entries);
}

// An .ods: the automatic styles (number styles and cell styles) and the
// tables (<table:table> elements) as given.
inline void WriteOds(const QString& path, const QByteArray& automaticStyles, const QByteArray& tables)
{
    // automaticStyles and tables are inserted unescaped; the namespaces declared here cover the
    // office, style, text, table, number and fo prefixes the caller's XML may use.
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\">"
        "<office:automatic-styles>" + automaticStyles + "</office:automatic-styles>"
        "<office:body><office:spreadsheet>" + tables + "</office:spreadsheet></office:body></office:document-content>";
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>";
    // The mimetype entry comes first, as the OpenDocument package format expects.
    CraftZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                    {"META-INF/manifest.xml", manifest},
                    {"content.xml", content}});
}
