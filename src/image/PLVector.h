#pragma once

#include <cstdint>
#include <cstring>

// Small fixed-size vectors of the compiler's vector extension (GCC and clang), so
// that the hot loops of the filters and the compose step run on 8 lanes at once
// with exact integer arithmetic, without target-specific intrinsics. Internal to
// the image library.

typedef uint8_t PLVec8u8 __attribute__((vector_size(8)));
typedef uint16_t PLVec8u16 __attribute__((vector_size(16)));
typedef uint8_t PLVec16u8 __attribute__((vector_size(16)));

// 8 bytes from memory of any alignment, widened to 16-bit lanes.
inline PLVec8u16 PLLoadWiden8(const uint8_t* p)
{
    PLVec8u8 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return __builtin_convertvector(bytes, PLVec8u16);
}

// 16 bytes from memory of any alignment, widened to two vectors of 16-bit lanes.
inline void PLLoadWiden16(const uint8_t* p, PLVec8u16& low, PLVec8u16& high)
{
    PLVec16u8 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    low = __builtin_convertvector(__builtin_shufflevector(bytes, bytes, 0, 1, 2, 3, 4, 5, 6, 7), PLVec8u16);
    high = __builtin_convertvector(__builtin_shufflevector(bytes, bytes, 8, 9, 10, 11, 12, 13, 14, 15), PLVec8u16);
}

// The 16-bit lanes narrowed to bytes (each lane must be below 256) and stored.
inline void PLNarrowStore8(uint8_t* p, PLVec8u16 v)
{
    const PLVec8u8 bytes = __builtin_convertvector(v, PLVec8u8);
    std::memcpy(p, &bytes, sizeof bytes);
}

// Two vectors of 16-bit lanes narrowed to 16 bytes (each lane below 256) and stored.
inline void PLNarrowStore16(uint8_t* p, PLVec8u16 low, PLVec8u16 high)
{
    const PLVec16u8 bytes = __builtin_convertvector(
        __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
        PLVec16u8);
    std::memcpy(p, &bytes, sizeof bytes);
}
