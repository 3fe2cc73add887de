/*
 * Stores a transaction's values in one byte vector, padded to four bytes, with a single position
 * shared by reads and writes. Writes overwrite or extend the data at that position, and reads go
 * through readInPlace, which returns null rather than run past the end. Binders are kept beside
 * the bytes in mObjects, while the bytes hold only a kind word and an index. What was written must
 * be rewound with setDataPosition before it can be read back.
 */
#include <binder/Parcel.h>

#include <string.h>

namespace android {

namespace {

// Kind words of a flattened binder object.
const int32_t kStrongBinder = 0x73622a85;
const int32_t kWeakBinder = 0x77622a85;
const int32_t kNullBinder = 0x6e622a85;

size_t pad4(size_t len)
{
    // 5 gives 8 and 8 stays 8; the three largest size_t values wrap to 0, which readInPlace tests
    // for.
    return (len + 3) & ~size_t(3);
}

} // namespace

Parcel::Parcel()
    : mDataPos(0)
{
}

Parcel::~Parcel() {}

size_t Parcel::dataSize() const
{
    return mData.size();
}

size_t Parcel::dataAvail() const
{
    return mData.size() - mDataPos;
}

size_t Parcel::dataPosition() const
{
    return mDataPos;
}

void Parcel::setDataPosition(size_t pos) const
{
    // The clamp keeps the position within the data, which the unsigned subtraction in dataAvail
    // depends on.
    mDataPos = pos > mData.size() ? mData.size() : pos;
}

void Parcel::freeData()
{
    mData.clear();
    mObjects.clear();
    mDataPos = 0;
}

status_t Parcel::setData(const uint8_t* buffer, size_t len)
{
    if (buffer == NULL && len != 0)
        return BAD_VALUE;
    mData.assign(buffer, buffer + len);
    // Raw bytes bring no binders with them, so a flattened binder among them reads back as null.
    mObjects.clear();
    mDataPos = 0;
    return NO_ERROR;
}

const uint8_t* Parcel::data() const
{
    return mData.empty() ? NULL : &mData[0];
}

void Parcel::writeAligned(const void* bytes, size_t len)
{
    const size_t padded = pad4(len);
    const size_t at = mDataPos;
    // Grows only when needed: a write at an earlier position replaces bytes in place and keeps
    // those after it.
    if (mData.size() < at + padded)
        mData.resize(at + padded);
    if (len != 0)
        memcpy(&mData[at], bytes, len);
    if (padded != len)
        memset(&mData[at + len], 0, padded - len);
    mDataPos = at + padded;
}

const uint8_t* Parcel::readInPlace(size_t len) const
{
    const size_t padded = pad4(len);
    // The first test catches a length that wrapped in pad4. The position moves only on success.
    if (padded < len || padded > dataAvail())
        return NULL;
    const uint8_t* p = &mData[mDataPos];
    mDataPos += padded;
    return p;
}

status_t Parcel::writeInterfaceToken(const String16& interface)
{
    writeInt32(0); // call policy of the sending thread; none on the host
    return writeString16(interface);
}

bool Parcel::enforceInterface(const String16& interface) const
{
    // Read only to step over the word that writeInterfaceToken puts before the name; its value
    // isn't checked.
    int32_t policy;
    if (readInt32(&policy) != NO_ERROR)
        return false;
    String16 name;
    if (readString16(&name) != NO_ERROR)
        return false;
    return name == interface;
}

bool Parcel::checkInterface(IBinder* binder) const
{
    if (binder == NULL)
        return false;
    return enforceInterface(binder->getInterfaceDescriptor());
}

status_t Parcel::writeInt32(int32_t value)
{
    writeAligned(&value, sizeof value);
    return NO_ERROR;
}

status_t Parcel::readInt32(int32_t* value) const
{
    const uint8_t* p = readInPlace(sizeof(int32_t));
    if (p == NULL) {
        *value = 0;
        return NOT_ENOUGH_DATA;
    }
    memcpy(value, p, sizeof(int32_t));
    return NO_ERROR;
}

int32_t Parcel::readInt32() const
{
    int32_t value;
    readInt32(&value);
    return value;
}

status_t Parcel::writeString16(const String16& text)
{
    // The length leaves out the NUL. "ab" writes 2 in four bytes, then three units, 6 bytes padded
    // to 8, so 12 bytes in all.
    writeInt32(int32_t(text.size()));
    // The units and a terminating NUL.
    writeAligned(text.string(), (text.size() + 1) * sizeof(char16_t));
    return NO_ERROR;
}

status_t Parcel::readString16(String16* text) const
{
    const size_t start = mDataPos;
    int32_t len;
    if (readInt32(&len) != NO_ERROR || len < 0) {
        mDataPos = start;
        return NOT_ENOUGH_DATA;
    }
    const size_t units = size_t(len) + 1;
    // Dividing the space avoids multiplying a length taken from the data. Each failure puts the
    // position back before the length word.
    if (units > dataAvail() / sizeof(char16_t)) {
        mDataPos = start;
        return NOT_ENOUGH_DATA;
    }
    const uint8_t* p = readInPlace(units * sizeof(char16_t));
    if (p == NULL) {
        mDataPos = start;
        return NOT_ENOUGH_DATA;
    }
    std::u16string tmp(size_t(len), u'\0');
    if (len > 0)
        memcpy(&tmp[0], p, size_t(len) * sizeof(char16_t));
    *text = String16(tmp.data(), tmp.size());
    return NO_ERROR;
}

String16 Parcel::readString16() const
{
    String16 text;
    readString16(&text);
    return text;
}

status_t Parcel::writeStrongBinder(const sp<IBinder>& binder)
{
    if (binder == 0) {
        writeInt32(kNullBinder);
        // A null binder takes two words like a real one, so the values after it keep their
        // offsets.
        return writeInt32(0);
    }
    Object object;
    // Taken before the kind word is written, because readObject compares it with the position
    // where its own read began.
    object.offset = mDataPos;
    object.strong = binder;
    object.weak = binder;
    writeInt32(kStrongBinder);
    writeInt32(int32_t(mObjects.size()));
    mObjects.push_back(object);
    return NO_ERROR;
}

status_t Parcel::writeWeakBinder(const wp<IBinder>& binder)
{
    if (binder.unsafe_get() == NULL) {
        writeInt32(kNullBinder);
        return writeInt32(0);
    }
    Object object;
    object.offset = mDataPos;
    // The strong reference stays empty, so the parcel doesn't keep the target alive.
    object.weak = binder;
    writeInt32(kWeakBinder);
    writeInt32(int32_t(mObjects.size()));
    mObjects.push_back(object);
    return NO_ERROR;
}

const Parcel::Object* Parcel::readObject() const
{
    const size_t at = mDataPos;
    // An object cut short by the end of the data is not read at all.
    if (dataAvail() < 2 * sizeof(int32_t))
        return NULL;
    int32_t kind, index;
    readInt32(&kind);
    readInt32(&index);
    // A null binder leaves here too, with both words consumed, so the next read starts at the
    // value after it.
    if (kind != kStrongBinder && kind != kWeakBinder)
        return NULL;
    // Only an object actually written at this place counts; an int32 that
    // happens to look like one names nothing.
    if (index < 0 || size_t(index) >= mObjects.size() || mObjects[size_t(index)].offset != at)
        return NULL;
    return &mObjects[size_t(index)];
}

sp<IBinder> Parcel::readStrongBinder() const
{
    const Object* object = readObject();
    if (object == NULL)
        return NULL;
    if (object->strong != 0)
        return object->strong;
    // A binder written as weak may be gone by now; promote then gives null, the same answer as for
    // no object.
    return object->weak.promote();
}

wp<IBinder> Parcel::readWeakBinder() const
{
    const Object* object = readObject();
    if (object == NULL)
        return wp<IBinder>();
    return object->weak;
}

size_t Parcel::objectsCount() const
{
    return mObjects.size();
}

} // namespace android
