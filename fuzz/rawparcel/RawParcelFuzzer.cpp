// Fuzzes the host Parcel's readers and the control transaction with parcels
// set from raw received bytes, which the typed writers never make: tokens
// cut anywhere, string lengths beyond the data, words that look like binder
// objects, data that ends inside a value. What the bytes mean is decided by
// a reader of its own below, not by the Parcel's, so a fault in those
// readers cannot hide behind itself.
//
// Input, as FuzzedDataProvider takes it (everything from the back): a mode
// byte, then
// - reads: the raw bytes (a length, then the bytes) and up to 32 reads of
//   any kind at input-chosen positions, each compared with the model;
// - transaction: the code (8888, 8889 or any other), the raw head of the
//   parcel (a length, then the bytes), a binder written after it (none, the
//   stereo layer's as strong or weak, a stranger, null) and 0 to 3 values;
//   the layer's stereo values, the status and the log after it are
//   compared with the model.

#include <SLyrLayer.h>
#include <SLyrSurfaceFlinger.h>
#include <SurfaceFlinger.h>

#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <gui/ISurfaceComposer.h>
#include <hostdevice/Device.h>
#include <hostlog/LogCapture.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzDeviceRoot.h"

using namespace android;

namespace {

const size_t kMaxInput = 4096;
const size_t kMaxRaw = 1024;
const int kMaxReads = 32;

void check(bool ok, const char* what)
{
    fuzzsupport::check(ok, "raw parcel fuzzer", what);
}

// The wire format read byte by byte: little-endian 32-bit words, strings
// as a length word and length + 1 UTF-16 units padded to a word. A read
// that does not fit leaves the position where it was.
class Model {
public:
    Model(const uint8_t* bytes, size_t size)
        : mBytes(bytes)
        , mSize(size)
        , mPos(0)
    {
    }

    size_t pos() const { return mPos; }
    void setPos(size_t pos) { mPos = pos > mSize ? mSize : pos; }

    bool int32(int32_t* value)
    {
        if (mSize - mPos < 4) {
            *value = 0;
            return false;
        }
        *value = word(mPos);
        mPos += 4;
        return true;
    }

    bool string16(std::u16string* text)
    {
        if (mSize - mPos < 4)
            return false;
        const int32_t len = word(mPos);
        if (len < 0)
            return false;
        const uint64_t bytes = (uint64_t(len) + 1) * 2;
        const uint64_t padded = (bytes + 3) & ~uint64_t(3);
        if (padded > mSize - mPos - 4)
            return false;
        text->clear();
        for (int32_t i = 0; i < len; ++i) {
            const size_t at = mPos + 4 + size_t(i) * 2;
            text->push_back(char16_t(mBytes[at] | (mBytes[at + 1] << 8)));
        }
        mPos += 4 + size_t(padded);
        return true;
    }

    // A flattened object takes two words; whether it names one is the
    // caller's to say.
    bool object()
    {
        if (mSize - mPos < 8)
            return false;
        mPos += 8;
        return true;
    }

    bool token(const std::u16string& want)
    {
        int32_t policy;
        std::u16string name;
        return int32(&policy) && string16(&name) && name == want;
    }

private:
    int32_t word(size_t at) const
    {
        return int32_t(uint32_t(mBytes[at]) | uint32_t(mBytes[at + 1]) << 8 |
                       uint32_t(mBytes[at + 2]) << 16 | uint32_t(mBytes[at + 3]) << 24);
    }

    const uint8_t* mBytes;
    size_t mSize;
    size_t mPos;
};

std::u16string units(const String16& s)
{
    return std::u16string(s.string(), s.size());
}

const std::u16string& descriptor()
{
    static const std::u16string* d = new std::u16string(units(ISurfaceComposer::descriptor));
    return *d;
}

// Reads of every kind over raw bytes, each answered as the model answers.
void reads(FuzzedDataProvider& in)
{
    const std::vector<uint8_t> bytes =
            in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, kMaxRaw));
    Parcel parcel;
    // A copy of exactly the raw size on the heap, so ASan sees a read past it.
    uint8_t* heap = new uint8_t[bytes.size() + 1];
    if (!bytes.empty())
        std::memcpy(heap, bytes.data(), bytes.size());
    check(parcel.setData(heap, bytes.size()) == NO_ERROR, "setData refused");
    delete[] heap;
    check(parcel.dataSize() == bytes.size() && parcel.dataPosition() == 0 &&
                  parcel.objectsCount() == 0,
          "parcel not set from the bytes");
    Model model(bytes.data(), bytes.size());

    for (int r = 0; r < kMaxReads && in.remaining_bytes() > 0; ++r) {
        switch (in.ConsumeIntegralInRange<uint8_t>(0, 7)) {
        case 0: {
            const size_t pos = in.ConsumeIntegralInRange<size_t>(0, bytes.size() + 8);
            parcel.setDataPosition(pos);
            model.setPos(pos);
            break;
        }
        case 1: {
            int32_t want, got = -1;
            const bool ok = model.int32(&want);
            check(parcel.readInt32(&got) == (ok ? NO_ERROR : NOT_ENOUGH_DATA), "readInt32 status");
            check(got == want, "readInt32 value");
            break;
        }
        case 2: {
            int32_t want;
            model.int32(&want);
            check(parcel.readInt32() == want, "readInt32()");
            break;
        }
        case 3: {
            std::u16string want;
            const bool ok = model.string16(&want);
            String16 got("kept");
            check(parcel.readString16(&got) == (ok ? NO_ERROR : NOT_ENOUGH_DATA),
                  "readString16 status");
            check(units(got) == (ok ? want : u"kept"), "readString16 text");
            break;
        }
        case 4: {
            model.object();
            check(parcel.readStrongBinder() == 0, "binder out of raw bytes");
            break;
        }
        case 5: {
            model.object();
            check(parcel.readWeakBinder().unsafe_get() == nullptr, "weak binder out of raw bytes");
            break;
        }
        case 6: {
            const bool want = model.token(descriptor());
            check(parcel.enforceInterface(ISurfaceComposer::descriptor) == want,
                  "enforceInterface");
            break;
        }
        default:
            check(parcel.dataAvail() == bytes.size() - model.pos(), "dataAvail");
            break;
        }
        check(parcel.dataPosition() == model.pos(), "position");
    }
}

// The control transaction on a parcel whose head is raw bytes.
void transaction(FuzzedDataProvider& in)
{
    static const uint32_t kCodes[] = {8888, 8889, 8888, 8889, ISurfaceComposer::BOOT_FINISHED};
    const uint8_t pick = in.ConsumeIntegralInRange<uint8_t>(0, 5);
    const uint32_t code = pick < 5 ? kCodes[pick] : in.ConsumeIntegral<uint32_t>();
    const std::vector<uint8_t> head =
            in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, kMaxRaw));
    const uint8_t binderKind = in.ConsumeIntegralInRange<uint8_t>(0, 4);
    const uint8_t values = in.ConsumeIntegralInRange<uint8_t>(0, 3);

    hostlog::clear();
    sp<SLyrSurfaceFlinger> flinger = new SLyrSurfaceFlinger();
    sp<Client> client = flinger->createConnection();
    Client::surface_data_t params = {0, 0};
    sp<IBinder> binder = client->createSurface(&params, 16, 16, PIXEL_FORMAT_RGBA_8888, 0);
    sp<LayerBaseClient> layer = client->getLayerUser(params.token);
    check(layer != 0, "surface not created");
    SLyrLayer* stereo = static_cast<SLyrLayer*>(layer.get());
    sp<IBinder> stranger = new BBinder();

    Parcel data;
    check(data.setData(head.data(), head.size()) == NO_ERROR, "setData refused");
    data.setDataPosition(data.dataSize());
    const size_t objectAt = data.dataSize();
    switch (binderKind) {
    case 0:
        break;
    case 1:
        data.writeStrongBinder(binder);
        break;
    case 2:
        data.writeWeakBinder(binder);
        break;
    case 3:
        data.writeStrongBinder(stranger);
        break;
    default:
        data.writeStrongBinder(sp<IBinder>());
        break;
    }
    for (uint8_t i = 0; i < values; ++i)
        data.writeInt32(in.ConsumeIntegral<int32_t>());
    data.setDataPosition(0);

    // What the bytes say, by the model.
    const std::vector<uint8_t> bytes(data.data(), data.data() + data.dataSize());
    Model model(bytes.data(), bytes.size());
    const bool ours = code == 8888 || code == 8889;
    const bool token = model.token(descriptor());
    const bool layerNamed =
            token && model.pos() == objectAt && (binderKind == 1 || binderKind == 2);
    int32_t want[3] = {0, 0, 0};
    if (layerNamed) {
        model.object();
        for (int i = 0; i < 3; ++i)
            model.int32(&want[i]);
    }

    Parcel reply;
    const status_t status = flinger->transact(code, data, &reply);
    if (ours) {
        check(status == (token ? NO_ERROR : -1), "status");
        check(reply.dataSize() == 0, "reply not empty");
        const bool set = layerNamed;
        check(stereo->stereoValues().on == (set ? uint32_t(want[0]) : 0u) &&
                      stereo->stereoValues().type == (set ? uint32_t(want[1]) : 0u) &&
                      stereo->stereoValues().swap == (set ? uint32_t(want[2]) : 0u),
              "stereo values");
        check(stereo->stereoValues().sticky == (set && code == 8889), "sticky mark");
        bool logged = false;
        char line[96];
        std::snprintf(line, sizeof line, "[HALVORIX] setLyrConfig %d,%d,%d", want[0], want[1],
                      want[2]);
        for (const hostlog::Entry& e : hostlog::entries())
            logged = logged || e.text == line;
        check(logged == set, "setLyrConfig log line");
    } else {
        // Another code: the values are untouched whatever the base answers.
        check(stereo->stereoValues().on == 0 && stereo->stereoValues().type == 0 &&
                      stereo->stereoValues().swap == 0,
              "values changed by another code");
    }

    check(client->destroySurface(params.token) == NO_ERROR, "surface not destroyed");
    binder.clear();
    layer.clear();
    client.clear();
    // The removal's transaction lets the layer go.
    flinger->composeNow();
    flinger.clear();
    hostlog::clear();
    hostdevice::resetPanel();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput || size == 0)
        return 0;
    fuzzsupport::ensureDeviceRoot("rawparcel");
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool())
        reads(in);
    else
        transaction(in);
    return 0;
}
