/*
 * Reads and writes a layout as XML through pugixml. ParseLayout loads the bytes and requires a
 * TfrxReport root. ReadLayout then refuses documents nested beyond kMaxXmlDepth and builds the
 * object tree, creating each element's object from its name and keeping every attribute its reader
 * does not claim in Extra. SerializeLayout writes a declaration and the tree, then escapes '>'
 * inside attribute values. Parse failures are reported through an optional TLayoutParseError.
 */
#include "layout_xml.h"

#include "document_limits.h"

#include <pugixml.hpp>

#include <sstream>

namespace layout {

namespace {

std::unique_ptr<TLayoutObject> ReadObject(const pugi::xml_node& node)
{
    // Recursion follows the element nesting; ReadLayout bounds the depth before the first call.
    std::unique_ptr<TLayoutObject> object = CreateLayoutObject(QString::fromUtf8(node.name()));
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        const QString name = QString::fromUtf8(attribute.name());
        const QString value = QString::fromUtf8(attribute.value());
        // Raw objects claim nothing, so every attribute goes to Extra in file order. Name is also
        // copied out so that name lookups still find them.
        if (object->Kind() == TObjectKind::Raw) {
            // Kept as read; the name still finds the object.
            if (name == QLatin1String("Name"))
                object->Name = value;
            object->Extra.push_back({name, value});
        } else if (!object->ReadAttribute(name, value)) {
            object->Extra.push_back({name, value});
        }
    }
    // Only element children become objects; text and comment nodes inside an element are not kept.
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_element)
            object->AddChild(ReadObject(child));
    }
    return object;
}

void WriteAttributes(pugi::xml_node& node, const TAttributes& attributes)
{
    for (const TAttribute& attribute : attributes)
        node.append_attribute(attribute.Name.toUtf8().constData()) = attribute.Value.toUtf8().constData();
}

void WriteObject(const TLayoutObject& object, pugi::xml_node& parent)
{
    pugi::xml_node node = parent.append_child(object.ClassName().toUtf8().constData());
    TAttributes attributes;
    // Raw objects skip the writers, so their Name comes only from Extra and is written once.
    if (object.Kind() != TObjectKind::Raw)
        object.WriteAttributes(attributes);
    // Extra attributes the object's own writer also produced stay where the
    // writer put them, with the writer's value.
    for (const TAttribute& extra : object.Extra) {
        bool written = false;
        for (const TAttribute& attribute : attributes)
            written = written || attribute.Name == extra.Name;
        if (!written)
            attributes.push_back(extra);
    }
    // Trailing attributes follow the extras, so memo text and picture data end each element.
    if (object.Kind() != TObjectKind::Raw)
        object.WriteTrailingAttributes(attributes);
    WriteAttributes(node, attributes);
    for (const auto& child : object.Children())
        WriteObject(*child, node);
}

} // namespace

// Walks the subtree depth first without recursion, counting every node kind, with the node's
// children at depth 1. For example, node > child > grandchild with maxDepth 1 reaches depth 2 and
// returns true. A node with no children returns false.
bool XmlNestedDeeperThan(const pugi::xml_node& node, int maxDepth)
{
    int depth = 0;
    pugi::xml_node current = node.first_child();
    if (!current)
        return false;
    depth = 1;
    while (current) {
        if (depth > maxDepth)
            return true;
        if (current.first_child()) {
            current = current.first_child();
            ++depth;
            continue;
        }
        // Climbs while a node has no next sibling and stops at the starting node, so nodes outside
        // the subtree are never visited.
        while (current && !current.next_sibling() && current != node) {
            current = current.parent();
            --depth;
        }
        if (!current || current == node)
            break;
        current = current.next_sibling();
    }
    return false;
}

std::unique_ptr<TLayoutReport> ReadLayout(const pugi::xml_node& reportElement, TLayoutParseError* error)
{
    // Errors found after parsing have no source position, so Offset is -1 and Line is 0.
    auto fail = [&](const QString& reason) -> std::unique_ptr<TLayoutReport> {
        if (error) {
            error->Reason = reason;
            error->Offset = -1;
            error->Line = 0;
        }
        return nullptr;
    };
    if (XmlNestedDeeperThan(reportElement, kMaxXmlDepth))
        return fail(QStringLiteral("its elements are nested deeper than %1 levels").arg(kMaxXmlDepth));
    auto report = std::make_unique<TLayoutReport>();
    for (const pugi::xml_attribute& attribute : reportElement.attributes())
        report->Attributes.push_back({QString::fromUtf8(attribute.name()), QString::fromUtf8(attribute.value())});
    // A value error raised while any object is read ends the whole read, and no partial report is
    // returned.
    try {
        for (const pugi::xml_node& child : reportElement.children()) {
            if (child.type() == pugi::node_element)
                report->Children.push_back(ReadObject(child));
        }
    } catch (const TDocumentValueError& valueError) {
        return fail(valueError.Message());
    }
    return report;
}

void WriteLayout(const TLayoutReport& report, pugi::xml_node& parent)
{
    pugi::xml_node node = parent.append_child("TfrxReport");
    WriteAttributes(node, report.Attributes);
    for (const auto& child : report.Children)
        WriteObject(*child, node);
}

std::unique_ptr<TLayoutReport> ParseLayout(const QByteArray& text, TLayoutParseError* error)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(text.constData(), static_cast<size_t>(text.size()),
                                                               pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result) {
        if (error) {
            error->Reason = QString::fromUtf8(result.description());
            error->Offset = result.offset;
            error->Line = 1 + static_cast<int>(text.left(static_cast<qsizetype>(result.offset)).count('\n'));
        }
        return nullptr;
    }
    const pugi::xml_node root = document.document_element();
    if (QString::fromUtf8(root.name()) != QLatin1String("TfrxReport")) {
        if (error) {
            error->Reason = QStringLiteral("the root element is \"%1\", not \"TfrxReport\"").arg(QString::fromUtf8(root.name()));
            error->Offset = root.offset_debug();
            error->Line = 1 + static_cast<int>(text.left(static_cast<qsizetype>(root.offset_debug())).count('\n'));
        }
        return nullptr;
    }
    return ReadLayout(root, error);
}

QByteArray SerializeLayout(const TLayoutReport& report)
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    declaration.append_attribute("standalone") = "no";
    WriteLayout(report, document);
    std::ostringstream stream;
    // The output is indented with two spaces and encoded as UTF-8 before the '>' escape runs.
    document.save(stream, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string out = stream.str();
    return EscapeGreaterThanInAttributes(QByteArray(out.data(), static_cast<qsizetype>(out.size())));
}

// Tracks whether the scan is inside a tag and inside a double-quoted value. A '>' inside a value
// becomes "&#62;", while any other '>' closes the tag. For example, Text="a>b" becomes
// Text="a&#62;b". The reserve adds about one byte in 64 for the longer entities.
QByteArray EscapeGreaterThanInAttributes(const QByteArray& xml)
{
    QByteArray result;
    result.reserve(xml.size() + xml.size() / 64);
    bool inTag = false;
    bool inValue = false;
    for (const char ch : xml) {
        if (!inTag) {
            inTag = ch == '<';
        } else if (ch == '"') {
            inValue = !inValue;
        } else if (ch == '>') {
            if (inValue) {
                result += "&#62;";
                continue;
            }
            inTag = false;
        }
        result += ch;
    }
    return result;
}

} // namespace layout
