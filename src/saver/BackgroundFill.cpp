#include "saver/BackgroundFill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace saver {

namespace {

using Colour = std::array<double, 3>; // blue, green, red

// The image seen as lines: pixel (u, v) is at u along a line and on line v. A row
// plane has u = x; a column plane has u = y, so one routine fills both ways.
struct Plane {
    uchar* base;
    qsizetype uStep;
    qsizetype vStep;
    int uSize;

    std::uint32_t* At(int u, int v) const
    {
        return reinterpret_cast<std::uint32_t*>(base + u * uStep + v * vStep);
    }
};

Colour ColourOf(std::uint32_t pixel)
{
    return {static_cast<double>(pixel & 0xFF), static_cast<double>((pixel >> 8) & 0xFF),
            static_cast<double>((pixel >> 16) & 0xFF)};
}

double Level(const Colour& c)
{
    return c[0] + c[1] + c[2];
}

std::uint32_t PixelOf(const Colour& c)
{
    std::uint32_t pixel = 0xFF000000u;
    for (std::size_t ch = 0; ch < 3; ++ch)
        pixel |= static_cast<std::uint32_t>(std::clamp(std::lround(c[ch]), 0L, 255L)) << (8 * ch);
    return pixel;
}

// Correlations between an edge and the texture: below the loose one the edge
// shows no texture, above the close one it shows the texture for certain.
constexpr double kLooseCorrelation = 0.4;
constexpr double kCloseCorrelation = 0.7;

class LineExtender {
public:
    LineExtender(const Plane& plane, int canvasBegin, int canvasEnd, const BackgroundTexture& texture)
        : m_plane(plane)
        , m_begin(canvasBegin)
        , m_end(canvasEnd)
        , m_texture(texture)
    {
        const int canvasLength = m_end - m_begin;
        m_depth = std::clamp(texture.edgeDepth, 1, canvasLength);
        // Tiles of whole pixels: a tile a fraction of a pixel longer or shorter
        // than the weave's period keeps its contrast, where resampling would
        // blur it, and each side starts its tiles at its own seam.
        const long tile = std::lround(texture.period);
        m_textured = texture.period >= 2.0 && tile < canvasLength;
        m_tile = m_textured ? static_cast<int>(tile) : 1;
        const long endPhase = std::lround(std::fmod(static_cast<double>(canvasLength), m_textured ? texture.period : 1.0));
        m_endPhase = static_cast<int>(endPhase % m_tile);
    }

    // Fills positions [0, begin) and [end, uSize) of lines [vBegin, vEnd).
    void Fill(int vBegin, int vEnd)
    {
        if (m_begin > 0)
            FillSide(vBegin, vEnd, Side::Start, 0, m_begin);
        if (m_end < m_plane.uSize)
            FillSide(vBegin, vEnd, Side::End, m_end, m_plane.uSize);
    }

private:
    enum class Side { Start, End };

    // Which pixel of the canvas's first tile continues the weave at u, counted
    // from the seam of `side`.
    int PhaseAt(int u, Side side) const
    {
        const int fromSeam = side == Side::Start ? u - m_begin : u - m_end + m_endPhase;
        return ((fromSeam % m_tile) + m_tile) % m_tile;
    }

    Colour Texture(int phase, int v) const { return ColourOf(*m_plane.At(m_begin + phase, v)); }

    // The mean of the texture over one tile of line v.
    Colour TextureMean(int v) const
    {
        Colour sum{};
        for (int i = 0; i < m_tile; ++i) {
            const Colour c = Texture(i, v);
            for (std::size_t ch = 0; ch < 3; ++ch)
                sum[ch] += c[ch];
        }
        for (double& s : sum)
            s /= m_tile;
        return sum;
    }

    // What the edge of one line says: its mean colour, the mean of the texture
    // at the same positions and over a whole tile, and both as a straight line
    // through the edge's pixels gives them at the seam (an edge that darkens
    // towards the seam goes on from its last pixel, not from its middle).
    struct EdgeStats {
        Colour edgeMean{};
        Colour textureMean{};
        Colour periodMean{};
        Colour edgeAtSeam{};
        Colour textureAtSeam{};

        // How far the edge and the texture at the same positions lie from the
        // texture's mean over the line: where the edge shows the weave, the two
        // go together along the edge.
        double Level() const { return saver::Level(edgeMean) - saver::Level(periodMean); }
        double TextureLevel() const { return saver::Level(textureMean) - saver::Level(periodMean); }
    };

    EdgeStats MeasureEdge(int v, Side side) const
    {
        EdgeStats stats;
        const int n = m_depth;
        // Pixel k of the edge lies k pixels inside the seam.
        const auto positionOf = [&](int k) { return side == Side::Start ? m_begin + k : m_end - 1 - k; };
        const double meanK = (n - 1) / 2.0;
        double sumKK = 0.0;
        Colour edgeSlope{}, textureSlope{};
        for (int k = 0; k < n; ++k) {
            const int u = positionOf(k);
            const Colour a = ColourOf(*m_plane.At(u, v));
            const Colour t = Texture(PhaseAt(u, side), v);
            for (std::size_t ch = 0; ch < 3; ++ch) {
                stats.edgeMean[ch] += a[ch] / n;
                stats.textureMean[ch] += t[ch] / n;
                edgeSlope[ch] += (k - meanK) * a[ch];
                textureSlope[ch] += (k - meanK) * t[ch];
            }
            sumKK += (k - meanK) * (k - meanK);
        }
        for (std::size_t ch = 0; ch < 3; ++ch) {
            const double toSeam = sumKK > 0.0 ? meanK / sumKK : 0.0;
            stats.edgeAtSeam[ch] = stats.edgeMean[ch] - edgeSlope[ch] * toSeam;
            stats.textureAtSeam[ch] = stats.textureMean[ch] - textureSlope[ch] * toSeam;
        }
        stats.periodMean = TextureMean(v);
        return stats;
    }

    // Running sums along the edge of the edge's deviation e and the texture's t,
    // so any run of lines gives their covariance and variances.
    struct EdgeSums {
        std::vector<double> e, t, ee, tt, et;

        explicit EdgeSums(const std::vector<EdgeStats>& stats)
        {
            for (std::vector<double>* sum : {&e, &t, &ee, &tt, &et})
                sum->assign(stats.size() + 1, 0.0);
            for (std::size_t i = 0; i < stats.size(); ++i) {
                const double level = stats[i].Level();
                const double texture = stats[i].TextureLevel();
                e[i + 1] = e[i] + level;
                t[i + 1] = t[i] + texture;
                ee[i + 1] = ee[i] + level * level;
                tt[i + 1] = tt[i] + texture * texture;
                et[i + 1] = et[i] + level * texture;
            }
        }
    };

    // How strongly the texture shows at the edge over lines [first, last), 0 to
    // 1: how far the edge's deviation varies against the texture's, trusted
    // only where the two go together closely. Along the edge the texture varies
    // over a whole period, while a smooth panel, a drawn line or compression
    // noise does not follow it: such lines get the edge's tone alone. The weave
    // does not repeat exactly, so the ratio of the two spreads measures its
    // strength better than the slope between them, which the mismatch lowers.
    static double Strength(const EdgeSums& sums, std::size_t first, std::size_t last)
    {
        const double n = static_cast<double>(last - first);
        const auto over = [&](const std::vector<double>& sum) { return sum[last] - sum[first]; };
        const double covariance = over(sums.et) - over(sums.e) * over(sums.t) / n;
        const double variance = over(sums.tt) - over(sums.t) * over(sums.t) / n;
        const double edgeVariance = over(sums.ee) - over(sums.e) * over(sums.e) / n;
        // A texture that barely varies tells nothing.
        if (variance <= n || edgeVariance <= 0.0)
            return 0.0;
        const double correlation = covariance / std::sqrt(variance * edgeVariance);
        const double trust = std::clamp((correlation - kLooseCorrelation) / (kCloseCorrelation - kLooseCorrelation),
                                        0.0, 1.0);
        return trust * std::min(1.0, std::sqrt(edgeVariance / variance));
    }

    // Fills positions [fillBegin, fillEnd) of lines [vBegin, vEnd) beyond the
    // seam of `side`.
    void FillSide(int vBegin, int vEnd, Side side, int fillBegin, int fillEnd)
    {
        const int lines = vEnd - vBegin;
        std::vector<EdgeStats> stats(static_cast<std::size_t>(lines));
        for (int v = vBegin; v < vEnd; ++v)
            stats[static_cast<std::size_t>(v - vBegin)] = MeasureEdge(v, side);
        const EdgeSums sums(stats);

        std::vector<int> phases;
        phases.reserve(static_cast<std::size_t>(fillEnd - fillBegin));
        for (int u = fillBegin; u < fillEnd; ++u)
            phases.push_back(PhaseAt(u, side));

        for (int line = 0; line < lines; ++line) {
            const int v = vBegin + line;
            const auto first = static_cast<std::size_t>(std::max(0, line - m_texture.poolRadius));
            const auto last = static_cast<std::size_t>(std::min(lines, line + m_texture.poolRadius + 1));
            const double strength = m_textured ? Strength(sums, first, last) : 0.0;
            const EdgeStats& s = stats[static_cast<std::size_t>(line)];
            // The tone the edge would have at the seam without its texture.
            Colour tone;
            for (std::size_t ch = 0; ch < 3; ++ch)
                tone[ch] = s.edgeAtSeam[ch] - strength * (s.textureAtSeam[ch] - s.periodMean[ch]);

            for (int u = fillBegin; u < fillEnd; ++u) {
                Colour c = tone;
                if (strength > 0.0) {
                    const Colour t = Texture(phases[static_cast<std::size_t>(u - fillBegin)], v);
                    for (std::size_t ch = 0; ch < 3; ++ch)
                        c[ch] += strength * (t[ch] - s.periodMean[ch]);
                }
                *m_plane.At(u, v) = PixelOf(c);
            }
        }
    }

    Plane m_plane;
    int m_begin;
    int m_end;
    BackgroundTexture m_texture;
    int m_depth = 1;
    bool m_textured = false;
    int m_tile = 1;     // pixels of the canvas's first tile, repeated
    int m_endPhase = 0; // where in the weave's period the canvas ends
};

}

void ContinueBeyondCanvas(QImage& image, const QRect& canvas, const BackgroundTexture& texture)
{
    if (image.depth() != 32)
        return;
    const QRect inside = canvas.intersected(image.rect());
    if (inside.isEmpty())
        return;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();

    const Plane rows{bits, 4, stride, image.width()};
    LineExtender(rows, inside.left(), inside.right() + 1, texture).Fill(inside.top(), inside.bottom() + 1);

    const Plane columns{bits, stride, 4, image.height()};
    LineExtender(columns, inside.top(), inside.bottom() + 1, texture).Fill(0, image.width());
}

}
