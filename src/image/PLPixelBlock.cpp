/*
 * Blocks of 1 MiB and up are anonymous mappings populated in one call; smaller blocks come from
 * calloc. m_mapped records which was used, so Release frees each block the right way.
 */
#include "image/PLPixelBlock.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace {

// From this size on, blocks are mapped directly.
constexpr std::size_t kMapThreshold = std::size_t{1} << 20;

}

PLPixelBlock::~PLPixelBlock()
{
    Release();
}

void PLPixelBlock::Allocate(std::size_t size)
{
    // At the same size the block is only cleared. New memory from mmap or calloc is already zero.
    if (m_data != nullptr && size == m_size) {
        std::memset(m_data, 0, size);
        return;
    }
    Release();
    if (size >= kMapThreshold) {
        void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (map == MAP_FAILED)
            throw std::bad_alloc();
        m_data = static_cast<uint8_t*>(map);
        m_mapped = true;
    } else {
        // A request of zero bytes still asks for one byte, so a null result can only mean failure.
        m_data = static_cast<uint8_t*>(std::calloc(1, size == 0 ? 1 : size));
        if (m_data == nullptr)
            throw std::bad_alloc();
        m_mapped = false;
    }
    m_size = size;
}

void PLPixelBlock::Release()
{
    if (m_data == nullptr)
        return;
    if (m_mapped)
        ::munmap(m_data, m_size);
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
}
