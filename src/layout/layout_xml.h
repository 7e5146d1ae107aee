#pragma once

#include "layout_objects.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace pugi { class xml_node; }

// The layout element "TfrxReport" and its children, read from and written
// to XML. Every attribute and element is kept: what the engine does not
// interpret is written back as it was read.
namespace layout {

struct TLayoutParseError
{
    QString Reason;
    qint64 Offset = -1; // byte offset in the text, when known
    int Line = 0;
};

// Reads a "TfrxReport" element; nothing, and the reason, when a number in
// it lies outside the document limits or its elements nest too deep.
std::unique_ptr<TLayoutReport> ReadLayout(const pugi::xml_node& reportElement, TLayoutParseError* error = nullptr);

// True when elements below the node nest deeper than the limit (found
// without recursion, so any document can be asked).
bool XmlNestedDeeperThan(const pugi::xml_node& node, int maxDepth);
// Writes the report as a "TfrxReport" child of the parent.
void WriteLayout(const TLayoutReport& report, pugi::xml_node& parent);

// A stand-alone layout text (its root element "TfrxReport"); nothing and
// the reason with its position when it cannot be parsed.
std::unique_ptr<TLayoutReport> ParseLayout(const QByteArray& text, TLayoutParseError* error = nullptr);
QByteArray SerializeLayout(const TLayoutReport& report);

// The delphi report engine ends an element at the first ">", also inside a
// quoted value: written XML gets every ">" inside attribute values as the
// reference "&#62;" (an equal value for any XML reader).
QByteArray EscapeGreaterThanInAttributes(const QByteArray& xml);

} // namespace layout
