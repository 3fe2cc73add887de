#ifndef HOSTCUTILS_PROPERTIES_H
#define HOSTCUTILS_PROPERTIES_H

// Host only: the system properties' store, which on the phone init fills
// from build.prop and the product's overrides before any service starts.
// Tests and the emulator set properties with property_set before they make
// a compositor; this puts the store back between them.

namespace hostcutils {

// Forgets every property, "ro." ones included, as a fresh boot would.
void clearProperties();

// An empty store for the life of the object, emptied again at its end.
class ScopedProperties {
public:
    ScopedProperties() { clearProperties(); }
    ~ScopedProperties() { clearProperties(); }
    ScopedProperties(const ScopedProperties&) = delete;
    ScopedProperties& operator=(const ScopedProperties&) = delete;
};

} // namespace hostcutils

#endif // HOSTCUTILS_PROPERTIES_H
