/*
 * Provides small helpers for the program's pugixml documents: reading and writing values stored as
 * the text of named child elements, building a new document with its declaration, serializing a
 * document to UTF-8 bytes, and parsing bytes into a document. Parsing also refuses documents
 * nested too deeply and turns a parse error offset into a line number for the message.
 */
#include "xml_values.h"

#include "layout/document_limits.h"
#include "layout/layout_xml.h"

#include <cmath>
#include <sstream>

QString XmlText(const pugi::xml_node& parent, const char* name, const QString& defaultValue)
{
    const pugi::xml_node child = parent.child(name);
    // A missing child gives the default, but a present empty child gives an empty string, not the
    // default.
    if (!child)
        return defaultValue;
    return QString::fromUtf8(child.text().get());
}

bool ReadXmlBool(const QString& text, bool defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    // Only the first character decides. For example, "yes" and "True" give true, "no" gives false,
    // and "0" or "1" give the default.
    switch (text.front().toUpper().unicode()) {
    case u'T':
    case u'Y':
        return true;
    case u'F':
    case u'N':
        return false;
    default:
        return defaultValue;
    }
}

bool XmlBool(const pugi::xml_node& parent, const char* name, bool defaultValue)
{
    return ReadXmlBool(XmlText(parent, name), defaultValue);
}

std::optional<double> ReadXmlNumber(const QString& text, double low, double high, bool aboveLow)
{
    bool ok = false;
    // Commas become points before conversion. For example, " 2,5 " reads as 2.5, while "1,000.5"
    // becomes "1.000.5" and fails.
    const double value = text.trimmed().replace(u',', u'.').toDouble(&ok);
    // With low 0 and aboveLow set, "0" gives nothing while "0.1" passes. NaN and infinities are
    // refused even when the bounds would admit them.
    if (!ok || !std::isfinite(value) || value > high || value < low || (aboveLow && value == low))
        return std::nullopt;
    return value;
}

int XmlInt(const pugi::xml_node& parent, const char* name, int defaultValue)
{
    bool ok = false;
    const int value = XmlText(parent, name).trimmed().toInt(&ok);
    // A missing element reads as an empty string, which fails toInt and so gives the default, as
    // does non-numeric text.
    return ok ? value : defaultValue;
}

pugi::xml_node WriteXmlText(pugi::xml_node& parent, const char* name, const QString& value)
{
    pugi::xml_node child = parent.append_child(name);
    child.text().set(value.toUtf8().constData());
    return child;
}

void WriteXmlBool(pugi::xml_node& parent, const char* name, bool value)
{
    WriteXmlText(parent, name, value ? QStringLiteral("Y") : QStringLiteral("N"));
}

void WriteXmlInt(pugi::xml_node& parent, const char* name, long long value)
{
    WriteXmlText(parent, name, QString::number(value));
}

unsigned XmlParseOptions()
{
    // Adding parse_ws_pcdata_single keeps a text node made only of whitespace when it is an
    // element's sole child, where the default options would drop it.
    return pugi::parse_default | pugi::parse_ws_pcdata_single;
}

QByteArray XmlDocumentBytes(const pugi::xml_document& document)
{
    std::ostringstream stream;
    document.save(stream, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string text = stream.str();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

pugi::xml_node NewXmlDocument(pugi::xml_document& document, const char* rootName)
{
    // Any earlier content is discarded, so the returned root is the document's only element.
    document.reset();
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    return document.append_child(rootName);
}

bool ParseXml(pugi::xml_document& document, const QByteArray& bytes, QString* error)
{
    const pugi::xml_parse_result result =
        document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), XmlParseOptions());
    if (result) {
        // Readers walk elements recursively: absurd nesting is refused here.
        if (!layout::XmlNestedDeeperThan(document, layout::kMaxXmlDepth))
            return true;
        // The document is reset so a caller never sees a tree that was refused.
        document.reset();
        if (error)
            *error = QStringLiteral("its elements are nested deeper than %1 levels").arg(layout::kMaxXmlDepth);
        return false;
    }
    if (error) {
        // The line of the offset, for a message a person can act on.
        const int line = 1 + static_cast<int>(bytes.left(static_cast<qsizetype>(result.offset)).count('\n'));
        *error = QStringLiteral("%1 (line %2)").arg(QString::fromUtf8(result.description())).arg(line);
    }
    return false;
}
