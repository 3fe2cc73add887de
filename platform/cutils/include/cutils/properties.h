#ifndef ANDROID_CUTILS_PROPERTIES_H
#define ANDROID_CUTILS_PROPERTIES_H

// Stands for the platform's cutils/properties.h (libcutils): the system
// properties, small name/value pairs that init's property service keeps.
// On the host one store per process stands for the service
// (hostcutils/Properties.h); docs/HOST-PLATFORM.md says what it cannot show.

#ifdef __cplusplus
extern "C" {
#endif

// Room a name and a value take, each with its terminating zero.
#define PROPERTY_KEY_MAX 32
#define PROPERTY_VALUE_MAX 92

// Copies the value of key into value, which holds PROPERTY_VALUE_MAX bytes,
// and returns its length. A property that is not set or is empty gives
// default_value instead when that is not null (its length is returned),
// and otherwise the empty string and 0.
int property_get(const char* key, char* value, const char* default_value);

// 0 when the request reached the property service, negative when it could
// not be sent (a name or value too long for the store). The service itself
// may still refuse it, silently: a "ro." property that is set already keeps
// its value.
int property_set(const char* key, const char* value);

// Calls propfn for every property set, with cookie.
int property_list(void (*propfn)(const char* key, const char* value, void* cookie), void* cookie);

#ifdef __cplusplus
}
#endif

#endif // ANDROID_CUTILS_PROPERTIES_H
