#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/PLObject.h"

// Input bytes for a decoder: a name for messages and a block of memory that stays
// valid while the source is open. Reads never go past the end: they throw
// PLTextException code 11 "End of file reached while decoding.\n" instead.
class PLDataSource : public PLObject {
public:
    ~PLDataSource() override;

    const std::string& GetName() const { return m_name; }
    std::size_t GetFileSize() const { return m_size; }
    std::size_t GetPosition() const { return m_position; }
    std::size_t GetRemaining() const { return m_size - m_position; }
    // The whole data (GetFileSize() bytes).
    const uint8_t* GetData() const { return m_data; }

    // The next `n` bytes, and moves past them; throws code 11 when fewer remain.
    const uint8_t* ReadNBytes(std::size_t n);
    void Skip(std::size_t n) { ReadNBytes(n); }
    // Moves to an absolute position inside the data (code 11 past the end).
    void Seek(std::size_t position);

    // Releases the data. Safe to call more than once.
    virtual void Close();

    // Throws code 11 with its fixed text.
    [[noreturn]] static void ThrowEndOfData();

protected:
    PLDataSource() = default;
    void Attach(std::string name, const uint8_t* data, std::size_t size);

private:
    std::string m_name;
    const uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_position = 0;
};
