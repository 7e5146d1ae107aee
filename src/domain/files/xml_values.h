#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <optional>

// Values of the program's XML files: every value is the text of a child
// element, written every time; readers supply a default for a missing
// element. Booleans are written "Y"/"N" and read by their first character
// (T/Y true, F/N false, either case; anything else gives the default).

QString XmlText(const pugi::xml_node& parent, const char* name, const QString& defaultValue = QString());
bool XmlBool(const pugi::xml_node& parent, const char* name, bool defaultValue);
int XmlInt(const pugi::xml_node& parent, const char* name, int defaultValue);
// Reads a boolean text by the rule above.
bool ReadXmlBool(const QString& text, bool defaultValue);
// A number of a file people edit by hand ('.' or ',' before the decimals,
// blanks around it): nothing unless it is a finite number within
// [low, high] (above low, not at it, when aboveLow).
std::optional<double> ReadXmlNumber(const QString& text, double low, double high, bool aboveLow = false);

pugi::xml_node WriteXmlText(pugi::xml_node& parent, const char* name, const QString& value);
void WriteXmlBool(pugi::xml_node& parent, const char* name, bool value);
void WriteXmlInt(pugi::xml_node& parent, const char* name, long long value);

// Parse options that keep an element text made only of blanks (a blank fill
// character must survive).
unsigned XmlParseOptions();

// A whole document as the program writes it: UTF-8 declaration, indented.
QByteArray XmlDocumentBytes(const pugi::xml_document& document);
// Starts a document with its declaration and root element.
pugi::xml_node NewXmlDocument(pugi::xml_document& document, const char* rootName);

// Parses bytes; false with a message naming the line when they are not
// well-formed XML.
bool ParseXml(pugi::xml_document& document, const QByteArray& bytes, QString* error);
