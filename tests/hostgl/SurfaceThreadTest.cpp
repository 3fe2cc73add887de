/*
 * Runs surfaces on threads other than the one that made them: drawn on a second thread, two drawn
 * at once, and deleted back on the first. The drawing thread makes the surface current, clears it
 * and releases it before it ends. The test joins that thread before it reads pixels or deletes, so
 * one surface is never used by two threads at the same moment.
 */
#include <hostgl/Surface.h>
#include <slyrtest/Probes.h>

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <thread>

using namespace slyrtest;

namespace {

void clearTo(float r, float g, float b)
{
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The compositor creates its display on one thread and composes on another.
TEST(SurfaceThreadTest, DrawsOnAThreadOtherThanTheCreatingOne)
{
    hostgl::Surface surface(32, 16);
    std::thread composer([&] {
        surface.makeCurrent();
        clearTo(0, 1, 0);
        glFinish();
        surface.releaseCurrent();
    });
    composer.join();
    EXPECT_TRUE(probeRect(Image(surface), Rect{0, 0, 32, 16}, kGreen));
}

TEST(SurfaceThreadTest, TwoDisplaysComposeAtTheSameTime)
{
    hostgl::Surface a(40, 30);
    hostgl::Surface b(30, 40);
    auto compose = [](hostgl::Surface& s, float r, float g, float b) {
        for (int frame = 0; frame < 20; ++frame) {
            // Made current again for each of the 20 frames, so that switching, and not just
            // clearing, overlaps with the other thread's work.
            s.makeCurrent();
            clearTo(r, g, b);
        }
        s.releaseCurrent();
    };
    std::thread ta(compose, std::ref(a), 1.0f, 0.0f, 0.0f);
    std::thread tb(compose, std::ref(b), 0.0f, 0.0f, 1.0f);
    ta.join();
    tb.join();
    EXPECT_TRUE(probeRect(Image(a), Rect{0, 0, 40, 30}, kRed));
    EXPECT_TRUE(probeRect(Image(b), Rect{0, 0, 30, 40}, kBlue));
}

// A surface destroyed on another thread than the one it was drawn on.
TEST(SurfaceThreadTest, DestroysAfterUseOnAnotherThread)
{
    auto* surface = new hostgl::Surface(8, 8);
    std::thread([&] {
        surface->makeCurrent();
        clearTo(1, 0, 0);
        surface->releaseCurrent();
    }).join();
    EXPECT_EQ(kRed, surface->pixel(0, 0));
    delete surface;
}

} // namespace
