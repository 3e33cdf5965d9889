#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/PLObject.h"

// Output bytes for an encoder: a buffer of fixed capacity. Writing past it throws
// PLTextException code 11 "Buffer overflow while encoding.\n".
class PLDataSink : public PLObject {
public:
    ~PLDataSink() override;
    PLDataSink(const PLDataSink&) = delete;
    PLDataSink& operator=(const PLDataSink&) = delete;

    // Room for the next `n` bytes, to be filled by the caller; the position moves
    // past them.
    uint8_t* GetWritePtr(std::size_t n);
    void WriteNBytes(const void* data, std::size_t n);
    std::size_t GetDataSize() const { return m_position; }
    const std::string& GetName() const { return m_name; }

    // Finishes the output; the subclass stores what was written.
    virtual void Close() = 0;

protected:
    PLDataSink() = default;
    void Attach(std::string name, uint8_t* buffer, std::size_t capacity);
    uint8_t* GetBuffer() const { return m_buffer; }

private:
    std::string m_name;
    uint8_t* m_buffer = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_position = 0;
};
