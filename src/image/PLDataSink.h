#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/PLObject.h"

// Output bytes for an encoder, up to a capacity fixed when the sink is opened.
// Writing past it throws PLTextException code 11 "Buffer overflow while
// encoding.\n".
class PLDataSink : public PLObject {
public:
    ~PLDataSink() override;
    PLDataSink(const PLDataSink&) = delete;
    PLDataSink& operator=(const PLDataSink&) = delete;

    // Room for the next `n` bytes, to be filled by the caller before the next call;
    // the position moves past them.
    uint8_t* GetWritePtr(std::size_t n);
    void WriteNBytes(const void* data, std::size_t n);
    std::size_t GetDataSize() const { return m_position; }
    const std::string& GetName() const { return m_name; }

    // Finishes the output.
    virtual void Close() = 0;

protected:
    PLDataSink(std::string name, std::size_t capacity);

    // Memory for `n` more bytes at the end of the output.
    virtual uint8_t* Space(std::size_t n) = 0;

private:
    std::string m_name;
    std::size_t m_capacity;
    std::size_t m_position = 0;
};
