#pragma once

#include <QString>

#include <cstddef>
#include <string_view>

// A streaming XML reader (libxml2's SAX2 push parser underneath, twice as
// fast here as expat on a sheet's XML): a document is pushed in
// pieces as it comes out of its file, and a handler sees its elements as
// they pass, so a document of gigabytes costs no more memory than its
// pieces. Names come as their namespace URI and local name, whatever
// prefix the writer chose.
class TXmlStream
{
public:
    // An element's attributes. A value's data() is null when the element
    // has no such attribute (an empty one has a data pointer).
    class TAttributes
    {
    public:
        TAttributes(const unsigned char** attributes, int count)
            : FAttributes(attributes)
            , FCount(count)
        {
        }
        // The value of the attribute of that local name (any namespace).
        std::string_view Value(std::string_view localName) const;
        // The value of the attribute of that namespace and local name.
        std::string_view Value(std::string_view ns, std::string_view localName) const;

    private:
        const unsigned char** FAttributes; // 5 a piece: local name, prefix, URI, value, its end
        int FCount;
    };

    class THandler
    {
    public:
        virtual ~THandler() = default;
        virtual void Start(std::string_view ns, std::string_view name, const TAttributes& attributes) = 0;
        virtual void End(std::string_view ns, std::string_view name) = 0;
        // Character data, possibly in several pieces for one text.
        virtual void Text(std::string_view text) { (void)text; }
    };

    explicit TXmlStream(THandler& handler);
    ~TXmlStream();
    TXmlStream(const TXmlStream&) = delete;
    TXmlStream& operator=(const TXmlStream&) = delete;

    // The next piece of the document; false once the document is not well
    // formed or a handler stopped it (Error() says why).
    bool Feed(const char* data, size_t size);
    // The document ended: false when it ended too early.
    bool Finish();
    // Called by a handler: the rest of the document is not read.
    void Stop(const QString& why);
    bool Stopped() const { return FStopped; }
    QString Error() const { return FError; }

private:
    bool Parse(const char* data, size_t size, bool last);

    struct TParser;
    TParser* FParser;
    THandler& FHandler;
    QString FError;
    bool FStopped = false;
};
