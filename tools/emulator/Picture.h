#ifndef SLYR_EMULATOR_PICTURE_H
#define SLYR_EMULATOR_PICTURE_H

// An RGBA picture in GL's order: row 0 is the bottom row, each pixel one
// 0xAABBGGRR word, exactly as glReadPixels hands it over. PNG files are
// top-down, so reading and writing flips.

#include <cstdint>
#include <string>
#include <vector>

namespace slyremu {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Picture() = default;
    Picture(int w, int h, uint32_t fill = 0xff000000u)
        : width(w)
        , height(h)
        , pixels(size_t(w) * size_t(h), fill)
    {
    }

    bool empty() const { return width <= 0 || height <= 0; }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    uint32_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
};

constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return (r & 0xff) | (g & 0xff) << 8 | (b & 0xff) << 16 | (a & 0xff) << 24;
}

// Largest picture side read: what the platform's buffers can hold.
const int kMaxPictureSide = 4096;

// Reads a PNG of any colour type and depth into RGBA, from a regular file
// of bounded size; on failure returns false and says why in *error.
bool readPng(const std::string& path, Picture* out, std::string* error);
// The same from the file's bytes; name is for messages.
bool decodePng(const std::string& bytes, const std::string& name, Picture* out, std::string* error);
bool writePng(const std::string& path, const Picture& picture, std::string* error);

// What each eye gets through the panel. Lines are the mask's lines: even
// rows (row type) or even columns (column type); every line is repeated over
// the row or column after it, so the picture has the frame's size again.
Picture linesView(const Picture& frame, bool rowType);
Picture betweenView(const Picture& frame, bool rowType);

// Nearest-neighbour resize, for fitting an input picture to a layer.
Picture resized(const Picture& in, int width, int height);

} // namespace slyremu

#endif
