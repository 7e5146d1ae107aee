#include "label_encoder.h"

#include <algorithm>
#include <vector>

namespace layout {

namespace {

// What a BITMAP command costs beside its data: a blank stretch dearer
// than this is left out (CLS has made it white).
constexpr int kCommandBytes = 24;

struct TBlock
{
    int Left = 0;  // bytes
    int Right = 0; // bytes, past the last
    int Top = 0;
    int Bottom = 0; // past the last row
};

bool RowInked(const uchar* row, int left, int right)
{
    for (int x = left; x < right; ++x) {
        if (row[x])
            return true;
    }
    return false;
}

// The inked parts of the picture as blocks: bands of rows split where
// blank rows cost more than a command, each band split where blank byte
// columns do, each part trimmed to its inked rows.
std::vector<TBlock> InkedBlocks(const TDotPicture& picture)
{
    const auto* bits = reinterpret_cast<const uchar*>(picture.Bits.constData());
    const int width = picture.BytesPerRow;
    auto row = [&](int y) { return bits + qsizetype(y) * width; };
    std::vector<TBlock> blocks;
    std::vector<char> inked(static_cast<size_t>(picture.Height));
    for (int y = 0; y < picture.Height; ++y)
        inked[static_cast<size_t>(y)] = RowInked(row(y), 0, width);
    std::vector<char> columns(static_cast<size_t>(width));
    for (int y = 0; y < picture.Height;) {
        if (!inked[static_cast<size_t>(y)]) {
            ++y;
            continue;
        }
        // A band: inked rows with short blank runs between them.
        const int top = y;
        int bottom = y + 1;
        for (int next = bottom; next < picture.Height;) {
            if (inked[static_cast<size_t>(next)]) {
                bottom = ++next;
                continue;
            }
            int gap = next;
            while (gap < picture.Height && !inked[static_cast<size_t>(gap)])
                ++gap;
            if (gap == picture.Height || qint64(gap - next) * width > kCommandBytes)
                break;
            next = gap;
        }
        y = bottom;
        std::fill(columns.begin(), columns.end(), 0);
        for (int r = top; r < bottom; ++r) {
            const uchar* line = row(r);
            for (int x = 0; x < width; ++x)
                columns[static_cast<size_t>(x)] |= line[x] ? 1 : 0;
        }
        for (int x = 0; x < width;) {
            if (!columns[static_cast<size_t>(x)]) {
                ++x;
                continue;
            }
            const int left = x;
            int right = x + 1;
            for (int next = right; next < width;) {
                if (columns[static_cast<size_t>(next)]) {
                    right = ++next;
                    continue;
                }
                int gap = next;
                while (gap < width && !columns[static_cast<size_t>(gap)])
                    ++gap;
                if (gap == width || qint64(gap - next) * (bottom - top) > kCommandBytes)
                    break;
                next = gap;
            }
            x = right;
            TBlock block{left, right, top, bottom};
            while (!RowInked(row(block.Top), left, right))
                ++block.Top;
            while (!RowInked(row(block.Bottom - 1), left, right))
                --block.Bottom;
            blocks.push_back(block);
        }
    }
    return blocks;
}

QByteArray Millimetres(double mm)
{
    return QByteArray::number(mm, 'f', 1) + " mm";
}

} // namespace

QByteArray TTsplEncoder::Graphic(const TDotPicture& picture) const
{
    QByteArray out;
    const auto* bits = reinterpret_cast<const uchar*>(picture.Bits.constData());
    for (const TBlock& block : InkedBlocks(picture)) {
        const int bytes = block.Right - block.Left;
        out += "BITMAP " + QByteArray::number(block.Left * 8) + ',' + QByteArray::number(block.Top) + ',' +
               QByteArray::number(bytes) + ',' + QByteArray::number(block.Bottom - block.Top) + ",0,";
        // TSPL prints the dots whose bits are clear.
        const qsizetype at = out.size();
        out.resize(at + qsizetype(bytes) * (block.Bottom - block.Top));
        char* data = out.data() + at;
        for (int y = block.Top; y < block.Bottom; ++y) {
            const uchar* line = bits + qsizetype(y) * picture.BytesPerRow + block.Left;
            for (int x = 0; x < bytes; ++x)
                *data++ = static_cast<char>(~line[x]);
        }
        out += "\r\n";
    }
    return out;
}

QByteArray TTsplEncoder::Label(const QSize&, const QSizeF& mm, const QByteArray& graphic, int quantity)
{
    QByteArray out;
    if (!FStarted || mm != FSizeMm)
        out += "SIZE " + Millimetres(mm.width()) + ',' + Millimetres(mm.height()) + "\r\n";
    FSizeMm = mm;
    if (!FStarted) {
        switch (FSetup.Media) {
        case TLabelMedia::Gap:
            out += "GAP " + Millimetres(FSetup.GapMm) + ",0 mm\r\n";
            break;
        case TLabelMedia::BlackMark:
            out += "BLINE " + Millimetres(FSetup.GapMm) + ",0 mm\r\n";
            break;
        case TLabelMedia::Continuous:
            out += "GAP 0,0\r\n";
            break;
        }
        if (FSetup.Darkness >= 0)
            out += "DENSITY " + QByteArray::number(FSetup.Darkness) + "\r\n";
        if (FSetup.Speed > 0)
            out += "SPEED " + QByteArray::number(FSetup.Speed) + "\r\n";
        switch (FSetup.After) {
        case TAfterLabel::TearOff:
            out += "SET PEEL OFF\r\nSET CUTTER OFF\r\nSET TEAR ON\r\n";
            break;
        case TAfterLabel::Peel:
            out += "SET CUTTER OFF\r\nSET PEEL ON\r\n";
            break;
        case TAfterLabel::Cut:
            out += "SET PEEL OFF\r\nSET CUTTER " + QByteArray::number(FSetup.CutEvery) + "\r\n";
            break;
        }
        out += "REFERENCE " + QByteArray::number(FHome.X) + ",0\r\n";
        out += "SHIFT " + QByteArray::number(FHome.Y) + "\r\n";
        FStarted = true;
    }
    out += "CLS\r\n" + graphic + "PRINT 1," + QByteArray::number(quantity) + "\r\n";
    return out;
}

} // namespace layout
