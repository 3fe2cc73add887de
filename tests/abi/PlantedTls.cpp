// Per-thread storage, which the phone's C library does not have; and a
// C++ name among the exports.
__thread int sCalls;

int plantedCount()
{
    return ++sCalls;
}
