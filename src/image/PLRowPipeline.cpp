#include "image/PLRowPipeline.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kBands = 4;
constexpr std::size_t kBandBytes = 256 * 1024;
// As many rows as the JPEG decoder hands over at once.
constexpr std::size_t kMaxBandRows = 32;

}

PLRowPipeline::PLRowPipeline(std::size_t rowBytes, Consumer consumer)
    : m_rowBytes(rowBytes),
      m_bandRows(static_cast<int32_t>(std::clamp<std::size_t>(kBandBytes / rowBytes, 1, kMaxBandRows))),
      m_consumer(std::move(consumer)), m_bands(kBands)
{
    for (Band& band : m_bands) {
        band.pixels.resize(m_rowBytes * static_cast<std::size_t>(m_bandRows));
        band.rows.resize(static_cast<std::size_t>(m_bandRows));
        for (std::size_t r = 0; r < band.rows.size(); ++r)
            band.rows[r] = band.pixels.data() + r * m_rowBytes;
    }
    m_worker = std::thread([this] { Run(); });
}

PLRowPipeline::~PLRowPipeline()
{
    if (!m_worker.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_bandQueued.notify_one();
    m_worker.join();
}

bool PLRowPipeline::Worthwhile()
{
    static const bool twoCores = std::thread::hardware_concurrency() >= 2;
    return twoCores;
}

void PLRowPipeline::Push(const uint8_t* const* rows, int32_t count)
{
    for (int32_t done = 0; done < count;) {
        std::size_t slot = 0;
        {
            std::unique_lock lock(m_mutex);
            m_bandFreed.wait(lock, [this] { return m_queued < m_bands.size() || m_error; });
            if (m_error)
                std::rethrow_exception(m_error);
            slot = (m_head + m_queued) % m_bands.size();
        }
        // The slot lies outside the queued bands, so the worker does not read it.
        Band& band = m_bands[slot];
        band.count = std::min(m_bandRows, count - done);
        for (int32_t r = 0; r < band.count; ++r)
            std::memcpy(band.pixels.data() + static_cast<std::size_t>(r) * m_rowBytes, rows[done + r], m_rowBytes);
        done += band.count;
        {
            const std::lock_guard lock(m_mutex);
            ++m_queued;
        }
        m_bandQueued.notify_one();
    }
}

void PLRowPipeline::Finish()
{
    {
        const std::lock_guard lock(m_mutex);
        m_finishing = true;
    }
    m_bandQueued.notify_one();
    m_worker.join();
    if (m_error)
        std::rethrow_exception(m_error);
}

PLRowPipeline::Band* PLRowPipeline::WaitForBand()
{
    std::unique_lock lock(m_mutex);
    m_bandQueued.wait(lock, [this] { return m_queued > 0 || m_finishing || m_stopping; });
    if (m_stopping || m_queued == 0)
        return nullptr;
    return &m_bands[m_head];
}

void PLRowPipeline::Run()
{
    while (Band* band = WaitForBand()) {
        try {
            m_consumer(band->rows.data(), band->count);
        } catch (...) {
            {
                const std::lock_guard lock(m_mutex);
                m_error = std::current_exception();
            }
            m_bandFreed.notify_one();
            return;
        }
        {
            const std::lock_guard lock(m_mutex);
            m_head = (m_head + 1) % m_bands.size();
            --m_queued;
        }
        m_bandFreed.notify_one();
    }
}
