// Planted for the import check: per-thread storage with a destructor, the
// kind of code the phone's C library cannot load.
struct Counter {
    ~Counter() { ++sDestroyed; }
    static int sDestroyed;
    int value = 0;
};
int Counter::sDestroyed = 0;

extern "C" int plantedNext()
{
    static thread_local Counter counter;
    return ++counter.value;
}
