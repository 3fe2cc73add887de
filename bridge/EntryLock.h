#ifndef LYROPEN3D_ENTRY_LOCK_H
#define LYROPEN3D_ENTRY_LOCK_H

// One lock of the bridge's own, held by every native method that reads or
// writes the shared state (m_env, the kept references, the decoders'
// buffers) for the whole of its call. Two Java threads then never share a
// recorded JNIEnv or a decoded name. It is recursive: a framework method
// that calls back into the bridge on the same thread goes straight in.
//
// Holding it across the framework's methods means that such a method must
// not wait for another thread that is calling the bridge.

#include <pthread.h>

// The library's own helpers: not part of what it exports.
#pragma GCC visibility push(hidden)

namespace lyr {

class EntryLock {
public:
    EntryLock();
    ~EntryLock();

private:
    EntryLock(const EntryLock&);
    EntryLock& operator=(const EntryLock&);
};

} // namespace lyr

#pragma GCC visibility pop

#endif // LYROPEN3D_ENTRY_LOCK_H
