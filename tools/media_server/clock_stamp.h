#pragma once

// A wall-clock time written into a video picture as a row of 64 black and
// white blocks of 16 x 16 pixels at its top left, large enough to survive
// video compression: 8 blocks of a fixed mark, then 56 bits of microseconds
// since the epoch, most significant first. The media server stamps the
// teacher's picture with it on request; a player on the same machine reads
// it back to measure how old a frame is when it arrives.

#include <cstdint>

namespace clock_stamp {

constexpr int kBlock = 16;
constexpr int kBits = 64;
constexpr int kTimeBits = 56;
constexpr std::uint8_t kMark = 0xA5;

inline bool bitAt(std::int64_t micros, int index)
{
    if (index < 8)
        return (kMark >> (7 - index)) & 1;
    return (std::uint64_t(micros) >> (kTimeBits - 1 - (index - 8))) & 1;
}

// Into an 8-bit luma plane (as of I420 pictures).
inline bool writeLuma(std::uint8_t *plane, int stride, int width, int height, std::int64_t micros)
{
    if (width < kBits * kBlock || height < kBlock)
        return false;
    for (int i = 0; i < kBits; ++i) {
        const std::uint8_t value = bitAt(micros, i) ? 235 : 16;
        for (int y = 0; y < kBlock; ++y)
            for (int x = 0; x < kBlock; ++x)
                plane[y * stride + i * kBlock + x] = value;
    }
    return true;
}

// Grey under the blocks in a half-size chroma plane (as of I420 pictures), so
// the picture's colours do not tint them.
inline void neutralChroma(std::uint8_t *plane, int stride)
{
    for (int y = 0; y < kBlock / 2; ++y)
        for (int x = 0; x < kBits * kBlock / 2; ++x)
            plane[y * stride + x] = 128;
}

// From packed 24-bit rows; false when the mark is not there or a block is
// neither clearly dark nor clearly light.
inline bool readBgr(const std::uint8_t *pixels, int width, int height, std::int64_t &micros)
{
    if (width < kBits * kBlock || height < kBlock)
        return false;
    std::uint64_t time = 0;
    for (int i = 0; i < kBits; ++i) {
        const std::uint8_t *pixel = pixels + (std::int64_t(kBlock / 2) * width + i * kBlock + kBlock / 2) * 3;
        const int level = (pixel[0] + pixel[1] + pixel[2]) / 3;
        if (level > 80 && level < 176)
            return false;
        const bool bit = level >= 176;
        if (i < 8) {
            if (bit != bool((kMark >> (7 - i)) & 1))
                return false;
        } else {
            time = (time << 1) | (bit ? 1 : 0);
        }
    }
    micros = std::int64_t(time);
    return true;
}

} // namespace clock_stamp
