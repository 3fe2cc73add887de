#ifndef SLYRTEST_LINEOFFSET_H
#define SLYRTEST_LINEOFFSET_H

// GPUs differ in where they put a line that runs along a pixel edge, and
// their sub-pixel grids round a vertex either way. Linking the target
// slyr_lineoffset puts a glDrawArrays and a glDrawElements in front of the
// GL library's own that, while a ScopedLineOffset lives, draw every line
// (GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP), from anywhere in the process,
// that many pixels off in x and y: a stand-in for a rasterizer that
// rounds a line's position its own way. Triangles are drawn as they come.
// The offset is in display pixels: it is added in eye space under the
// projection, which is the platform's one unit per pixel.

#include <gtest/gtest.h>

#include <string>

namespace slyrtest {

class ScopedLineOffset {
public:
    ScopedLineOffset(float dx, float dy);
    ~ScopedLineOffset();
    ScopedLineOffset(const ScopedLineOffset&) = delete;
    ScopedLineOffset& operator=(const ScopedLineOffset&) = delete;
};

// The offsets tried, in x and in y: a quarter pixel and 1/32 either way
// (GPUs rounding to a coarse or a fine grid, down or up), and none.
constexpr float kLineOffsets[] = {-1.0f / 4, -1.0f / 32, 0.0f, 1.0f / 32, 1.0f / 4};

// Runs check() for each pair of kLineOffsets with every line drawn that
// far off, under a trace that names the pair.
template <typename Check>
void eachLineOffset(Check check)
{
    for (float dx : kLineOffsets) {
        for (float dy : kLineOffsets) {
            SCOPED_TRACE("every line drawn (" + std::to_string(dx) + ", " + std::to_string(dy) +
                         ") pixels off");
            const ScopedLineOffset offset(dx, dy);
            check();
        }
    }
}

} // namespace slyrtest

#endif // SLYRTEST_LINEOFFSET_H
