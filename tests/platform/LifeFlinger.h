/*
 * Lets tests follow a layer's life from outside. The compositor makes its ordinary layers as a
 * subclass that writes to a shared record when it is made, removed and destroyed, and a test
 * fetches that record by creation index. Records are shared, so they can still be read after their
 * layer has gone. One mutex guards the list of records and the last composing thread, and each
 * record has its own for what happens after creation.
 */
#ifndef SLYRTEST_LIFE_FLINGER_H
#define SLYRTEST_LIFE_FLINGER_H

// A platform compositor whose ordinary layers tell what happens to them:
// on which thread they are made, removed (onRemoved) and destroyed, and
// whether the state lock was held then.

#include <SurfaceFlinger.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace slyrtest {

struct LayerLife {
    std::mutex lock;
    std::thread::id madeOn;
    int removed = 0;
    bool removedUnderStateLock = false;
    bool destroyed = false;
    std::thread::id destroyedOn;
    bool destroyedUnderStateLock = false;
};

class LifeFlinger : public android::SurfaceFlinger {
public:
    // The life of the n-th layer made.
    std::shared_ptr<LayerLife> life(size_t n)
    {
        // Past the end the answer is null. The index counts calls of createNormalLayer, including
        // those whose setBuffers fails, so after five earlier calls the next layer is life(5).
        std::lock_guard<std::mutex> _l(mLivesLock);
        return n < mLives.size() ? mLives[n] : nullptr;
    }
    // Each layer made from now on is also kept here (until the test drops it).
    void keepLayers() { mKeep = true; }
    std::vector<android::sp<android::Layer>> kept;

    android::sp<android::Layer> lookup(const android::wp<android::IBinder>& surface)
    {
        // Taken here, so the caller must not already hold the state lock. Promoting under it gives
        // the caller a strong reference, or null once the layer has gone.
        android::Mutex::Autolock _l(mStateLock);
        return mLayerMap.valueFor(surface).promote();
    }
    size_t mapSize()
    {
        android::Mutex::Autolock _l(mStateLock);
        return mLayerMap.size();
    }
    size_t mapCapacity()
    {
        android::Mutex::Autolock _l(mStateLock);
        return mLayerMap.capacity();
    }
    std::thread::id composedOn()
    {
        std::lock_guard<std::mutex> _l(mLivesLock);
        return mComposedOn;
    }

protected:
    class Watched : public android::Layer {
    public:
        Watched(LifeFlinger* flinger, const android::sp<android::Client>& client,
                std::shared_ptr<LayerLife> life)
            : Layer(flinger, client)
            , mOwner(flinger)
            , mLife(std::move(life))
        {
        }
        // Runs on whichever thread drops the last reference, before the base destructor. mOwner is
        // a plain pointer, so the compositor must still exist here.
        ~Watched() override
        {
            std::lock_guard<std::mutex> _l(mLife->lock);
            mLife->destroyed = true;
            mLife->destroyedOn = std::this_thread::get_id();
            mLife->destroyedUnderStateLock = mOwner->stateLockHeld();
        }
        void onRemoved() override
        {
            Layer::onRemoved();
            std::lock_guard<std::mutex> _l(mLife->lock);
            ++mLife->removed;
            mLife->removedUnderStateLock = mOwner->stateLockHeld();
        }

    private:
        LifeFlinger* const mOwner;
        const std::shared_ptr<LayerLife> mLife;
    };

    android::sp<android::Layer> createNormalLayer(const android::sp<android::Client>& client,
                                                  uint32_t w, uint32_t h, uint32_t flags,
                                                  android::PixelFormat& format) override
    {
        auto life = std::make_shared<LayerLife>();
        // Written before the record is listed, so no other thread can see it half made and its
        // lock is not needed.
        life->madeOn = std::this_thread::get_id();
        {
            std::lock_guard<std::mutex> _l(mLivesLock);
            mLives.push_back(life);
        }
        android::sp<android::Layer> layer = new Watched(this, client, life);
        if (layer->setBuffers(w, h, format, flags) != android::NO_ERROR)
            return nullptr;
        if (mKeep)
            kept.push_back(layer);
        return layer;
    }
    void doComposeSurfaces(const android::sp<const android::DisplayDevice>& hw,
                           const android::Region& dirty) override
    {
        {
            // Held for the assignment only, so composedOn() never waits for a whole frame.
            std::lock_guard<std::mutex> _l(mLivesLock);
            mComposedOn = std::this_thread::get_id();
        }
        SurfaceFlinger::doComposeSurfaces(hw, dirty);
    }

private:
    // By anyone; asked on the thread that would hold it.
    bool stateLockHeld()
    {
        // A try never blocks, so asking is possible while a record's lock is held. Success means
        // nobody had the lock, and it must be given back at once.
        if (mStateLock.tryLock()) // not NO_ERROR: busy
            return true;
        mStateLock.unlock();
        return false;
    }

    std::mutex mLivesLock;
    std::vector<std::shared_ptr<LayerLife>> mLives;
    std::thread::id mComposedOn;
    bool mKeep = false;
};

// What an application keeps of a surface it made.
struct AppSurface {
    android::sp<android::IBinder> handle;
    android::SurfaceID token = 0;

    AppSurface() = default;
    AppSurface(const android::sp<android::Client>& client, uint32_t w, uint32_t h,
               android::PixelFormat format = android::PIXEL_FORMAT_RGBA_8888)
    {
        android::Client::surface_data_t params = {0, 0};
        // Flags of 0 ask for an ordinary layer, the kind that gets a record.
        handle = client->createSurface(&params, w, h, format, 0);
        token = params.token;
    }
};

} // namespace slyrtest

#endif // SLYRTEST_LIFE_FLINGER_H
