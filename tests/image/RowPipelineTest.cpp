// The row pipeline driven directly, as a decoder drives it: its two threads share
// bands without a lock, so this test also runs under ThreadSanitizer
// (scripts/test.sh --tsan), where a missing hand-over shows up as a data race.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "image/PLRowPipeline.h"

namespace {

constexpr std::size_t kRowBytes = 4096;

// Row `index` holds its index in every byte pair, so any row that arrives torn,
// twice or out of order is seen.
void FillRow(uint8_t* row, uint32_t index)
{
    for (std::size_t i = 0; i + 4 <= kRowBytes; i += 4)
        std::memcpy(row + i, &index, 4);
}

bool RowIs(const uint8_t* row, uint32_t index)
{
    std::vector<uint8_t> expected(kRowBytes);
    FillRow(expected.data(), index);
    return std::memcmp(row, expected.data(), kRowBytes) == 0;
}

// Far more rows than the ring holds, so both sides wait for each other many times.
constexpr uint32_t kRows = 3000;

TEST(RowPipeline, EveryRowArrivesOnceInOrderWhetherCopiedOrWrittenInPlace)
{
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "copied");
        uint32_t next = 0;
        bool intact = true;
        // Written on the worker, read here after Finish has joined it.
        PLRowPipeline pipeline(kRowBytes, [&](const uint8_t* const* rows, int32_t count) {
            for (int32_t r = 0; r < count; ++r)
                intact = intact && RowIs(rows[r], next++);
        });
        std::vector<uint8_t> own(kRowBytes * 7);
        std::vector<const uint8_t*> ownRows;
        for (std::size_t r = 0; r < 7; ++r)
            ownRows.push_back(own.data() + r * kRowBytes);
        for (uint32_t done = 0; done < kRows;) {
            // Batches of 1 to 7 rows, as a decoder's output varies.
            int32_t count = static_cast<int32_t>(std::min<uint32_t>(1 + done % 7, kRows - done));
            if (inPlace) {
                uint8_t* const* band = pipeline.Acquire(count);
                for (int32_t r = 0; r < count; ++r)
                    FillRow(band[r], done + static_cast<uint32_t>(r));
                pipeline.Push(band, count);
            } else {
                for (int32_t r = 0; r < count; ++r)
                    FillRow(own.data() + static_cast<std::size_t>(r) * kRowBytes, done + static_cast<uint32_t>(r));
                pipeline.Push(ownRows.data(), count);
            }
            done += static_cast<uint32_t>(count);
        }
        pipeline.Finish();
        EXPECT_EQ(next, kRows);
        EXPECT_TRUE(intact);
    }
}

TEST(RowPipeline, AFailingConsumerStopsThePipelineAndTheProducerGetsItsError)
{
    PLRowPipeline pipeline(kRowBytes, [](const uint8_t* const*, int32_t) { throw std::runtime_error("fit failed"); });
    std::vector<uint8_t> row(kRowBytes);
    const uint8_t* rows[] = {row.data()};
    // The ring takes the first bands before the failure is seen; the error comes
    // back at a later Push or at Finish at the latest.
    EXPECT_THROW(
        {
            for (int i = 0; i < 100; ++i)
                pipeline.Push(rows, 1);
            pipeline.Finish();
        },
        std::runtime_error);
}

TEST(RowPipeline, DestroyedWithoutFinishStopsTheWorker)
{
    int consumed = 0;
    {
        PLRowPipeline pipeline(kRowBytes, [&](const uint8_t* const*, int32_t count) { consumed += count; });
        std::vector<uint8_t> row(kRowBytes);
        const uint8_t* rows[] = {row.data()};
        for (int i = 0; i < 40; ++i)
            pipeline.Push(rows, 1);
    }
    // Joined: no access to `consumed` from the worker after this point.
    EXPECT_LE(consumed, 40);
}

TEST(RowPipeline, WorthwhileOnlyForRowsThatFitABand)
{
    const bool twoCores = std::thread::hardware_concurrency() >= 2;
    EXPECT_FALSE(PLRowPipeline::Worthwhile(0));
    EXPECT_EQ(PLRowPipeline::Worthwhile(kRowBytes), twoCores);
    EXPECT_EQ(PLRowPipeline::Worthwhile(256 * 1024), twoCores);
    EXPECT_FALSE(PLRowPipeline::Worthwhile(256 * 1024 + 1));
}

}
