#ifndef SLYR_FUZZ_SUPPORT_H
#define SLYR_FUZZ_SUPPORT_H

// A failed check in any harness stops the run where libFuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

// Aborts with "HARNESS: WHAT" unless ok.
inline void check(bool ok, const char* harness, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", harness, what);
        std::abort();
    }
}

} // namespace fuzzsupport

#endif // SLYR_FUZZ_SUPPORT_H
