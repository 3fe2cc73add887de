#ifndef SLYRTEST_NEXT_SYMBOL_H
#define SLYRTEST_NEXT_SYMBOL_H

// For the libraries that put a GL function in front of the GL library's
// own: the definition that comes after the executable's.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace slyrtest {

template <typename F>
F nextSymbol(const char* library, const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (f == nullptr) {
        std::fprintf(stderr, "%s: %s not found after the executable\n", library, name);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}

} // namespace slyrtest

#endif // SLYRTEST_NEXT_SYMBOL_H
