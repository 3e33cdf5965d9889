/*
 * Walks a borrowed block of memory with a position, throwing code 11 on any read or seek past the
 * end.
 */
#include "image/PLDataSource.h"

#include <utility>

#include "image/PLTextException.h"

PLDataSource::~PLDataSource() = default;

void PLDataSource::ThrowEndOfData()
{
    throw PLTextException(PL_ERR_END_OF_DATA, "End of file reached while decoding.\n");
}

void PLDataSource::Attach(std::string name, const uint8_t* data, std::size_t size)
{
    m_name = std::move(name);
    m_data = data;
    // A null block gets size 0, so every read of one or more bytes throws.
    m_size = data != nullptr ? size : 0;
    m_position = 0;
}

const uint8_t* PLDataSource::ReadNBytes(std::size_t n)
{
    // Checking against the remaining count avoids overflow in position + n. A read of 0 bytes
    // always succeeds.
    if (n > GetRemaining())
        ThrowEndOfData();
    const uint8_t* p = m_data + m_position;
    m_position += n;
    return p;
}

void PLDataSource::Seek(std::size_t position)
{
    // Seeking to exactly the size is allowed; the next nonempty read then throws.
    if (position > m_size)
        ThrowEndOfData();
    m_position = position;
}

void PLDataSource::Close()
{
    // The name is kept after closing, so it is still available for messages.
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
}
