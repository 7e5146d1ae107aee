#pragma once

#include "tavka_geometry.h"

#include "layout/layout_objects.h"
#include "layout/print_layout.h"

#include <QByteArray>
#include <QString>

#include <memory>

#include <pugixml.hpp>

class TParamList;

// Template documents (.tv, .tvx): an XML document with the root
// "TavkaDocumnet" holding "TavkaParam" (the sheet), for extended templates
// "DataParams" (stored parameters) and "EmbededImage" (pictures), and the
// layout element "TfrxReport".

// The kind of a template file by its extension (letter case ignored).
bool IsExtendedShablon(const QString& fileName);
bool IsOldShablon(const QString& fileName);

// A parsed document: the XML and the layout read from it.
struct TParsedShablon
{
    pugi::xml_document Document;
    pugi::xml_node Root;
    std::unique_ptr<layout::TLayoutReport> Layout;
};

// Parses a document; false with the reason (and the line) when the bytes
// are not a template document with a layout.
bool ParseShablonDocument(const QByteArray& bytes, TParsedShablon& parsed, QString* error);

// The sheet a template's labels are placed on.
layout::TSheet SheetOf(const TParamTavka& param);

// The bytes of a template document, written without indentation.
QByteArray ShablonDocumentBytes(const layout::TLayoutReport& layout, const TParamTavka& geometry, bool extended,
                                const TParamList& params, const QString& programFolder);
