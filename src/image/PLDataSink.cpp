/*
 * Keeps a running write position against a fixed capacity and gets the actual memory from the
 * subclass's Space.
 */
#include "image/PLDataSink.h"

#include <cstring>
#include <utility>

#include "image/PLTextException.h"

PLDataSink::PLDataSink(std::string name, std::size_t capacity) : m_name(std::move(name)), m_capacity(capacity) {}

PLDataSink::~PLDataSink() = default;

uint8_t* PLDataSink::GetWritePtr(std::size_t n)
{
    // Comparing against the room left, rather than position + n, cannot overflow, since the
    // position never passes the capacity.
    if (n > m_capacity - m_position)
        throw PLTextException(PL_ERR_END_OF_DATA, "Buffer overflow while encoding.\n");
    uint8_t* p = Space(n);
    // The position moves only after Space has returned.
    m_position += n;
    return p;
}

void PLDataSink::WriteNBytes(const void* data, std::size_t n)
{
    std::memcpy(GetWritePtr(n), data, n);
}
