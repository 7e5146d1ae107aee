#include "pdf_merge.h"

// qpdf's own pointers are std::shared_ptr.
#define POINTERHOLDER_TRANSITION 4

#include <QFile>
#include <QIODevice>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cctype>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace layout {

namespace {

// qpdf's output into a Qt device.
class TDevicePipeline : public Pipeline
{
public:
    explicit TDevicePipeline(QIODevice& device)
        : Pipeline("device", nullptr)
        , FDevice(device)
    {
    }
    void write(unsigned char const* data, size_t length) override
    {
        if (FDevice.write(reinterpret_cast<const char*>(data), static_cast<qint64>(length)) != static_cast<qint64>(length))
            throw std::runtime_error(FDevice.errorString().toStdString());
    }
    void finish() override {}

private:
    QIODevice& FDevice;
};

// Every kid of a part's page tree is a page or a node of more pages. qpdf
// takes a kid that names a missing object (null) as it is and writes a
// document with a page that is none: such a part is refused. Each node is
// walked once (a tree that names a node twice would otherwise be walked
// again and again).
void CheckPageTree(QPDFObjectHandle node, const std::string& part, std::set<QPDFObjGen>& walked, int depth = 0)
{
    // Real trees are a few levels deep.
    constexpr int kMaxDepth = 64;
    if (depth > kMaxDepth)
        throw std::runtime_error(part + ": the page tree is nested more than " + std::to_string(kMaxDepth) + " levels deep");
    if (node.isIndirect() && !walked.insert(node.getObjGen()).second)
        throw std::runtime_error(part + ": the page tree names " + node.unparse() + " more than once");
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray())
        throw std::runtime_error(part + ": a node of the page tree has no list of pages");
    for (int i = 0; i < kids.getArrayNItems(); ++i) {
        QPDFObjectHandle kid = kids.getArrayItem(i);
        if (!kid.isDictionary())
            throw std::runtime_error(part + ": the page tree names " + kid.unparse() + ", which is " +
                                     (kid.isNull() ? "missing" : "not a page"));
        if (kid.getKey("/Type").isNameAndEquals("/Pages") || kid.hasKey("/Kids"))
            CheckPageTree(kid, part, walked, depth + 1);
    }
}

bool HasBox(const TPageBoxes& boxes, size_t page)
{
    return page < boxes.size() && boxes[page].width() > 0 && boxes[page].height() > 0;
}

// A PDF number: fixed point, no exponent, no trailing zeros.
QByteArray PdfNumber(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 4);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text == "-0" ? QByteArray("0") : text;
}

bool MergeWithQpdf(const std::vector<QByteArray>& parts, QIODevice& target, QString* error, const TPageBoxes& boxes)
{
    try {
        QPDF merged;
        merged.emptyPDF();
        QPDFPageDocumentHelper pages(merged);
        // The parts stay open until the result is written: their objects
        // are copied from them then.
        std::vector<std::unique_ptr<QPDF>> inputs;
        for (size_t i = 0; i < parts.size(); ++i) {
            auto input = std::make_unique<QPDF>();
            input->setSuppressWarnings(true); // a damaged part fails with its reason instead
            const std::string name = "part " + std::to_string(i + 1);
            input->processMemoryFile(name.c_str(), parts[i].constData(), static_cast<size_t>(parts[i].size()));
            std::set<QPDFObjGen> walked;
            CheckPageTree(input->getRoot().getKey("/Pages"), name, walked);
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*input).getAllPages())
                pages.addPage(page, false);
            if (inputs.empty()) {
                QPDFObjectHandle info = input->getTrailer().getKey("/Info");
                if (info.isDictionary())
                    merged.getTrailer().replaceKey("/Info", merged.copyForeignObject(info));
            }
            inputs.push_back(std::move(input));
        }
        std::vector<QPDFPageObjectHelper> all = pages.getAllPages();
        for (size_t page = 0; page < all.size(); ++page) {
            QPDFObjectHandle box = all[page].getObjectHandle().getKey("/MediaBox");
            if (!HasBox(boxes, page) || !box.isArray() || box.getArrayNItems() != 4)
                continue;
            const double left = box.getArrayItem(0).getNumericValue();
            const double top = box.getArrayItem(3).getNumericValue();
            const QSizeF size = boxes[page];
            all[page].getObjectHandle().replaceKey(
                "/MediaBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                 QPDFObjectHandle::newReal(left, 4), QPDFObjectHandle::newReal(top - size.height(), 4),
                                 QPDFObjectHandle::newReal(left + size.width(), 4), QPDFObjectHandle::newReal(top, 4)}));
        }
        TDevicePipeline pipeline(target);
        QPDFWriter writer(merged);
        writer.setOutputPipeline(&pipeline);
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.write();
        return true;
    } catch (const std::exception& failure) {
        if (error)
            *error = QString::fromLocal8Bit(failure.what());
        return false;
    }
}

// The parts this program writes itself (Qt's PDF writer: a classic cross
// reference table, one page tree, no object streams) are joined by copying
// their objects: those of every later part renumbered after the ones
// before, their pages hung into the first part's page tree. Anything
// unexpected gives up, and the general join runs instead.
class TOwnPdf
{
public:
    bool Read(const QByteArray& bytes)
    {
        FBytes = bytes;
        const qsizetype start = FBytes.lastIndexOf("startxref");
        if (start < 0)
            return false;
        bool ok = false;
        const qsizetype xref = FBytes.mid(start + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
        if (!ok || xref <= 0 || xref >= FBytes.size() || !FBytes.mid(xref, 5).startsWith("xref"))
            return false;
        // "xref", "0 N", then N entries "offset generation n|f".
        qsizetype at = FBytes.indexOf('\n', xref) + 1;
        const qsizetype headerEnd = FBytes.indexOf('\n', at);
        if (at <= 0 || headerEnd < 0)
            return false;
        const QList<QByteArray> header = FBytes.mid(at, headerEnd - at).trimmed().split(' ');
        if (header.size() != 2 || header[0] != "0")
            return false;
        const int count = header[1].toInt(&ok);
        at = headerEnd + 1;
        // Every entry takes 20 bytes: a count the rest of the part cannot
        // hold is not believed.
        if (!ok || count < 2 || count > (FBytes.size() - at) / 20 + 1)
            return false;
        FOffsets.assign(static_cast<size_t>(count), -1);
        for (int n = 0; n < count; ++n) {
            const qsizetype end = FBytes.indexOf('\n', at);
            if (end < 0)
                return false;
            const QList<QByteArray> entry = FBytes.mid(at, end - at).simplified().split(' ');
            if (entry.size() != 3)
                return false;
            if (entry[2] == "n") {
                // An object must start before the table (it runs up to the
                // next one): anything else is not a document of ours.
                const qint64 offset = entry[0].toLongLong(&ok);
                if (!ok || offset <= 0 || offset >= xref)
                    return false;
                FOffsets[static_cast<size_t>(n)] = offset;
            }
            at = end + 1;
        }
        const QByteArray trailer = FBytes.mid(at, FBytes.size() - at);
        FInfo = Reference(trailer, "/Info");
        FRoot = Reference(trailer, "/Root");
        if (FRoot <= 0 || FRoot >= count)
            return false;
        FXref = xref;
        // Every object runs to the start of the next one (streams are
        // never parsed).
        std::vector<std::pair<qint64, int>> order;
        for (int n = 1; n < count; ++n) {
            if (FOffsets[static_cast<size_t>(n)] >= 0)
                order.emplace_back(FOffsets[static_cast<size_t>(n)], n);
        }
        std::sort(order.begin(), order.end());
        FEnds.assign(static_cast<size_t>(count), -1);
        for (size_t i = 0; i < order.size(); ++i)
            FEnds[static_cast<size_t>(order[i].second)] = i + 1 < order.size() ? order[i + 1].first : xref;
        if (!Has(FRoot))
            return false;
        FPages = Reference(Object(FRoot).toByteArray(), "/Pages");
        if (!Has(FPages))
            return false;
        const QByteArray pages = Object(FPages).toByteArray();
        const qsizetype kidsOpen = pages.indexOf('[', pages.indexOf("/Kids"));
        const qsizetype kidsClose = pages.indexOf(']', kidsOpen);
        if (kidsOpen < 0 || kidsClose < 0)
            return false;
        const QList<QByteArray> words = pages.mid(kidsOpen + 1, kidsClose - kidsOpen - 1).simplified().split(' ');
        if (words.size() % 3 != 0)
            return false;
        for (qsizetype i = 0; i + 2 < words.size(); i += 3) {
            if (words[i + 2] != "R")
                return false;
            const int kid = words[i].toInt();
            // Every page the tree names is there.
            if (!Has(kid))
                return false;
            FKids.push_back(kid);
        }
        return !FKids.empty() && (FInfo <= 0 || Has(FInfo));
    }

    int Size() const { return static_cast<int>(FOffsets.size()); }
    bool Has(int n) const { return n > 0 && n < Size() && FOffsets[static_cast<size_t>(n)] >= 0; }
    QByteArrayView Object(int n) const
    {
        return QByteArrayView(FBytes).sliced(FOffsets[static_cast<size_t>(n)],
                                             FEnds[static_cast<size_t>(n)] - FOffsets[static_cast<size_t>(n)]);
    }
    qsizetype Bytes() const { return FBytes.size(); }
    QByteArray Head() const
    {
        qint64 first = FXref;
        for (qint64 offset : FOffsets) {
            if (offset >= 0)
                first = std::min(first, offset);
        }
        return FBytes.left(first);
    }

    int FInfo = -1;
    int FRoot = -1;
    int FPages = -1;
    std::vector<int> FKids;

private:
    static int Reference(const QByteArray& text, const char* key)
    {
        const qsizetype at = text.indexOf(key);
        if (at < 0)
            return -1;
        const QList<QByteArray> words = text.mid(at + qstrlen(key), 32).simplified().split(' ');
        if (words.size() < 3 || words[1] != "0" || !words[2].startsWith('R'))
            return -1;
        return words[0].toInt();
    }

    QByteArray FBytes;
    std::vector<qint64> FOffsets;
    std::vector<qint64> FEnds;
    qint64 FXref = 0;
};

// PDF's white space and delimiters.
bool IsPdfSpace(char ch)
{
    return ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\f' || ch == '\0';
}

bool IsPdfDelimiter(char ch)
{
    return IsPdfSpace(ch) || ch == '(' || ch == ')' || ch == '<' || ch == '>' || ch == '[' || ch == ']' ||
           ch == '{' || ch == '}' || ch == '/' || ch == '%';
}

// The end of the token that starts at "at" when it is a string, a name or
// a comment (whose text is never a keyword or reference); "at" otherwise.
qsizetype SkipTextToken(QByteArrayView text, qsizetype at)
{
    const qsizetype size = text.size();
    const char ch = text[at];
    if (ch == '(') {
        int depth = 0;
        for (qsizetype i = at; i < size; ++i) {
            if (text[i] == '\\')
                ++i;
            else if (text[i] == '(')
                ++depth;
            else if (text[i] == ')' && --depth == 0)
                return i + 1;
        }
        return size;
    }
    if (ch == '<' && (at + 1 >= size || text[at + 1] != '<')) {
        const qsizetype close = text.indexOf('>', at);
        return close < 0 ? size : close + 1;
    }
    if (ch == '/') {
        qsizetype i = at + 1;
        while (i < size && !IsPdfDelimiter(text[i]))
            ++i;
        return i;
    }
    if (ch == '%') {
        qsizetype i = at;
        while (i < size && text[i] != '\n' && text[i] != '\r')
            ++i;
        return i;
    }
    return at;
}

// Where an object's stream keyword stands, or the object's size when it
// has no stream. The keyword only counts after the object's dictionary has
// closed: "stream" inside a name or string (a font named "…stream…") is
// part of the dictionary.
qsizetype StreamKeyword(QByteArrayView object)
{
    const qsizetype size = object.size();
    const qsizetype objAt = object.indexOf(" obj");
    if (objAt < 0)
        return size;
    // Only a dictionary right after "obj" can carry a stream.
    qsizetype open = objAt + 4;
    while (open < size && IsPdfSpace(object[open]))
        ++open;
    if (!object.sliced(open).startsWith("<<"))
        return size;
    int depth = 0;
    for (qsizetype i = open; i < size;) {
        if (const qsizetype next = SkipTextToken(object, i); next != i) {
            i = next;
            continue;
        }
        if (object.sliced(i).startsWith("<<")) {
            ++depth;
            i += 2;
        } else if (object.sliced(i).startsWith(">>")) {
            i += 2;
            if (--depth == 0) {
                while (i < size && IsPdfSpace(object[i]))
                    ++i;
                return object.sliced(i).startsWith("stream") ? i : size;
            }
        } else {
            ++i;
        }
    }
    return size;
}

// Appends an object's text with its number and every reference "N 0 R"
// outside strings, names and stream data renumbered; false when it has no
// "N 0 obj" head or names an object that cannot be renumbered.
bool AppendRenumbered(QByteArray& out, QByteArrayView object, const std::function<int(int)>& number)
{
    const qsizetype streamAt = StreamKeyword(object);
    const QByteArrayView head = object.first(streamAt);
    const qsizetype objAt = head.indexOf(" 0 obj");
    if (objAt < 0)
        return false;
    bool ok = false;
    const int own = number(head.first(objAt).trimmed().toInt(&ok));
    if (!ok || own <= 0)
        return false;
    out += QByteArray::number(own);
    qsizetype copied = objAt;
    qsizetype at = objAt + 6;
    const qsizetype size = head.size();
    while (at < size) {
        if (const qsizetype next = SkipTextToken(head, at); next != at) {
            at = next;
            continue;
        }
        const QByteArrayView here = head.sliced(at);
        if (here.startsWith("<<") || here.startsWith(">>")) {
            at += 2;
            continue;
        }
        const char ch = head[at];
        if (!std::isdigit(static_cast<unsigned char>(ch)) || (at > 0 && !IsPdfDelimiter(head[at - 1]))) {
            ++at;
            continue;
        }
        // A whole number token, then " 0 R" as its own words?
        qsizetype end = at;
        while (end < size && std::isdigit(static_cast<unsigned char>(head[end])))
            ++end;
        const QByteArrayView rest = head.sliced(end);
        if (!rest.startsWith(" 0 R") || (rest.size() > 4 && !IsPdfDelimiter(rest[4]))) {
            at = end;
            continue;
        }
        const int renumbered = number(head.sliced(at, end - at).toInt(&ok));
        if (!ok || renumbered <= 0)
            return false;
        out += head.sliced(copied, at - copied);
        out += QByteArray::number(renumbered);
        copied = end;
        at = end + 4;
    }
    out += head.sliced(copied);
    out += object.sliced(streamAt);
    return true;
}

// A page object of Qt's writer with the box of the size given: its left
// and top edges stay. Empty when it has no box of four numbers.
QByteArray WithPageBox(QByteArrayView object, const QSizeF& size)
{
    const QByteArrayView head = object.first(StreamKeyword(object));
    const qsizetype key = head.indexOf("/MediaBox");
    const qsizetype open = key < 0 ? -1 : head.indexOf('[', key);
    const qsizetype close = open < 0 ? -1 : head.indexOf(']', open);
    if (close < 0)
        return QByteArray();
    const QList<QByteArray> numbers = head.sliced(open + 1, close - open - 1).toByteArray().simplified().split(' ');
    bool leftOk = false;
    bool topOk = false;
    const double left = numbers.value(0).toDouble(&leftOk);
    const double top = numbers.value(3).toDouble(&topOk);
    if (numbers.size() != 4 || !leftOk || !topOk)
        return QByteArray();
    QByteArray fixed = object.first(open + 1).toByteArray();
    fixed += PdfNumber(left) + ' ' + PdfNumber(top - size.height()) + ' ' + PdfNumber(left + size.width()) + ' ' +
             PdfNumber(top);
    fixed += object.sliced(close).toByteArray();
    return fixed;
}

} // namespace

bool JoinOwnPdfDocuments(const std::vector<QByteArray>& parts, QIODevice& target, const TPageBoxes& boxes)
{
    if (parts.empty())
        return false;
    std::vector<TOwnPdf> inputs(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!inputs[i].Read(parts[i]))
            return false;
    }
    const TOwnPdf& first = inputs.front();
    std::vector<int> bases; // what each part's numbers are shifted by
    std::vector<int> kids;
    int next = 0;
    for (const TOwnPdf& input : inputs) {
        bases.push_back(next);
        for (int kid : input.FKids)
            kids.push_back(kid + next);
        next += input.Size() - 1;
    }
    const int size = next + 1;
    std::vector<qint64> offsets(static_cast<size_t>(size), -1);
    // Built whole before anything is written: a part that cannot be joined
    // this way leaves the target untouched for the general join.
    const qint64 start = target.pos();
    qsizetype bytes = 0;
    for (const TOwnPdf& input : inputs)
        bytes += input.Bytes();
    QByteArray out;
    // The parts' bytes, a little more for longer numbers, and the table.
    out.reserve(bytes + bytes / 64 + 20 * static_cast<qsizetype>(size) + 4096);
    out += first.Head();
    size_t firstPage = 0; // the part's first page in the joined document
    for (size_t p = 0; p < inputs.size(); ++p) {
        const TOwnPdf& input = inputs[p];
        const int base = bases[p];
        // The page objects that get a box of their exact size.
        std::map<int, QSizeF> resized;
        for (size_t kid = 0; kid < input.FKids.size(); ++kid) {
            if (HasBox(boxes, firstPage + kid))
                resized[input.FKids[kid]] = boxes[firstPage + kid];
        }
        firstPage += input.FKids.size();
        // Later parts hang their pages into the first part's tree.
        auto number = [&](int n) {
            if (n <= 0 || n >= input.Size())
                return -1; // a reference of no object of the part
            return p > 0 && n == input.FPages ? first.FPages : n + base;
        };
        for (int n = 1; n < input.Size(); ++n) {
            if (!input.Has(n) || (p > 0 && (n == input.FRoot || n == input.FPages || n == input.FInfo)))
                continue;
            offsets[static_cast<size_t>(n + base)] = start + out.size();
            if (p == 0 && n == input.FPages) {
                out += QByteArray::number(n) + " 0 obj\n<<\n/Type /Pages\n/Kids \n[\n";
                for (int kid : kids)
                    out += QByteArray::number(kid) + " 0 R\n";
                out += "]\n/Count " + QByteArray::number(static_cast<qsizetype>(kids.size())) + "\n>>\nendobj\n";
                continue;
            }
            QByteArrayView object = input.Object(n);
            QByteArray boxed;
            if (const auto exact = resized.find(n); exact != resized.end()) {
                boxed = WithPageBox(object, exact->second);
                if (boxed.isEmpty())
                    return false;
                object = boxed;
            }
            if (p == 0)
                out += object;
            else if (!AppendRenumbered(out, object, number))
                return false;
        }
    }
    const qint64 xref = start + out.size();
    out += "xref\n0 " + QByteArray::number(size) + "\n";
    out += "0000000000 65535 f \n";
    for (int n = 1; n < size; ++n) {
        const qint64 offset = offsets[static_cast<size_t>(n)];
        out += offset >= 0 ? QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n"
                           : QByteArray("0000000000 00000 f \n");
    }
    out += "trailer\n<<\n/Size " + QByteArray::number(size) + " \n";
    if (first.FInfo > 0)
        out += "/Info " + QByteArray::number(first.FInfo) + " 0 R\n";
    out += "/Root " + QByteArray::number(first.FRoot) + " 0 R\n>>\nstartxref\n" + QByteArray::number(xref) + " \n%%EOF\n";
    return target.write(out) == out.size();
}

bool MergePdfDocuments(const std::vector<QByteArray>& parts, QIODevice& target, QString* error, const TPageBoxes& boxes)
{
    return JoinOwnPdfDocuments(parts, target, boxes) || MergeWithQpdf(parts, target, error, boxes);
}

bool MergePdfFiles(const QStringList& parts, QIODevice& target, QString* error)
{
    std::vector<QByteArray> documents;
    for (const QString& part : parts) {
        QFile file(part);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("cannot read %1: %2").arg(part, file.errorString());
            return false;
        }
        documents.push_back(file.readAll());
    }
    return MergePdfDocuments(documents, target, error);
}

} // namespace layout
