#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Hands decoded rows to a consumer that runs on a worker thread, so the work done
// with the rows (fitting, composing) overlaps the decoding of the next ones. The
// rows pass through a ring of bands that the worker takes in order: a decoder can
// write straight into the band Acquire hands out, other rows are copied by Push.
// Memory is bounded by the ring (sixteen bands of at most 256 KiB): enough for
// the rows a progressive JPEG picture pours out at once after decoding all its
// scans. The two threads share no lock: each
// side publishes its count of bands and sleeps on the other's (std::atomic wait),
// so handing over a band never blocks either side.
//
// Threads: one producer thread (the one that constructs the pipeline) calls
// Acquire, Push, Finish and the destructor; nothing else may be called from
// another thread. The consumer runs on the pipeline's own worker thread, one band
// at a time, and must not call the pipeline. What the consumer writes may be read
// by the producer only after Finish (or the destructor) has joined the worker.
// A band belongs to the producer until Push queues it and to the worker until it
// is consumed; the counts published with release/acquire order hand it over.
class PLRowPipeline {
public:
    // Receives rows of the width given to the constructor, top first; the rows are
    // valid during the call only. May throw: the pipeline then stops and Acquire,
    // Push or Finish rethrows the exception on the calling thread.
    using Consumer = std::function<void(const uint8_t* const* rows, int32_t count)>;

    // Starts the worker. `rowBytes` must be positive and Worthwhile(rowBytes).
    PLRowPipeline(std::size_t rowBytes, Consumer consumer);
    // Stops the worker and joins it; rows not yet consumed are dropped.
    ~PLRowPipeline();
    PLRowPipeline(const PLRowPipeline&) = delete;
    PLRowPipeline& operator=(const PLRowPipeline&) = delete;

    // The rows of a free band for up to `rows` rows, lowering `rows` to what the
    // band holds; Push with these rows then queues them without a copy. Waits
    // while the ring is full; rethrows the consumer's exception once it has failed.
    uint8_t* const* Acquire(int32_t& rows);
    // Queues `count` rows: the band from Acquire as it is, any other rows as
    // copies. Waits and rethrows as Acquire does.
    void Push(const uint8_t* const* rows, int32_t count);
    // Waits until every queued row is consumed and joins the worker; rethrows the
    // consumer's exception.
    void Finish();

    // True where a second thread can run beside the decoder and a band holds at
    // least one row of `rowBytes`. With one core the consumer is better called
    // directly; so are rows longer than a band (only a BMP picture can be that
    // wide), which would make the ring as large as sixteen such rows.
    static bool Worthwhile(std::size_t rowBytes);

private:
    struct Band {
        std::unique_ptr<uint8_t[]> pixels;
        std::vector<uint8_t*> rows;
        int32_t count = 0;
    };

    // The band the producer fills next, once the worker has freed it.
    Band& WaitForFreeBand();
    void Queue(int32_t count);
    // Raises what the producer's side did (a band queued, finishing, stopping).
    void Signal();
    void Run();

    std::size_t m_rowBytes;
    int32_t m_bandRows;
    Consumer m_consumer;
    std::vector<Band> m_bands;
    // Written by the producer only.
    std::atomic<uint64_t> m_produced{0};
    std::atomic<bool> m_finishing{false}; // no more rows come: end once the ring is empty
    std::atomic<bool> m_stopping{false};  // end now
    std::atomic<uint64_t> m_producerEvents{0};
    // Written by the worker only; m_error before m_failed.
    std::atomic<uint64_t> m_consumed{0};
    std::atomic<bool> m_failed{false};
    std::exception_ptr m_error;
    std::atomic<uint64_t> m_workerEvents{0};
    std::thread m_worker;
};
