/*
 * Wraps libxml2's SAX2 push parser so a document can be parsed in pieces, handing each element
 * start, element end and text run to a caller's THandler as the parser meets them. The constructor
 * installs static callbacks that recover the TXmlStream from libxml2's user-data pointer, which is
 * the stream itself. Feed and Finish both go through Parse, which splits large input into chunks
 * libxml2 accepts and turns its errors into a message. A handler may call Stop from inside a
 * callback. From then on every later Feed or Finish returns false and Error keeps the first
 * reason.
 */
#include "xml_stream.h"

#include <libxml/parser.h>

#include <climits>
#include <cstring>
#include <mutex>

namespace {

std::string_view View(const xmlChar* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

void InitLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

} // namespace

struct TXmlStream::TParser
{
    xmlParserCtxtPtr Context = nullptr;
    xmlSAXHandler Handler{};
};

std::string_view TXmlStream::TAttributes::Value(std::string_view localName) const
{
    for (int i = 0; i < FCount; ++i) {
        // libxml2 passes five pointers per attribute: local name, prefix, URI, value start and
        // value end. Attribute i therefore begins at index 5 * i, and the value is not
        // null-terminated, so its length is end minus start.
        const xmlChar* const* attribute = FAttributes + 5 * i;
        if (View(attribute[0]) == localName)
            return std::string_view(reinterpret_cast<const char*>(attribute[3]), static_cast<size_t>(attribute[4] - attribute[3]));
    }
    // Not found gives a view whose data() is null, which callers can tell apart from an empty
    // value.
    return {};
}

std::string_view TXmlStream::TAttributes::Value(std::string_view ns, std::string_view localName) const
{
    for (int i = 0; i < FCount; ++i) {
        const xmlChar* const* attribute = FAttributes + 5 * i;
        // Both the namespace URI and the local name must match, so an attribute with the right
        // local name in another namespace is skipped.
        if (View(attribute[0]) == localName && View(attribute[2]) == ns)
            return std::string_view(reinterpret_cast<const char*>(attribute[3]), static_cast<size_t>(attribute[4] - attribute[3]));
    }
    return {};
}

TXmlStream::TXmlStream(THandler& handler)
    : FParser(new TParser)
    , FHandler(handler)
{
    InitLibrary();
    xmlSAXHandler& sax = FParser->Handler;
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = [](void* self, const xmlChar* localName, const xmlChar*, const xmlChar* uri, int, const xmlChar**, int count,
                            int, const xmlChar** attributes) {
        auto* stream = static_cast<TXmlStream*>(self);
        stream->FHandler.Start(View(uri), View(localName), TAttributes(attributes, count));
    };
    sax.endElementNs = [](void* self, const xmlChar* localName, const xmlChar*, const xmlChar* uri) {
        static_cast<TXmlStream*>(self)->FHandler.End(View(uri), View(localName));
    };
    sax.characters = [](void* self, const xmlChar* text, int length) {
        static_cast<TXmlStream*>(self)->FHandler.Text(std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(length)));
    };
    // The documents read here never declare entities; one that does is
    // an attempt to make a small file expand beyond any memory.
    sax.entityDecl = [](void* self, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
        static_cast<TXmlStream*>(self)->Stop(QStringLiteral("entity declarations are not allowed"));
    };
    // The context is created with no initial bytes and no file name. Everything arrives later
    // through xmlParseChunk.
    FParser->Context = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
    if (!FParser->Context) {
        // The stream starts stopped, so Feed and Finish return false at once and Error reports the
        // failure.
        FStopped = true;
        FError = QStringLiteral("out of memory");
        return;
    }
    // Nothing is fetched from outside, and no entity is expanded.
    xmlCtxtUseOptions(FParser->Context, XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
}

TXmlStream::~TXmlStream()
{
    if (FParser->Context) {
        xmlFreeDoc(FParser->Context->myDoc);
        xmlFreeParserCtxt(FParser->Context);
    }
    delete FParser;
}

void TXmlStream::Stop(const QString& why)
{
    // Only the first reason is kept. A second Stop does not overwrite it or stop the parser again.
    if (FStopped)
        return;
    FStopped = true;
    FError = why;
    xmlStopParser(FParser->Context);
}

bool TXmlStream::Parse(const char* data, size_t size, bool last)
{
    if (FStopped)
        return false;
    xmlParserCtxtPtr context = FParser->Context;
    // With last set and no data, the loop still runs once with a zero-length final chunk, which is
    // what Finish relies on.
    while (size > 0 || last) {
        // Input is capped at INT_MAX / 2 bytes per call to fit xmlParseChunk's int length. For
        // example, 3 GB with last set is pushed in two non-final pieces and then a final one, and
        // only the final one carries the terminate flag.
        const int piece = static_cast<int>(std::min<size_t>(size, INT_MAX / 2));
        const bool final = last && static_cast<size_t>(piece) == size;
        const int failed = xmlParseChunk(context, data, piece, final ? 1 : 0);
        // A handler's Stop during this chunk has already set the reason. Returning here keeps that
        // reason from being replaced by the parser's own error.
        if (FStopped)
            return false;
        if (failed != 0 || !context->wellFormed) {
            FStopped = true;
            const xmlError* error = xmlCtxtGetLastError(context);
            FError = error && error->message ? QStringLiteral("XML, line %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed())
                                             : QStringLiteral("XML is not well formed");
            return false;
        }
        data += piece;
        size -= static_cast<size_t>(piece);
        if (final)
            break;
    }
    return true;
}

bool TXmlStream::Feed(const char* data, size_t size)
{
    return Parse(data, size, false);
}

bool TXmlStream::Finish()
{
    return Parse(nullptr, 0, true);
}
