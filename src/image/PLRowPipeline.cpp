/*
 * A ring of bands for one producer and one worker. The producer fills band m_produced modulo the
 * ring size once fewer than that many bands are outstanding, then raises m_produced. The worker
 * consumes band m_consumed and raises it. Each side bumps its event counter after publishing, and
 * the other side sleeps on that counter, which it read before its checks.
 */
#include "image/PLRowPipeline.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Rows of a progressive picture come out faster than the worker fits them.
constexpr std::size_t kBands = 16;
constexpr std::size_t kBandBytes = 256 * 1024;
// As many rows as the JPEG decoder hands over at once.
constexpr std::size_t kMaxBandRows = 32;

}

// Rows per band are 256 KiB divided by the row size, kept within 1 to 32. For example, 16000-byte
// rows give 262144 / 16000 = 16 rows, and 400-byte rows are capped at 32.
PLRowPipeline::PLRowPipeline(std::size_t rowBytes, Consumer consumer)
    : m_rowBytes(rowBytes),
      m_bandRows(static_cast<int32_t>(std::clamp<std::size_t>(kBandBytes / rowBytes, 1, kMaxBandRows))),
      m_consumer(std::move(consumer)), m_bands(kBands)
{
    for (Band& band : m_bands) {
        // Not cleared: every row is written before it is queued.
        band.pixels.reset(new uint8_t[m_rowBytes * static_cast<std::size_t>(m_bandRows)]);
        band.rows.resize(static_cast<std::size_t>(m_bandRows));
        for (std::size_t r = 0; r < band.rows.size(); ++r)
            band.rows[r] = band.pixels.get() + r * m_rowBytes;
    }
    // The worker starts last, after every band and the consumer exist, because Run reads them at
    // once.
    m_worker = std::thread([this] { Run(); });
}

PLRowPipeline::~PLRowPipeline()
{
    // After Finish the worker is already joined, so there is nothing left to stop.
    if (!m_worker.joinable())
        return;
    // Run returns at its next check even with bands still queued, so those rows are dropped.
    m_stopping.store(true, std::memory_order_release);
    Signal();
    m_worker.join();
}

bool PLRowPipeline::Worthwhile(std::size_t rowBytes)
{
    static const bool twoCores = std::thread::hardware_concurrency() >= 2;
    return twoCores && rowBytes > 0 && rowBytes <= kBandBytes;
}

void PLRowPipeline::Signal()
{
    // The counter changes before the notify, so a side that read the old value sleeps only until
    // this bump.
    m_producerEvents.fetch_add(1, std::memory_order_release);
    m_producerEvents.notify_one();
}

PLRowPipeline::Band& PLRowPipeline::WaitForFreeBand()
{
    // Only the producer writes m_produced, so a relaxed read of its own value is enough.
    const uint64_t produced = m_produced.load(std::memory_order_relaxed);
    for (;;) {
        // Read first, so a change after the checks below ends the wait at once.
        const uint64_t events = m_workerEvents.load(std::memory_order_acquire);
        if (m_failed.load(std::memory_order_acquire))
            std::rethrow_exception(m_error);
        // The band lies outside the queued ones, so the worker does not read it.
        if (produced - m_consumed.load(std::memory_order_acquire) < m_bands.size())
            return m_bands[produced % m_bands.size()];
        // The ring is full, for example produced 20 and consumed 4 with 16 bands. This sleeps
        // until the worker consumes a band or fails, either of which moves m_workerEvents away
        // from the value read above.
        m_workerEvents.wait(events, std::memory_order_acquire);
    }
}

void PLRowPipeline::Queue(int32_t count)
{
    const uint64_t produced = m_produced.load(std::memory_order_relaxed);
    // The count is written before the release store of m_produced, so a worker that sees the new
    // total also sees this count and the band's rows.
    m_bands[produced % m_bands.size()].count = count;
    m_produced.store(produced + 1, std::memory_order_release);
    Signal();
}

uint8_t* const* PLRowPipeline::Acquire(int32_t& rows)
{
    rows = std::clamp(rows, 1, m_bandRows);
    // Acquire does not queue. Push's WaitForFreeBand then returns this same band, because
    // m_produced has not moved.
    return WaitForFreeBand().rows.data();
}

void PLRowPipeline::Push(const uint8_t* const* rows, int32_t count)
{
    for (int32_t done = 0; done < count;) {
        Band& band = WaitForFreeBand();
        const int32_t n = std::min(m_bandRows, count - done);
        // Rows that are the band's own pointers were written in place, so they are not copied.
        // Other rows are copied in slices of at most m_bandRows.
        if (rows + done != band.rows.data()) {
            for (int32_t r = 0; r < n; ++r)
                std::memcpy(band.rows[static_cast<std::size_t>(r)], rows[done + r], m_rowBytes);
        }
        Queue(n);
        done += n;
    }
}

void PLRowPipeline::Finish()
{
    // Finishing lets the worker drain every queued band before it returns. The join then makes
    // whatever the consumer wrote visible here.
    m_finishing.store(true, std::memory_order_release);
    Signal();
    m_worker.join();
    if (m_failed.load(std::memory_order_acquire))
        std::rethrow_exception(m_error);
}

void PLRowPipeline::Run()
{
    uint64_t consumed = 0;
    for (;;) {
        // Read first, so a change after the checks below ends the wait at once.
        const uint64_t events = m_producerEvents.load(std::memory_order_acquire);
        // Stopping wins over queued bands. Finishing ends only once consumed equals produced.
        if (m_stopping.load(std::memory_order_acquire))
            return;
        if (consumed == m_produced.load(std::memory_order_acquire)) {
            if (m_finishing.load(std::memory_order_acquire))
                return;
            m_producerEvents.wait(events, std::memory_order_acquire);
            continue;
        }
        const Band& band = m_bands[consumed % m_bands.size()];
        try {
            // The band stays the worker's during the call, since m_consumed moves only afterwards.
            m_consumer(band.rows.data(), band.count);
        } catch (...) {
            // m_error is set before the release store of m_failed, so a producer that reads true
            // also sees the exception. The worker then returns without consuming more.
            m_error = std::current_exception();
            m_failed.store(true, std::memory_order_release);
            m_workerEvents.fetch_add(1, std::memory_order_release);
            m_workerEvents.notify_one();
            return;
        }
        // Publishing the new count frees the band, and the event bump wakes a producer waiting for
        // it.
        m_consumed.store(++consumed, std::memory_order_release);
        m_workerEvents.fetch_add(1, std::memory_order_release);
        m_workerEvents.notify_one();
    }
}
