// The "%08x" lines print a reference as the bridge's own word: on the
// phone's 32-bit ARM the whole reference, on a 64-bit host its low half.
// The ARM pass runs this under qemu-arm, where nothing may be cut off.

#include "BridgeTest.h"

#include <lyrOpen3d.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace bridgetest {
namespace {

class ReferenceLines : public BridgeTest {
protected:
    ReferenceLines()
        : BridgeTest("sharp")
    {
    }
};

// The bits a line must show for ref: all of them where a reference fits
// the eight digits, as on the phone.
uint64_t shown(const void* ref)
{
    const uint64_t bits = reinterpret_cast<uintptr_t>(ref);
    return sizeof(void*) == 4 ? bits : bits & 0xFFFFFFFFu;
}

// The eight-digit fields of line after prefix, separated by commas.
std::vector<uint64_t> fields(const std::string& line, const std::string& prefix)
{
    std::vector<uint64_t> out;
    if (line.compare(0, prefix.size(), prefix) != 0)
        return out;
    size_t at = prefix.size();
    while (at + 8 <= line.size()) {
        const std::string digits = line.substr(at, 8);
        if (digits.find_first_not_of("0123456789abcdef") != std::string::npos)
            break;
        out.push_back(std::strtoull(digits.c_str(), nullptr, 16));
        at += 9;
    }
    return out;
}

TEST_F(ReferenceLines, PrintTheReferencesWholeBitsWhereTheyFit)
{
    static_assert(sizeof(void*) == 4 || sizeof(void*) == 8, "32- or 64-bit");
    ASSERT_EQ(callInt("init", "()I"), 0);
    jclass surfaceClass = env->FindClass("android/view/Surface");
    ASSERT_NE(surfaceClass, nullptr);
    jobject surface = string("surface");
    jobject target = string("target");

    EXPECT_EQ(IsZP(surfaceClass), 0);
    EXPECT_EQ(Open3DLyr(1, surface, target, 0), 0);
    EXPECT_EQ(takeException(), "");
    std::vector<std::string> log = takeLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(fields(log[0], "IsZP("), (std::vector<uint64_t>{shown(surfaceClass)})) << log[0];
    EXPECT_EQ(fields(log[1], "Open3D Lyr(1,"),
              (std::vector<uint64_t>{shown(surface), shown(target)}))
            << log[1];

    // Detection prints the controller class it keeps.
    ASSERT_EQ(detect(phoneLoader()), BRAND3D_SHARP);
    ASSERT_NE(m_SurfaceController, nullptr);
    bool printed = false;
    for (const std::string& line : takeLog()) {
        if (line.compare(0, 6, "Sharp(") != 0)
            continue;
        printed = true;
        EXPECT_EQ(fields(line, "Sharp("), (std::vector<uint64_t>{shown(m_SurfaceController)}))
                << line;
    }
    EXPECT_TRUE(printed);
}

} // namespace
} // namespace bridgetest
