#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Hands decoded rows to a consumer that runs on a worker thread, so the work done
// with the rows (fitting, composing) overlaps the decoding of the next ones. Push
// copies the rows into a small ring of bands and returns at once unless the ring
// is full; the worker takes the bands in order. Memory is bounded by the ring
// (four bands of at most 256 KiB, or of one row where a row is larger).
class PLRowPipeline {
public:
    // Receives rows of the width given to the constructor, top first; the rows are
    // valid during the call only. May throw: the pipeline then stops and Push or
    // Finish rethrows the exception on the calling thread.
    using Consumer = std::function<void(const uint8_t* const* rows, int32_t count)>;

    // Starts the worker. `rowBytes` must be positive.
    PLRowPipeline(std::size_t rowBytes, Consumer consumer);
    // Stops the worker and joins it; rows not yet consumed are dropped.
    ~PLRowPipeline();
    PLRowPipeline(const PLRowPipeline&) = delete;
    PLRowPipeline& operator=(const PLRowPipeline&) = delete;

    // Queues copies of `count` rows, waiting (without spinning) while the ring is
    // full. Rethrows the consumer's exception once it has failed.
    void Push(const uint8_t* const* rows, int32_t count);
    // Waits until every queued row is consumed and joins the worker; rethrows the
    // consumer's exception.
    void Finish();

    // True where a second thread can run beside the decoder; with one core the
    // consumer is better called directly.
    static bool Worthwhile();

private:
    struct Band {
        std::vector<uint8_t> pixels;
        std::vector<const uint8_t*> rows;
        int32_t count = 0;
    };

    void Run();
    // The band the worker takes next, or nullptr when it is to end.
    Band* WaitForBand();

    std::size_t m_rowBytes;
    int32_t m_bandRows;
    Consumer m_consumer;
    std::vector<Band> m_bands;
    std::mutex m_mutex;
    std::condition_variable m_bandQueued; // the worker waits on it
    std::condition_variable m_bandFreed;  // Push waits on it
    std::size_t m_head = 0;   // the band the worker consumes next
    std::size_t m_queued = 0; // bands queued and not yet consumed
    bool m_finishing = false; // no more rows come: end once the ring is empty
    bool m_stopping = false;  // end now
    std::exception_ptr m_error;
    std::thread m_worker;
};
