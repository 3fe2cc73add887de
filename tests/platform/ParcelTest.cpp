/*
 * Checks how a Parcel writes and reads interface tokens, integers and binder references, and how a
 * local binder answers a transaction. Reading and writing share one position, so a test rewinds
 * with setDataPosition() before it reads back what it wrote. The cases also cover malformed,
 * truncated and raw input, where reads have to yield false, zero or null. Named supplies a binder
 * with a chosen descriptor for both the token checks and the lifetime checks.
 */
#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <gui/ISurfaceComposer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace android;

namespace {

class Named : public BBinder {
public:
    explicit Named(const char* name)
        : mName(name)
    {
    }
    // Returns a reference, so the string has to live in the object and not in a temporary.
    const String16& getInterfaceDescriptor() const override { return mName; }

private:
    String16 mName;
};

struct TokenCase {
    const char* what;
    void (*write)(Parcel*);
    bool accepted;
};

TEST(ParcelTest, InterfaceTokenIsCheckedAgainstTheBindersDescriptor)
{
    const TokenCase cases[] = {
            {"same descriptor", [](Parcel* p) { p->writeInterfaceToken(String16("a.b.IFoo")); },
             true},
            {"other descriptor", [](Parcel* p) { p->writeInterfaceToken(String16("a.b.IBar")); },
             false},
            {"prefix of it", [](Parcel* p) { p->writeInterfaceToken(String16("a.b.IFo")); }, false},
            {"empty parcel", [](Parcel*) {}, false},
            {"policy word only", [](Parcel* p) { p->writeInt32(0); }, false},
            {"length beyond the data",
             [](Parcel* p) {
                 // This word takes the place of the token's policy word, so 1000 is read as the
                 // length of a name that has no characters behind it.
                 p->writeInt32(0);
                 p->writeInt32(1000);
             },
             false},
            {"negative length",
             [](Parcel* p) {
                 p->writeInt32(0);
                 p->writeInt32(-5);
             },
             false},
    };
    sp<Named> binder = new Named("a.b.IFoo");
    for (const TokenCase& c : cases) {
        Parcel data;
        c.write(&data);
        data.setDataPosition(0);
        EXPECT_EQ(c.accepted, data.checkInterface(binder.get())) << c.what;
    }
}

TEST(ParcelTest, CompositorTokenReadsBackAndValuesFollowIt)
{
    Parcel data;
    data.writeInterfaceToken(ISurfaceComposer::descriptor);
    data.writeInt32(7);
    data.setDataPosition(0);
    EXPECT_TRUE(data.enforceInterface(String16("android.ui.ISurfaceComposer")));
    EXPECT_EQ(7, data.readInt32());
    EXPECT_EQ(0, data.readInt32()); // past the end
}

TEST(ParcelTest, WeakBinderOutlivedByItsParcelFailsToPromote)
{
    Parcel data;
    {
        // The inner scope holds the only strong reference; the weak entry in the parcel does not
        // keep the binder alive past it.
        sp<IBinder> binder = new Named("x");
        data.writeWeakBinder(binder);
        data.setDataPosition(0);
        EXPECT_TRUE(data.readWeakBinder().promote() == binder);
    }
    data.setDataPosition(0);
    wp<IBinder> weak = data.readWeakBinder();
    // The stored pointer is still there but its object is gone, so it may be compared with null
    // and never dereferenced.
    EXPECT_TRUE(weak.unsafe_get() != nullptr);
    EXPECT_TRUE(weak.promote() == 0);
}

TEST(ParcelTest, StrongBinderIsKeptAndReadableAsWeak)
{
    Parcel data;
    // Observes the binder without owning it; after the block the parcel's strong reference is the
    // one that keeps promote() working.
    wp<IBinder> watch;
    {
        sp<IBinder> binder = new Named("x");
        watch = binder;
        data.writeStrongBinder(binder);
    }
    data.setDataPosition(0);
    EXPECT_TRUE(data.readWeakBinder().promote() == watch.promote());
    EXPECT_TRUE(watch.promote() != 0);
}

// Values that merely look like a flattened binder name no object.
TEST(ParcelTest, ForgedBinderWordsReadAsNull)
{
    Parcel real;
    sp<IBinder> binder = new Named("x");
    real.writeStrongBinder(binder);
    real.setDataPosition(0);
    // Takes the kind word from a genuinely flattened binder, so the forgery below matches it
    // whatever its value is.
    const int32_t kind = real.readInt32();

    Parcel forged;
    // A leading integer moves the forged words to offset 4, which is why both reads start at
    // sizeof(int32_t).
    forged.writeInt32(1);
    forged.writeInt32(kind);
    forged.writeInt32(0);
    forged.setDataPosition(sizeof(int32_t));
    EXPECT_TRUE(forged.readWeakBinder().unsafe_get() == nullptr);
    forged.setDataPosition(sizeof(int32_t));
    EXPECT_TRUE(forged.readStrongBinder() == 0);
}

TEST(ParcelTest, LocalBinderDispatchesToOnTransact)
{
    sp<IBinder> binder = new Named("a.b.IFoo");
    Parcel data, reply;
    EXPECT_EQ(NO_ERROR, binder->transact(IBinder::INTERFACE_TRANSACTION, data, &reply));
    EXPECT_TRUE(reply.readString16() == String16("a.b.IFoo"));
    EXPECT_EQ(UNKNOWN_TRANSACTION, binder->transact(8887, data, &reply));
}

} // namespace

// A parcel set from received bytes reads them as the writers laid them out;
// what is cut short reads as missing, and binder words name no object.
TEST(ParcelTest, RawBytesReadAsWrittenAndShortDataAsMissing)
{
    Parcel written;
    written.writeInterfaceToken(ISurfaceComposer::descriptor);
    written.writeStrongBinder(new Named("x"));
    written.writeInt32(1);
    written.writeInt32(3);
    // Four words follow the token: two for the flattened binder and one for each integer. tokenEnd
    // is therefore where the binder starts, and tokenEnd + 8 is where the integers start.
    const size_t tokenEnd = written.dataSize() - 4 * sizeof(int32_t);
    const std::vector<uint8_t> bytes(written.data(), written.data() + written.dataSize());

    struct Case {
        const char* what;
        size_t len;
        bool token;
        int32_t first, second;
        status_t secondStatus;
    };
    // With one byte cut off, the last integer has three bytes left and fails as a whole, while the
    // 1 before it still reads. At tokenEnd + 8 both integers are missing but the token is
    // complete.
    const Case cases[] = {
            {"whole", bytes.size(), true, 1, 3, NO_ERROR},
            {"last value cut by one byte", bytes.size() - 1, true, 1, 0, NOT_ENOUGH_DATA},
            {"values gone", tokenEnd + 8, true, 0, 0, NOT_ENOUGH_DATA},
            {"token cut inside its name", tokenEnd - 2, false, 0, 0, NOT_ENOUGH_DATA},
            {"nothing", 0, false, 0, 0, NOT_ENOUGH_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parcel raw;
        raw.writeInt32(42); // replaced, not appended to
        ASSERT_EQ(NO_ERROR, raw.setData(bytes.data(), c.len));
        EXPECT_EQ(c.len, raw.dataSize());
        EXPECT_EQ(0u, raw.dataPosition());
        EXPECT_EQ(0u, raw.objectsCount());
        EXPECT_EQ(c.token, raw.enforceInterface(ISurfaceComposer::descriptor));
        raw.setDataPosition(tokenEnd);
        EXPECT_TRUE(raw.readStrongBinder() == 0);
        // Rewinds so the same two words are read again as a weak binder. That read must step over
        // them even though it gives null, since the integers are read from where it stops.
        raw.setDataPosition(tokenEnd);
        EXPECT_TRUE(raw.readWeakBinder().unsafe_get() == nullptr);
        EXPECT_EQ(c.first, raw.readInt32());
        // Starts at -1 so that the expected 0 proves a failed read writes zero to its output.
        int32_t second = -1;
        EXPECT_EQ(c.secondStatus, raw.readInt32(&second));
        EXPECT_EQ(c.second, second);
        // For the two shortest inputs tokenEnd lies beyond the data, yet the position may not end
        // up past the size.
        EXPECT_LE(raw.dataPosition(), raw.dataSize());
    }

    Parcel kept;
    kept.writeInt32(9);
    // A null pointer with a non-zero length is refused and the old four bytes stay; with length
    // zero it is accepted and empties the parcel.
    EXPECT_EQ(BAD_VALUE, kept.setData(nullptr, 4));
    EXPECT_EQ(4u, kept.dataSize());
    EXPECT_EQ(NO_ERROR, kept.setData(nullptr, 0));
    EXPECT_EQ(0u, kept.dataSize());
    EXPECT_EQ(0, kept.readInt32());
}
