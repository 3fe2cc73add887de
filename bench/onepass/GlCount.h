#ifndef SLYRBENCH_GL_COUNT_H
#define SLYRBENCH_GL_COUNT_H

// The GL calls made in the process so far, the product libraries' and the
// platform's included (GlCount.cpp puts a counter in front of each).

#include <cstdint>

uint64_t glCallCount();

#endif // SLYRBENCH_GL_COUNT_H
