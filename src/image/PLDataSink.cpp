#include "image/PLDataSink.h"

#include <cstring>
#include <utility>

#include "image/PLTextException.h"

PLDataSink::~PLDataSink() = default;

void PLDataSink::Attach(std::string name, uint8_t* buffer, std::size_t capacity)
{
    m_name = std::move(name);
    m_buffer = buffer;
    m_capacity = buffer != nullptr ? capacity : 0;
    m_position = 0;
}

uint8_t* PLDataSink::GetWritePtr(std::size_t n)
{
    if (n > m_capacity - m_position)
        throw PLTextException(PL_ERR_END_OF_DATA, "Buffer overflow while encoding.\n");
    uint8_t* p = m_buffer + m_position;
    m_position += n;
    return p;
}

void PLDataSink::WriteNBytes(const void* data, std::size_t n)
{
    std::memcpy(GetWritePtr(n), data, n);
}
