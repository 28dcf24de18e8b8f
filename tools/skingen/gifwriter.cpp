/*
 * Encodes one image as a single-frame GIF89a byte array. encodeGif flattens the pixels against a
 * matte and counts the colours. buildPalette reduces those counts by weighted median cut, and
 * nearest maps each opaque pixel to a palette index through a per-colour cache. lzw then packs the
 * indices through BitWriter, and encodeGif wraps the result in the header, colour table and
 * length-prefixed data blocks. When any pixel falls below the alpha cut, one palette slot after
 * the opaque colours is kept for transparency.
 */
#include "gifwriter.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace velmo::skingen {

namespace {

struct Box
{
    std::vector<QRgb> colours; // distinct colours, each listed once
    std::vector<int> weights;  // pixel count per colour
};

int channel(QRgb c, int which)
{
    return which == 0 ? qRed(c) : which == 1 ? qGreen(c) : qBlue(c);
}

// Median cut over the distinct colours, weighted by how often each occurs.
QList<QRgb> buildPalette(const QHash<QRgb, int> &histogram, int maxColours)
{
    // Histogram entries are copied into a vector; with no entries the palette is empty, and with
    // at most maxColours distinct colours each colour becomes an entry unchanged.
    std::vector<std::pair<QRgb, int>> sorted;
    sorted.reserve(size_t(histogram.size()));
    for (auto it = histogram.constBegin(); it != histogram.constEnd(); ++it)
        sorted.emplace_back(it.key(), it.value());
    // A QHash iterates in no fixed order; sort so the palette is the same on every run.
    std::sort(sorted.begin(), sorted.end());
    QList<QRgb> palette;
    if (sorted.empty())
        return palette;
    if (int(sorted.size()) <= maxColours) {
        for (const auto &[c, n] : sorted)
            palette << c;
        return palette;
    }

    std::vector<Box> boxes(1);
    for (const auto &[c, n] : sorted) {
        boxes[0].colours.push_back(c);
        boxes[0].weights.push_back(n);
    }
    // Each pass splits one box in two, so the loop ends at maxColours boxes, or earlier when no
    // box holds two colours.
    while (int(boxes.size()) < maxColours) {
        // Split the box with the widest channel range (ties: the first such box).
        int best = -1, bestRange = 0, bestChannel = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            if (boxes[i].colours.size() < 2)
                continue;
            for (int ch = 0; ch < 3; ++ch) {
                int lo = 255, hi = 0;
                for (QRgb c : boxes[i].colours) {
                    lo = std::min(lo, channel(c, ch));
                    hi = std::max(hi, channel(c, ch));
                }
                if (hi - lo > bestRange) {
                    bestRange = hi - lo;
                    best = i;
                    bestChannel = ch;
                }
            }
        }
        if (best < 0)
            break;
        Box &box = boxes[best];
        std::vector<int> order(box.colours.size());
        for (int i = 0; i < int(order.size()); ++i)
            order[i] = i;
        // stable_sort keeps colours with equal channel values in their sorted order, so the split
        // comes out the same on every run.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return channel(box.colours[a], bestChannel) < channel(box.colours[b], bestChannel);
        });
        long long total = 0;
        for (int w : box.weights)
            total += w;
        long long running = 0;
        // The cut is the first point where the running weight reaches half the total, but never
        // past the last colour, so both halves are non-empty; weights 1, 1, 6 (total 8) reach only
        // 2 before the loop stops, giving cut 2 and halves {1, 1} and {6}.
        size_t cut = 1;
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            running += box.weights[order[i]];
            cut = i + 1;
            if (running * 2 >= total)
                break;
        }
        Box low, high;
        for (size_t i = 0; i < order.size(); ++i) {
            Box &target = i < cut ? low : high;
            target.colours.push_back(box.colours[order[i]]);
            target.weights.push_back(box.weights[order[i]]);
        }
        boxes[best] = std::move(low);
        boxes.push_back(std::move(high));
    }
    for (const Box &box : boxes) {
        long long r = 0, g = 0, b = 0, n = 0;
        for (size_t i = 0; i < box.colours.size(); ++i) {
            r += qRed(box.colours[i]) * (long long)box.weights[i];
            g += qGreen(box.colours[i]) * (long long)box.weights[i];
            b += qBlue(box.colours[i]) * (long long)box.weights[i];
            n += box.weights[i];
        }
        // Each palette entry is the rounded weighted mean of its box: red 0 with weight 1 and red
        // 100 with weight 3 gives (300 + 2) / 4 = 75.
        palette << qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n));
    }
    return palette;
}

// Linear search by weighted squared RGB distance, with green counted most; on a tie the lower
// index wins.
int nearest(const QList<QRgb> &palette, QRgb c)
{
    int best = 0;
    int bestDistance = INT32_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(c) - qRed(palette[i]);
        const int dg = qGreen(c) - qGreen(palette[i]);
        const int db = qBlue(c) - qBlue(palette[i]);
        const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

class BitWriter
{
public:
    // Packs codes least significant bit first: new bits go above those already held, and each full
    // byte is moved out; with codes of at most 12 bits and fewer than 8 bits left over, the 32-bit
    // accumulator never overflows.
    void put(int code, int bits)
    {
        m_accumulator |= uint32_t(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            m_bytes.push_back(char(m_accumulator & 0xff));
            m_accumulator >>= 8;
            m_count -= 8;
        }
    }
    QByteArray finish()
    {
        if (m_count > 0)
            m_bytes.push_back(char(m_accumulator & 0xff));
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    uint32_t m_accumulator = 0;
    int m_count = 0;
};

// Variable-width LZW as GIF wants it: 8-bit minimum code size, codes up to 12 bits,
// the table restarted with a clear code when it fills up.
QByteArray lzw(const std::vector<uint8_t> &indices)
{
    constexpr int minCodeSize = 8;
    constexpr int clearCode = 1 << minCodeSize;
    constexpr int endCode = clearCode + 1;
    BitWriter out;
    int codeSize = minCodeSize + 1;
    int nextCode = endCode + 1;
    // Keys join the current code and the next byte; codes stay below 4096, so every key fits well
    // inside an int.
    QHash<int, int> table; // (prefix << 8 | byte) -> code
    out.put(clearCode, codeSize);
    int current = -1;
    for (uint8_t byte : indices) {
        if (current < 0) {
            current = byte;
            continue;
        }
        const int key = (current << 8) | byte;
        const auto found = table.constFind(key);
        if (found != table.constEnd()) {
            current = *found;
            continue;
        }
        // On a miss, the longest known string is emitted and its one-byte extension gets the next
        // code; the width grows by one bit once nextCode reaches the current width's limit, up to
        // 12.
        out.put(current, codeSize);
        table.insert(key, nextCode);
        if (nextCode >= (1 << codeSize) && codeSize < 12)
            ++codeSize;
        ++nextCode;
        // The clear code goes out at the 12-bit width before the width drops back to 9.
        if (nextCode == 4096) {
            out.put(clearCode, codeSize);
            table.clear();
            codeSize = minCodeSize + 1;
            nextCode = endCode + 1;
        }
        current = byte;
    }
    if (current >= 0)
        out.put(current, codeSize);
    out.put(endCode, codeSize);
    return out.finish();
}

void putWord(QByteArray &out, int value)
{
    out.push_back(char(value & 0xff));
    out.push_back(char((value >> 8) & 0xff));
}

} // namespace

QByteArray encodeGif(const QImage &source, const QColor &matte, int alphaCut)
{
    // A null image or a side over 65535 returns an empty array, since each dimension is stored as
    // a 16-bit word.
    if (source.isNull() || source.width() > 0xffff || source.height() > 0xffff)
        return {};
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();

    // Flatten: transparent, or blended onto the matte and fully opaque.
    std::vector<QRgb> flat(size_t(w) * h);
    bool anyTransparent = false;
    QHash<QRgb, int> histogram;
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb px = line[x];
            const int a = qAlpha(px);
            QRgb out = 0;
            // Pixels below alphaCut become 0 in flat and stay out of the histogram; the rest are
            // blended, e.g. red 200 at alpha 128 over matte red 22 gives (25600 + 2794 + 127) /
            // 255 = 111.
            if (a < alphaCut) {
                anyTransparent = true;
            } else {
                const auto mix = [a](int fg, int bg) {
                    return (fg * a + bg * (255 - a) + 127) / 255;
                };
                out = qRgb(mix(qRed(px), matte.red()), mix(qGreen(px), matte.green()),
                           mix(qBlue(px), matte.blue()));
                ++histogram[out];
            }
            flat[size_t(y) * w + x] = out;
        }
    }
    // With transparency the palette gets at most 255 colours, so the transparent entry appended
    // next lands at index 255 or below and fits in one byte.
    QList<QRgb> palette = buildPalette(histogram, anyTransparent ? 255 : 256);
    const int transparentIndex = anyTransparent ? int(palette.size()) : -1;
    if (anyTransparent)
        palette << qRgb(0, 0, 0);
    if (palette.isEmpty())
        palette << qRgb(0, 0, 0);

    // Opaque pixels are matched only against the real colours, never the transparent slot; the
    // cache computes each distinct colour's nearest entry once.
    const QList<QRgb> opaquePalette = anyTransparent ? palette.mid(0, palette.size() - 1) : palette;
    std::vector<uint8_t> indices(flat.size());
    QHash<QRgb, int> cache;
    for (size_t i = 0; i < flat.size(); ++i) {
        const int y = int(i / w), x = int(i % w);
        const int a = qAlpha(image.pixel(x, y));
        if (a < alphaCut) {
            indices[i] = uint8_t(transparentIndex);
            continue;
        }
        auto it = cache.constFind(flat[i]);
        if (it == cache.constEnd())
            it = cache.insert(flat[i], nearest(opaquePalette, flat[i]));
        indices[i] = uint8_t(*it);
    }

    QByteArray out("GIF89a");
    putWord(out, w);
    putWord(out, h);
    out.push_back(char(0xf7)); // global table of 256 entries, 8 bits per primary
    out.push_back(char(0));    // background index
    out.push_back(char(0));    // square pixels
    // The table is always written with 256 entries, padded with black, to match the size the flags
    // byte declares.
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
        out.push_back(char(qRed(c)));
        out.push_back(char(qGreen(c)));
        out.push_back(char(qBlue(c)));
    }
    // This block follows only when some pixel is transparent, and it carries transparentIndex.
    if (anyTransparent) {
        out.append("\x21\xf9\x04", 3);
        out.push_back(char(0x01)); // transparent colour flag, no disposal
        putWord(out, 0);
        out.push_back(char(transparentIndex));
        out.push_back(char(0));
    }
    out.push_back(char(0x2c));
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, w);
    putWord(out, h);
    out.push_back(char(0)); // no local table, not interlaced
    out.push_back(char(8)); // LZW minimum code size
    const QByteArray data = lzw(indices);
    // LZW output is split into blocks of at most 255 bytes, each preceded by its length; the
    // single zero byte after the loop is an empty block that ends the sequence.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - at);
        out.push_back(char(n));
        out.append(data.constData() + at, n);
    }
    out.push_back(char(0));
    out.push_back(char(0x3b));
    return out;
}

} // namespace velmo::skingen
