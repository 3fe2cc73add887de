/*
 * Reads and writes PNG files through libpng's simplified API and derives new pictures from a
 * frame. Decoding and encoding both flip the rows, so a picture that is read and written again
 * keeps its way up. linesView and betweenView are one routine, eyeView, with a different choice of
 * source line.
 */
#include "Picture.h"

#include "Input.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace slyremu {

namespace {

// Takes the pixel from the line a row or column belongs to (line = true) or
// from the one just after the line; an odd last row has no partner and
// repeats the nearest one that exists.
Picture eyeView(const Picture& frame, bool rowType, bool line)
{
    Picture out(frame.width, frame.height);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            int sx = x, sy = y;
            // c refers to whichever coordinate the barrier divides, so one rule serves rows and
            // columns and the other coordinate passes through.
            int& c = rowType ? sy : sx;
            const int limit = rowType ? frame.height : frame.width;
            // Clearing the lowest bit maps 4 and 5 to 4; setting it maps both to 5. With a limit
            // of 5, position 4 would ask for 5 and is brought back to 4, so both views show the
            // unpaired line there.
            c = line ? (c & ~1) : (c | 1);
            if (c >= limit)
                c = limit - 1;
            out.at(x, y) = frame.at(sx, sy);
        }
    }
    return out;
}

} // namespace

bool readPng(const std::string& path, Picture* out, std::string* error)
{
    std::string bytes;
    if (!readRegularFile(path, kMaxPngBytes, &bytes, error))
        return false;
    return decodePng(bytes, path, out, error);
}

// *out is assigned after a full decode, so a failure leaves the caller's picture as it was.
bool decodePng(const std::string& bytes, const std::string& name, Picture* out, std::string* error)
{
    png_image image;
    // libpng requires the structure zeroed and the version set before the read begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        *error = name + " is not a readable PNG picture: " + image.message;
        return false;
    }
    // The header alone is known at this point. Checking the sides before allocating bounds the
    // buffer at 4096 * 4096 * 4 bytes, 64 MiB.
    if (image.width == 0 || image.height == 0 || image.width > png_uint_32(kMaxPictureSide) ||
        image.height > png_uint_32(kMaxPictureSide)) {
        // Leaving between begin and finish has to release libpng's state by hand.
        png_image_free(&image);
        *error = name + ": picture size out of range (1 to " + std::to_string(kMaxPictureSide) +
                 " pixels a side)";
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // 16-bit samples without gAMA or sRGB are sRGB like every other picture
    // here, not linear light.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    Picture picture(int(image.width), int(image.height));
    // The size macro uses image.format, so the format must be set first.
    std::vector<uint8_t> rgbaBytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgbaBytes.data(), 0, nullptr)) {
        *error = name + " could not be decoded: " + image.message;
        png_image_free(&image);
        return false;
    }
    for (int r = 0; r < picture.height; ++r) {
        const uint8_t* src = rgbaBytes.data() + size_t(r) * picture.width * 4;
        for (int x = 0; x < picture.width; ++x, src += 4)
            picture.at(x, picture.height - 1 - r) = rgba(src[0], src[1], src[2], src[3]);
    }
    *out = std::move(picture);
    return true;
}

bool writePng(const std::string& path, const Picture& picture, std::string* error)
{
    // Rows are packed without padding, which is what the stride of 0 passed to libpng below means.
    std::vector<uint8_t> bytes(size_t(picture.width) * picture.height * 4);
    for (int r = 0; r < picture.height; ++r) {
        uint8_t* dst = bytes.data() + size_t(r) * picture.width * 4;
        for (int x = 0; x < picture.width; ++x, dst += 4) {
            const uint32_t c = picture.at(x, picture.height - 1 - r);
            // Taking the bytes by shifts gives R, G, B, A on a host of either byte order:
            // 0xff0000ff is written as 255, 0, 0, 255, opaque red.
            dst[0] = c & 0xff;
            dst[1] = c >> 8 & 0xff;
            dst[2] = c >> 16 & 0xff;
            dst[3] = c >> 24 & 0xff;
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGBA;
    // Pictures for looking at, written many per run: speed over size.
    image.flags |= PNG_IMAGE_FLAG_FAST;
    if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr)) {
        *error = "cannot write " + path + ": " + image.message;
        return false;
    }
    return true;
}

Picture linesView(const Picture& frame, bool rowType)
{
    return eyeView(frame, rowType, true);
}

Picture betweenView(const Picture& frame, bool rowType)
{
    return eyeView(frame, rowType, false);
}

// Scales each index down to its source: from 100 to 480 wide, x = 479 reads 479 * 100 / 480 = 99,
// the last column. The 64-bit product cannot overflow for int sides. The input must have pixels if
// the result has them.
Picture resized(const Picture& in, int width, int height)
{
    Picture out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.at(x, y) =
                    in.at(int(int64_t(x) * in.width / width), int(int64_t(y) * in.height / height));
    return out;
}

} // namespace slyremu
