#include "image/C2PassScale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "image/PLContribDef.h"
#include "image/PLStreamScaler.h"
#include "image/PLVector.h"

namespace {

// The horizontal pass works on pairs of taps: the weights of each output pixel
// are laid out as 16-bit lanes, four for each of two taps, over a fixed number of
// taps (padded with zero weights, the window slid inside the line). All sums stay
// below 65536 because the weights are non-negative and add up to 256, so 16-bit
// lanes are exact.
struct PairTable {
    int pairs = 0;
    std::vector<int32_t> start;
    std::vector<PLVec8u16> weights; // pairs per output pixel
};

// The taps of output pixel u without the zero weights at either end (which add
// nothing), as first source position and count.
void NonZeroTaps(const C2PassScale::Contributions& c, std::size_t u, int32_t& first, int32_t& count)
{
    const int32_t* w = c.weights.data() + u * static_cast<std::size_t>(c.window);
    int32_t begin = 0;
    int32_t end = c.count[u];
    while (end - begin > 1 && w[begin] == 0)
        ++begin;
    while (end - begin > 1 && w[end - 1] == 0)
        --end;
    first = c.left[u] + begin;
    count = end - begin;
}

// False when the line is shorter than the padded window (the plain path is used).
bool BuildPairTable(const C2PassScale::Contributions& c, int32_t sourceSize, PairTable& table)
{
    const std::size_t outputs = c.left.size();
    int32_t taps = 0;
    for (std::size_t u = 0; u < outputs; ++u) {
        int32_t first = 0;
        int32_t count = 0;
        NonZeroTaps(c, u, first, count);
        taps = std::max(taps, count);
    }
    taps += taps & 1;
    if (taps > sourceSize)
        return false;
    table.pairs = taps / 2;
    table.start = c.left; // same length; the values are set below
    table.weights = std::vector<PLVec8u16>(outputs * static_cast<std::size_t>(table.pairs));
    for (std::size_t u = 0; u < outputs; ++u) {
        int32_t first = 0;
        int32_t count = 0;
        NonZeroTaps(c, u, first, count);
        const int32_t start = std::min(first, sourceSize - taps);
        table.start[u] = start;
        const int32_t* w = c.weights.data() + u * static_cast<std::size_t>(c.window) + (first - c.left[u]);
        PLVec8u16* out = table.weights.data() + u * static_cast<std::size_t>(table.pairs);
        for (int32_t k = 0; k < count; ++k) {
            const int32_t slot = first - start + k;
            for (int lane = 0; lane < 4; ++lane)
                out[slot / 2][(slot & 1) * 4 + lane] = static_cast<uint16_t>(w[k]);
        }
    }
    return true;
}

void ScaleRowPairs(const uint8_t* in, uint8_t* out, const PairTable& table, int32_t dstWidth)
{
    const PLVec8u16 half = {128, 128, 128, 128, 128, 128, 128, 128};
    const PLVec8u16* weights = table.weights.data();
    const int pairs = table.pairs;
    int32_t u = 0;
    // Two output pixels per step, so the rounding and the store use whole vectors.
    if (pairs == 2) {
        // Up to four taps (every shrink by less than half with the bilinear
        // kernel): one 16-byte load per output pixel.
        for (; u + 1 < dstWidth; u += 2) {
            PLVec8u16 p0, p1, q0, q1;
            PLLoadWiden16(in + 4 * static_cast<std::size_t>(table.start[u]), p0, p1);
            PLLoadWiden16(in + 4 * static_cast<std::size_t>(table.start[u + 1]), q0, q1);
            const PLVec8u16 first = p0 * weights[0] + p1 * weights[1];
            const PLVec8u16 second = q0 * weights[2] + q1 * weights[3];
            weights += 4;
            const PLVec8u16 sums = __builtin_shufflevector(first, second, 0, 1, 2, 3, 8, 9, 10, 11)
                + __builtin_shufflevector(first, second, 4, 5, 6, 7, 12, 13, 14, 15);
            PLNarrowStore8(out + 4 * static_cast<std::size_t>(u), (sums + half) >> 8);
        }
    }
    for (; u + 1 < dstWidth; u += 2) {
        PLVec8u16 first = {};
        PLVec8u16 second = {};
        const uint8_t* p = in + 4 * static_cast<std::size_t>(table.start[u]);
        const uint8_t* q = in + 4 * static_cast<std::size_t>(table.start[u + 1]);
        for (int j = 0; j < pairs; ++j) {
            first += PLLoadWiden8(p + 8 * j) * weights[j];
            second += PLLoadWiden8(q + 8 * j) * weights[pairs + j];
        }
        weights += 2 * pairs;
        const PLVec8u16 sums = __builtin_shufflevector(first, second, 0, 1, 2, 3, 8, 9, 10, 11)
            + __builtin_shufflevector(first, second, 4, 5, 6, 7, 12, 13, 14, 15);
        PLNarrowStore8(out + 4 * static_cast<std::size_t>(u), (sums + half) >> 8);
    }
    if (u < dstWidth) {
        PLVec8u16 acc = {};
        const uint8_t* p = in + 4 * static_cast<std::size_t>(table.start[u]);
        for (int j = 0; j < pairs; ++j)
            acc += PLLoadWiden8(p + 8 * j) * weights[j];
        const PLVec8u16 sums = acc + __builtin_shufflevector(acc, acc, 4, 5, 6, 7, 0, 1, 2, 3);
        const PLVec8u16 rounded = (sums + half) >> 8;
        for (int lane = 0; lane < 4; ++lane)
            out[4 * static_cast<std::size_t>(u) + static_cast<std::size_t>(lane)] = static_cast<uint8_t>(rounded[lane]);
    }
}

// One row, tap by tap: for lines shorter than the window.
void ScaleRowPlain(const uint8_t* in, uint8_t* out, const C2PassScale::Contributions& c, int32_t dstWidth)
{
    for (int32_t u = 0; u < dstWidth; ++u) {
        const uint8_t* p = in + 4 * static_cast<std::size_t>(c.left[u]);
        const int32_t* w = c.weights.data() + static_cast<std::size_t>(u) * static_cast<std::size_t>(c.window);
        uint32_t sums[4] = {};
        for (int32_t k = 0; k < c.count[u]; ++k)
            for (int ch = 0; ch < 4; ++ch)
                sums[ch] += static_cast<uint32_t>(w[k]) * p[4 * k + ch];
        for (int ch = 0; ch < 4; ++ch)
            out[4 * static_cast<std::size_t>(u) + static_cast<std::size_t>(ch)] = static_cast<uint8_t>((sums[ch] + 128) >> 8);
    }
}

// One output row of the vertical pass: the weighted sum of whole source rows, so
// the inner loops run along memory, 8 bytes at a time on 16-bit lanes (exact, as
// above). Works in blocks that keep the sums in the first-level cache.
void ScaleColumnsIntoRow(const uint8_t* const* rows, uint8_t* out, PLVec8u16* sums, std::size_t bytes,
                         const int32_t* weights, int32_t first, int32_t count)
{
    constexpr std::size_t kBlock = 4096;
    const PLVec8u16 half = {128, 128, 128, 128, 128, 128, 128, 128};
    const std::size_t whole = bytes & ~std::size_t{7};
    for (std::size_t begin = 0; begin < whole; begin += kBlock) {
        const std::size_t n = std::min(kBlock, whole - begin) / 8;
        const uint8_t* in0 = rows[first] + begin;
        const auto w0 = static_cast<uint16_t>(weights[0]);
        for (std::size_t i = 0; i < n; ++i)
            sums[i] = PLLoadWiden8(in0 + 8 * i) * w0 + half;
        for (int32_t k = 1; k < count; ++k) {
            const uint8_t* in = rows[first + k] + begin;
            const auto weight = static_cast<uint16_t>(weights[k]);
            for (std::size_t i = 0; i < n; ++i)
                sums[i] += PLLoadWiden8(in + 8 * i) * weight;
        }
        for (std::size_t i = 0; i < n; ++i)
            PLNarrowStore8(out + begin + 8 * i, sums[i] >> 8);
    }
    for (std::size_t i = whole; i < bytes; ++i) {
        uint32_t sum = 128;
        for (int32_t k = 0; k < count; ++k)
            sum += static_cast<uint32_t>(weights[k]) * rows[first + k][i];
        out[i] = static_cast<uint8_t>(sum >> 8);
    }
}

}

C2PassScale::C2PassScale(const PLContribDef& kernel, Progress progress)
    : m_kernel(kernel), m_progress(std::move(progress))
{
}

C2PassScale::Contributions C2PassScale::BuildContributions(const PLContribDef& kernel, int32_t sourceSize,
                                                           int32_t destinationSize)
{
    Contributions c;
    const double scale = static_cast<double>(destinationSize) / static_cast<double>(sourceSize);
    double width = kernel.GetWidth();
    double factor = 1.0;
    if (scale < 1.0) {
        width = width / scale;
        factor = scale;
    }
    c.window = 2 * static_cast<int>(std::ceil(width)) + 1;
    c.left.resize(static_cast<std::size_t>(destinationSize));
    c.count.resize(static_cast<std::size_t>(destinationSize));
    c.weights.assign(static_cast<std::size_t>(destinationSize) * static_cast<std::size_t>(c.window), 0);
    for (int32_t u = 0; u < destinationSize; ++u) {
        const double centre = (u + 0.5) / scale - 0.5;
        int32_t left = static_cast<int32_t>(std::floor(centre - width));
        int32_t right = static_cast<int32_t>(std::ceil(centre + width));
        if (left < 0)
            left = 0;
        if (right > sourceSize - 1)
            right = sourceSize - 1;
        if (right - left + 1 > c.window) {
            if (left < sourceSize)
                ++left;
            else
                --right;
        }
        int32_t* weights = c.weights.data() + static_cast<std::size_t>(u) * static_cast<std::size_t>(c.window);
        const int32_t count = right - left + 1;
        int32_t total = 0;
        for (int32_t k = 0; k < count; ++k) {
            const double x = centre - (left + k);
            weights[k] = static_cast<int32_t>(factor * kernel.Filter(factor * x) * 256.0);
            total += weights[k];
        }
        if (total == 0) {
            // Shrinking below about 1/164 truncates every weight to 0, which would
            // make the picture black: take the source pixel nearest the centre.
            const auto nearest = static_cast<int32_t>(std::lround(centre));
            weights[std::clamp(nearest, left, right) - left] = 256;
            total = 256;
        }
        if (total > 0) {
            int32_t sum = 0;
            for (int32_t k = 0; k + 1 < count; ++k) {
                weights[k] = weights[k] * 256 / total;
                sum += weights[k];
            }
            weights[count - 1] = 256 - sum;
        }
        c.left[u] = left;
        c.count[u] = count;
    }
    return c;
}

bool C2PassScale::Report(int done, int total)
{
    if (!m_progress)
        return true;
    if (!m_progress(static_cast<int>(100LL * done / total)))
        m_aborted = true;
    return !m_aborted;
}

bool C2PassScale::Scale(const uint8_t* const* srcRows, int32_t srcWidth, int32_t srcHeight,
                        uint8_t* const* dstRows, int32_t dstWidth, int32_t dstHeight)
{
    m_aborted = false;
    PLStreamScaler stream(m_kernel, srcWidth, srcHeight, dstWidth, dstHeight, dstRows);
    for (int32_t y = 0; y < srcHeight; ++y) {
        stream.PushRow(srcRows[y]);
        if (!Report(y + 1, srcHeight))
            return false;
    }
    return true;
}

// The stream's tables: the contributions of both passes, the horizontal pass's
// pair table, and a ring of scaled rows large enough for every output row.
struct PLStreamScaler::Tables {
    C2PassScale::Contributions across;
    PairTable pairs;
    bool usePairs = false;
    std::vector<int32_t> first;      // per output row: first source row with weight
    std::vector<int32_t> count;      // per output row: source rows with weight
    std::vector<int32_t> readyAfter; // per output row: rows that must have arrived
    std::vector<const int32_t*> weights;
    C2PassScale::Contributions down;
    int32_t ringRows = 0;
    std::size_t stride = 0;
    std::vector<uint8_t> ring;
    std::vector<const uint8_t*> window;
    std::vector<PLVec8u16> sums;
};

PLStreamScaler::PLStreamScaler(const PLContribDef& kernel, int32_t srcWidth, int32_t srcHeight, int32_t dstWidth,
                               int32_t dstHeight, uint8_t* const* dstRows)
    : m_srcHeight(srcHeight), m_dstWidth(dstWidth), m_dstHeight(dstHeight),
      m_dstRows(dstRows), m_tables(std::make_unique<Tables>())
{
    Tables& t = *m_tables;
    t.across = C2PassScale::BuildContributions(kernel, srcWidth, dstWidth);
    t.usePairs = BuildPairTable(t.across, srcWidth, t.pairs);
    t.down = C2PassScale::BuildContributions(kernel, srcHeight, dstHeight);
    const auto outputs = static_cast<std::size_t>(dstHeight);
    t.first.resize(outputs);
    t.count.resize(outputs);
    t.readyAfter.resize(outputs);
    t.weights.resize(outputs);
    int32_t ready = 0;
    int32_t widest = 1;
    for (std::size_t v = 0; v < outputs; ++v) {
        NonZeroTaps(t.down, v, t.first[v], t.count[v]);
        t.weights[v] = t.down.weights.data() + v * static_cast<std::size_t>(t.down.window) + (t.first[v] - t.down.left[v]);
        ready = std::max(ready, t.first[v] + t.count[v]);
        t.readyAfter[v] = ready;
        // When row v is made, the newest row in the ring is ready - 1 and the oldest
        // it needs is first[v].
        widest = std::max(widest, ready - t.first[v]);
        widest = std::max(widest, t.count[v]);
    }
    t.ringRows = widest;
    t.stride = 4 * static_cast<std::size_t>(dstWidth);
    t.ring.resize(t.stride * static_cast<std::size_t>(t.ringRows));
    t.window.resize(static_cast<std::size_t>(t.ringRows));
    t.sums.resize(4096 / 8);
}

PLStreamScaler::~PLStreamScaler() = default;

void PLStreamScaler::PushRow(const uint8_t* row)
{
    if (m_pushed >= m_srcHeight)
        return;
    Tables& t = *m_tables;
    uint8_t* scaled = t.ring.data() + t.stride * static_cast<std::size_t>(m_pushed % t.ringRows);
    if (t.usePairs)
        ScaleRowPairs(row, scaled, t.pairs, m_dstWidth);
    else
        ScaleRowPlain(row, scaled, t.across, m_dstWidth);
    ++m_pushed;
    EmitReadyRows();
}

void PLStreamScaler::EmitReadyRows()
{
    Tables& t = *m_tables;
    while (m_nextOutput < m_dstHeight && t.readyAfter[static_cast<std::size_t>(m_nextOutput)] <= m_pushed) {
        const auto v = static_cast<std::size_t>(m_nextOutput);
        for (int32_t k = 0; k < t.count[v]; ++k)
            t.window[static_cast<std::size_t>(k)] =
                t.ring.data() + t.stride * static_cast<std::size_t>((t.first[v] + k) % t.ringRows);
        ScaleColumnsIntoRow(t.window.data(), m_dstRows[m_nextOutput], t.sums.data(), t.stride, t.weights[v], 0,
                            t.count[v]);
        ++m_nextOutput;
    }
}
