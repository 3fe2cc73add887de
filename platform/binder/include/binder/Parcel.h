// Host stand-in for android-4.2.2_r1 frameworks/native include/binder/Parcel.h.
#ifndef ANDROID_PARCEL_H
#define ANDROID_PARCEL_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include <binder/IBinder.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String16.h>

namespace android {

// The data of one transaction: 32-bit aligned values read back in the order
// they were written. Binder objects travel beside the data; the parcel
// holds a strong reference for a strong binder and only a weak one for a
// weak binder, so a weak binder read from it may name an object that has
// died (its promotion then fails).
//
// Reads past the end or of the wrong kind give 0, null or false and never
// touch memory outside the parcel.
class Parcel {
public:
    Parcel();
    ~Parcel();

    size_t dataSize() const;
    size_t dataAvail() const;
    size_t dataPosition() const;
    // Positions beyond the end are clamped to it.
    void setDataPosition(size_t pos) const;
    void freeData();
    // The contents become a copy of len bytes as they were received, read
    // from position 0. Raw bytes carry no binder objects, so a binder read
    // from them is null. BAD_VALUE (and the parcel left alone) for a null
    // buffer of nonzero length.
    status_t setData(const uint8_t* buffer, size_t len);
    // The raw bytes, for inspection; binder objects appear as a kind and an index.
    const uint8_t* data() const;

    status_t writeInterfaceToken(const String16& interface);
    // Reads the token at the current position and compares its name.
    bool enforceInterface(const String16& interface) const;
    // enforceInterface with the descriptor that binder serves.
    bool checkInterface(IBinder* binder) const;

    status_t writeInt32(int32_t value);
    status_t readInt32(int32_t* value) const;
    int32_t readInt32() const;

    status_t writeString16(const String16& text);
    // NOT_ENOUGH_DATA (and text left alone) when no whole string is there.
    status_t readString16(String16* text) const;
    String16 readString16() const;

    status_t writeStrongBinder(const sp<IBinder>& binder);
    status_t writeWeakBinder(const wp<IBinder>& binder);
    sp<IBinder> readStrongBinder() const;
    wp<IBinder> readWeakBinder() const;

    size_t objectsCount() const;

private:
    Parcel(const Parcel&);
    Parcel& operator=(const Parcel&);

    struct Object {
        size_t offset; // where its kind word starts in mData
        sp<IBinder> strong;
        wp<IBinder> weak;
    };

    void writeAligned(const void* bytes, size_t len);
    // Start of len readable bytes (advancing past them, padded), or NULL.
    const uint8_t* readInPlace(size_t len) const;
    // The object flattened at the current position, or NULL; advances past it.
    const Object* readObject() const;

    std::vector<uint8_t> mData;
    mutable size_t mDataPos;
    std::vector<Object> mObjects;
};

} // namespace android

#endif // ANDROID_PARCEL_H
