#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class PLContribDef;

// The two-pass scaler over 32-bit pixels (four bytes filtered alike): every row is
// scaled to the new width, then every column of those rows to the new height (the
// rows pass through PLStreamScaler's ring, so the intermediate picture is never
// whole). Weights are 8-bit fixed point that add up to 256 per output pixel; each
// byte is (sum of weight × byte + 128) / 256, with the horizontal result rounded to
// a byte before the vertical pass.
class C2PassScale {
public:
    // Weights of one dimension: output position u takes the source positions
    // left[u] .. left[u] + count[u] - 1 with weights weights[u × window + k].
    struct Contributions {
        int window = 0;
        std::vector<int32_t> left;
        std::vector<int32_t> count;
        std::vector<int32_t> weights;
    };

    // Called with a percentage after each source row; returning false aborts.
    using Progress = std::function<bool(int percent)>;

    // `kernel` must outlive the scaler.
    explicit C2PassScale(const PLContribDef& kernel, Progress progress = {});

    // Scales srcWidth × srcHeight pixels (rows of at least srcWidth × 4 bytes) to
    // dstWidth × dstHeight into `dstRows`. All sizes must be positive. Returns false
    // when the progress callback aborted; the destination is then incomplete.
    bool Scale(const uint8_t* const* srcRows, int32_t srcWidth, int32_t srcHeight, uint8_t* const* dstRows,
               int32_t dstWidth, int32_t dstHeight);

    // The contribution table for scaling `sourceSize` pixels to `destinationSize`.
    static Contributions BuildContributions(const PLContribDef& kernel, int32_t sourceSize,
                                            int32_t destinationSize);

    bool IsAborted() const { return m_aborted; }

private:
    bool Report(int done, int total);

    const PLContribDef& m_kernel;
    Progress m_progress;
    bool m_aborted = false;
};
