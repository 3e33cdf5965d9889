#pragma once

#include <cstdint>
#include <memory>

#include "image/C2PassScale.h"

class PLContribDef;

// The two-pass scaler fed one source row at a time, top first: each row is scaled
// to the new width at once, and each output row is written as soon as the source
// rows it needs have arrived. Only a few scaled rows are kept, so a picture can be
// resized while it is being decoded, without the whole source in memory. The
// results are exactly those of C2PassScale, which runs on it (both live in
// C2PassScale.cpp, where the pass kernels are).
class PLStreamScaler {
public:
    // Output rows go to `dstRows` (dstHeight rows of dstWidth × 4 bytes), which must
    // outlive the scaler. All sizes must be positive.
    PLStreamScaler(const PLContribDef& kernel, int32_t srcWidth, int32_t srcHeight, int32_t dstWidth,
                   int32_t dstHeight, uint8_t* const* dstRows);
    ~PLStreamScaler();

    // Adds the next source row of srcWidth × 4 bytes. Rows past srcHeight are ignored.
    void PushRow(const uint8_t* row);
    int32_t GetRowsPushed() const { return m_pushed; }
    // Output rows written so far: rows 0 .. GetRowsWritten() - 1 are final.
    int32_t GetRowsWritten() const { return m_nextOutput; }

private:
    struct Tables;

    void EmitReadyRows();

    int32_t m_srcHeight;
    int32_t m_dstWidth;
    int32_t m_dstHeight;
    uint8_t* const* m_dstRows;
    std::unique_ptr<Tables> m_tables;
    int32_t m_pushed = 0;
    int32_t m_nextOutput = 0;
};
