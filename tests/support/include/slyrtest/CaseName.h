#ifndef SLYRTEST_CASE_NAME_H
#define SLYRTEST_CASE_NAME_H

// A parameterised test's name from its case's own description (a field
// `name`): its letters and digits, as gtest's names allow.
//
//   INSTANTIATE_TEST_SUITE_P(Cases, SomeTest, ::testing::ValuesIn(kCases),
//                            slyrtest::caseName<Case>);

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace slyrtest {

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            n += *p;
    return n;
}

} // namespace slyrtest

#endif // SLYRTEST_CASE_NAME_H
