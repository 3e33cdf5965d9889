#include "image/C2PassScale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "image/PLContribDef.h"

namespace {

// The temporary image between the passes, kept per thread so that repeated
// resizes (one per slideshow picture) do not fault in fresh pages every time.
std::vector<uint8_t>& Scratch()
{
    thread_local std::vector<uint8_t> buffer;
    return buffer;
}

inline uint8_t Round(uint32_t sum)
{
    return static_cast<uint8_t>((sum + 128) >> 8);
}

// One row: dstWidth output pixels from the source row.
void ScaleRow(const uint8_t* in, uint8_t* out, const C2PassScale::Contributions& c, int32_t dstWidth)
{
    const int window = c.window;
    for (int32_t u = 0; u < dstWidth; ++u) {
        const uint8_t* p = in + 4 * static_cast<std::size_t>(c.left[u]);
        const int32_t* w = c.weights.data() + static_cast<std::size_t>(u) * static_cast<std::size_t>(window);
        const int32_t n = c.count[u];
        uint32_t b = 0, g = 0, r = 0, a = 0;
        for (int32_t k = 0; k < n; ++k) {
            const auto weight = static_cast<uint32_t>(w[k]);
            b += weight * p[0];
            g += weight * p[1];
            r += weight * p[2];
            a += weight * p[3];
            p += 4;
        }
        out[0] = Round(b);
        out[1] = Round(g);
        out[2] = Round(r);
        out[3] = Round(a);
        out += 4;
    }
}

// One output row of the vertical pass: the weighted sum of whole source rows, so
// the inner loops run along memory.
void ScaleColumnsIntoRow(const uint8_t* const* rows, uint8_t* out, uint32_t* sums, std::size_t bytes,
                         const int32_t* weights, int32_t first, int32_t count)
{
    std::memset(sums, 0, bytes * sizeof(uint32_t));
    for (int32_t k = 0; k < count; ++k) {
        const auto weight = static_cast<uint32_t>(weights[k]);
        const uint8_t* in = rows[first + k];
        for (std::size_t i = 0; i < bytes; ++i)
            sums[i] += weight * in[i];
    }
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = Round(sums[i]);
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
    const Contributions across = BuildContributions(m_kernel, srcWidth, dstWidth);
    const Contributions down = BuildContributions(m_kernel, srcHeight, dstHeight);

    // Horizontal pass into the temporary image of srcHeight rows.
    const std::size_t tempStride = 4 * static_cast<std::size_t>(dstWidth);
    std::vector<uint8_t>& temp = Scratch();
    temp.resize(tempStride * static_cast<std::size_t>(srcHeight));
    std::vector<const uint8_t*> tempRows(static_cast<std::size_t>(srcHeight));
    for (int32_t y = 0; y < srcHeight; ++y) {
        uint8_t* row = temp.data() + tempStride * static_cast<std::size_t>(y);
        ScaleRow(srcRows[y], row, across, dstWidth);
        tempRows[static_cast<std::size_t>(y)] = row;
        if (!Report(y + 1, srcHeight + dstHeight))
            return false;
    }

    // Vertical pass into the destination.
    std::vector<uint32_t> sums(tempStride);
    for (int32_t v = 0; v < dstHeight; ++v) {
        const int32_t* weights = down.weights.data() + static_cast<std::size_t>(v) * static_cast<std::size_t>(down.window);
        ScaleColumnsIntoRow(tempRows.data(), dstRows[v], sums.data(), tempStride, weights, down.left[v],
                            down.count[v]);
        if (!Report(srcHeight + v + 1, srcHeight + dstHeight))
            return false;
    }
    return true;
}
