#include "label_encoder.h"

#include <QRect>

#include <algorithm>
#include <utility>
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

// A rectangle of ink at least this many dots is sent as a BAR command
// (some 20 bytes) rather than as bitmap bits.
constexpr int kMinBarDots = 192;

// The black runs of a row, [left, right) in dots.
void RowRuns(const uchar* row, int width, std::vector<std::pair<int, int>>& runs)
{
    runs.clear();
    const int bytes = (width + 7) / 8;
    int start = -1;
    for (int b = 0; b < bytes; ++b) {
        const uchar byte = row[b];
        if ((byte == 0 && start < 0) || (byte == 0xFF && start >= 0))
            continue;
        for (int bit = 0; bit < 8; ++bit) {
            const int x = b * 8 + bit;
            if (x >= width)
                break;
            const bool black = (byte >> (7 - bit)) & 1;
            if (black && start < 0) {
                start = x;
            } else if (!black && start >= 0) {
                runs.emplace_back(start, x);
                start = -1;
            }
        }
    }
    if (start >= 0)
        runs.emplace_back(start, width);
}

// Takes the solid rectangles worth a BAR out of the picture: a row's runs
// that the rows below repeat exactly (barcode bars, lines, frames).
std::vector<QRect> TakeBars(TDotPicture& picture)
{
    struct TOpen
    {
        int Left, Right, Top;
    };
    std::vector<QRect> bars;
    std::vector<TOpen> open;
    std::vector<TOpen> next;
    std::vector<std::pair<int, int>> runs;
    auto close = [&](const TOpen& o, int bottom) {
        const QRect rect(o.Left, o.Top, o.Right - o.Left, bottom - o.Top);
        if (qint64(rect.width()) * rect.height() >= kMinBarDots)
            bars.push_back(rect);
    };
    auto* bits = reinterpret_cast<uchar*>(picture.Bits.data());
    for (int y = 0; y <= picture.Height; ++y) {
        if (y < picture.Height)
            RowRuns(bits + qsizetype(y) * picture.BytesPerRow, picture.Width, runs);
        else
            runs.clear();
        // Both lists go left to right: a run the open rectangle has
        // exactly carries it on.
        next.clear();
        size_t o = 0;
        for (const auto& [left, right] : runs) {
            while (o < open.size() && open[o].Left < left)
                close(open[o++], y);
            if (o < open.size() && open[o].Left == left && open[o].Right == right)
                next.push_back(open[o++]);
            else
                next.push_back({left, right, y});
        }
        while (o < open.size())
            close(open[o++], y);
        open.swap(next);
    }
    for (const QRect& bar : bars) {
        for (int y = bar.top(); y <= bar.bottom(); ++y) {
            uchar* row = bits + qsizetype(y) * picture.BytesPerRow;
            for (int x = bar.left(); x <= bar.right(); ++x)
                row[x >> 3] &= static_cast<uchar>(~(0x80 >> (x & 7)));
        }
    }
    return bars;
}

QByteArray Millimetres(double mm)
{
    return QByteArray::number(mm, 'f', 1) + " mm";
}

} // namespace

QByteArray TTsplEncoder::Graphic(const TDotPicture& picture) const
{
    // Bars and lines go as BAR commands, the rest (texts, pictures) as
    // bitmaps; the bars come after the bitmaps, whose white would cover
    // them.
    TDotPicture rest = picture;
    const std::vector<QRect> bars = TakeBars(rest);
    QByteArray out;
    const auto* bits = reinterpret_cast<const uchar*>(rest.Bits.constData());
    for (const TBlock& block : InkedBlocks(rest)) {
        const int bytes = block.Right - block.Left;
        out += "BITMAP " + QByteArray::number(block.Left * 8) + ',' + QByteArray::number(block.Top) + ',' +
               QByteArray::number(bytes) + ',' + QByteArray::number(block.Bottom - block.Top) + ",0,";
        // TSPL prints the dots whose bits are clear.
        const qsizetype at = out.size();
        out.resize(at + qsizetype(bytes) * (block.Bottom - block.Top));
        char* data = out.data() + at;
        for (int y = block.Top; y < block.Bottom; ++y) {
            const uchar* line = bits + qsizetype(y) * rest.BytesPerRow + block.Left;
            for (int x = 0; x < bytes; ++x)
                *data++ = static_cast<char>(~line[x]);
        }
        out += "\r\n";
    }
    for (const QRect& bar : bars)
        out += "BAR " + QByteArray::number(bar.x()) + ',' + QByteArray::number(bar.y()) + ',' +
               QByteArray::number(bar.width()) + ',' + QByteArray::number(bar.height()) + "\r\n";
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
