#ifndef SLYRTEST_STEREO_BUFFER_H
#define SLYRTEST_STEREO_BUFFER_H

// Buffers whose every texel says where it comes from, so that a pixel read
// back names the buffer column and row it shows: R and G hold the low
// bytes of x and y, B a marker bit and the high bits. Colours are
// 0xAABBGGRR words, rows top first as a client fills them. Sides up to 2048.

#include <cstdint>
#include <vector>

namespace slyrtest {

constexpr int kMaxCodedSide = 2048;

constexpr uint32_t codedTexel(int x, int y)
{
    return uint32_t(x & 0xff) | uint32_t(y & 0xff) << 8 |
           (0x80u | uint32_t(x >> 8 & 7) | uint32_t(y >> 8 & 7) << 3) << 16 | 0xffu << 24;
}

// False for colours no coded texel has (the black background among them).
inline bool decodeTexel(uint32_t c, int* x, int* y)
{
    const uint32_t b = c >> 16 & 0xff;
    if (!(b & 0x80) || (c >> 24) != 0xff || (b & 0x40))
        return false;
    *x = int(c & 0xff) | int(b & 7) << 8;
    *y = int(c >> 8 & 0xff) | int(b >> 3 & 7) << 8;
    return true;
}

inline std::vector<uint32_t> codedBuffer(int w, int h)
{
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * size_t(w) + size_t(x)] = codedTexel(x, y);
    return pixels;
}

// Left half one colour, right half another; w even.
inline std::vector<uint32_t> sideBySide(int w, int h, uint32_t left, uint32_t right)
{
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * size_t(w) + size_t(x)] = x < w / 2 ? left : right;
    return pixels;
}

} // namespace slyrtest

#endif // SLYRTEST_STEREO_BUFFER_H
