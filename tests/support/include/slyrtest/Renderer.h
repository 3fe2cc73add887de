#ifndef SLYRTEST_RENDERER_H
#define SLYRTEST_RENDERER_H

// Tests that must hold on each of Mesa's rasterizers derive from
// RendererTest (or RendererTestWithParam). CTest runs them once on the
// default driver and, for a program given to slyr_softpipe_tests(), once
// more with GALLIUM_DRIVER=softpipe. With GALLIUM_DRIVER set, each test
// first checks that GL really draws with that driver: a Mesa that ignored
// the variable would otherwise pass the test on llvmpipe a second time.

#include <hostgl/Surface.h>

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace slyrtest {

inline ::testing::AssertionResult drawsWithTheDriverAsked()
{
    const char* asked = std::getenv("GALLIUM_DRIVER");
    if (asked == nullptr || *asked == '\0')
        return ::testing::AssertionSuccess();
    hostgl::Surface probe(1, 1);
    probe.makeCurrent();
    const GLubyte* name = glGetString(GL_RENDERER);
    const std::string renderer = name != nullptr ? reinterpret_cast<const char*>(name) : "";
    probe.releaseCurrent();
    if (renderer.find(asked) == std::string::npos)
        return ::testing::AssertionFailure()
               << "GALLIUM_DRIVER=" << asked << " but GL_RENDERER is \"" << renderer << "\"";
    return ::testing::AssertionSuccess();
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(drawsWithTheDriverAsked()); }
};

template <typename Param>
class RendererTestWithParam : public RendererTest, public ::testing::WithParamInterface<Param> {
};

} // namespace slyrtest

#endif // SLYRTEST_RENDERER_H
