// A layer's life as the platform has it: the window manager's removal puts
// it into the purgatory, out of the composition at the next transaction,
// until the application's last reference to its handle goes; the drawing
// state holds every layer it lists until the next transaction.
#include "LifeFlinger.h"

#include <hostutils/StorageFaults.h>
#include <slyrtest/Probes.h>

#include <gtest/gtest.h>

#include <vector>

using namespace android;
using namespace slyrtest;

namespace {

class LayerLifeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        flinger = new LifeFlinger;
        client = flinger->createConnection();
        hw = flinger->addDisplay(64, 32);
        // A plain green layer beneath, which shows where a removed one was.
        Client::surface_data_t params = {0, 0};
        below = client->createSurface(&params, 64, 32, PIXEL_FORMAT_RGBX_8888,
                                      Client::eFXSurfacePlain);
        belowLayer = flinger->lookup(below);
        ASSERT_TRUE(belowLayer != 0);
        ASSERT_EQ(NO_ERROR, belowLayer->postBuffer(std::vector<uint32_t>(64 * 32, kGreen), 64, 32));
    }
    void TearDown() override
    {
        belowLayer.clear();
        below.clear();
        client.clear();
        flinger->composeNow();
        hw.clear();
        const wp<LifeFlinger> weak(flinger);
        flinger.clear();
        EXPECT_TRUE(weak.promote() == 0) << "a layer still holds the compositor";
    }
    // A red window over the whole display.
    ::testing::AssertionResult paint(const AppSurface& s)
    {
        sp<Layer> layer = flinger->lookup(s.handle);
        if (layer == 0)
            return ::testing::AssertionFailure() << "not in the layer map";
        layer->setLayer(100);
        if (layer->postBuffer(std::vector<uint32_t>(64 * 32, kRed), 64, 32) != NO_ERROR)
            return ::testing::AssertionFailure() << "no buffer";
        return ::testing::AssertionSuccess();
    }
    uint32_t shown()
    {
        flinger->composeNow();
        return hw->pixel(10, 10);
    }

    sp<LifeFlinger> flinger;
    sp<Client> client;
    sp<DisplayDevice> hw;
    sp<IBinder> below;
    sp<Layer> belowLayer;
};

TEST_F(LayerLifeTest, RemovedLayerLivesOffTheDisplaysUntilItsHandleGoes)
{
    AppSurface s(client, 64, 32);
    ASSERT_TRUE(paint(s));
    ASSERT_EQ(kRed, shown());
    const std::shared_ptr<LayerLife> life = flinger->life(0);
    const wp<Layer> weak = flinger->lookup(s.handle);

    ASSERT_EQ(NO_ERROR, client->destroySurface(s.token));
    EXPECT_TRUE(flinger->lookup(s.handle) == 0) << "no transaction finds it any more";
    EXPECT_EQ(0, life->removed) << "told before the transaction";
    EXPECT_EQ(kGreen, shown());
    EXPECT_EQ(1, life->removed);
    EXPECT_TRUE(life->removedUnderStateLock);
    EXPECT_TRUE(weak.promote() != 0) << "the handle still holds it";
    EXPECT_EQ(NO_INIT, weak.promote()->postBuffer(std::vector<uint32_t>(4, kBlue), 2, 2))
            << "the queue of a removed layer is abandoned";
    EXPECT_EQ(kGreen, shown());
    EXPECT_FALSE(life->destroyed);

    // Out of every list: it goes with the handle, on this thread.
    s.handle.clear();
    EXPECT_TRUE(life->destroyed);
    EXPECT_FALSE(life->destroyedUnderStateLock);
    EXPECT_EQ(NAME_NOT_FOUND, client->destroySurface(s.token));
    EXPECT_EQ(1, life->removed);
}

// An application that drops its handle without the window manager's
// removal: out of the current state at once, drawn until the next
// transaction, which destroys it with the state lock held.
TEST_F(LayerLifeTest, LayerLetGoGoesAtTheNextTransaction)
{
    AppSurface s(client, 64, 32);
    ASSERT_TRUE(paint(s));
    ASSERT_EQ(kRed, shown());
    const std::shared_ptr<LayerLife> life = flinger->life(0);

    s.handle.clear();
    EXPECT_FALSE(life->destroyed) << "the drawing state still lists it";
    EXPECT_EQ(kGreen, shown());
    EXPECT_TRUE(life->destroyed);
    EXPECT_TRUE(life->destroyedUnderStateLock);
    EXPECT_EQ(0, life->removed) << "never removed";
    EXPECT_EQ(NAME_NOT_FOUND, client->destroySurface(s.token));
}

// A client that goes removes its live layers; their handles keep them.
TEST_F(LayerLifeTest, ClientGoingAwayRemovesItsLayers)
{
    sp<Client> app = flinger->createConnection();
    AppSurface s(app, 64, 32);
    ASSERT_TRUE(paint(s));
    ASSERT_EQ(kRed, shown());
    const std::shared_ptr<LayerLife> life = flinger->life(0);

    app.clear();
    EXPECT_EQ(kGreen, shown());
    EXPECT_EQ(1, life->removed);
    EXPECT_FALSE(life->destroyed);
    s.handle.clear();
    EXPECT_TRUE(life->destroyed);
}

// The client's name for a new layer needs room in its vector. Without it
// the platform's layer lives on unnamed: composed and found by
// transactions, beyond the window manager's reach, until its handle goes.
TEST_F(LayerLifeTest, ClientWithoutRoomForTheNameLeavesTheLayerToItsHandle)
{
    sp<Client> app = flinger->createConnection();
    // Four names fill the room the client's vector starts with; the map
    // gets room to spare from a fifth layer of the fixture's client.
    std::vector<AppSurface> named;
    for (int i = 0; i < 4; ++i)
        named.emplace_back(app, 8, 8);
    AppSurface spare(client, 8, 8);
    ASSERT_GT(8u, flinger->mapSize());

    AppSurface s;
    {
        const hostutils::ScopedStorageFailure fail;
        s = AppSurface(app, 64, 32);
    }
    ASSERT_TRUE(s.handle != 0) << "the creation answers success, as the platform's does";
    EXPECT_GT(s.token, 0);
    EXPECT_TRUE(app->getLayerUser(s.token) == 0) << "no name was kept";
    ASSERT_TRUE(paint(s));
    EXPECT_EQ(kRed, shown());
    EXPECT_EQ(NAME_NOT_FOUND, app->destroySurface(s.token));
    EXPECT_EQ(kRed, shown());

    const wp<IBinder> surface = s.handle;
    s.handle.clear();
    EXPECT_EQ(kGreen, shown());
    EXPECT_TRUE(flinger->lookup(surface) == 0);
    EXPECT_TRUE(flinger->life(5)->destroyed);
}

// The map's room is made before the layer is listed: a creation that
// finds none leaves no layer composed and none in the map.
TEST_F(LayerLifeTest, CreationWithoutRoomInTheLayerMapComposesNothing)
{
    std::vector<AppSurface> made;
    while (flinger->mapSize() < flinger->mapCapacity())
        made.emplace_back(client, 8, 8);
    const size_t mapped = flinger->mapSize();
    flinger->keepLayers();
    AppSurface s;
    {
        const hostutils::ScopedStorageFailure fail;
        s = AppSurface(client, 64, 32);
    }
    ASSERT_TRUE(s.handle == 0) << "made without room in the map";
    ASSERT_EQ(1u, flinger->kept.size());
    const sp<Layer> layer = flinger->kept.back();
    flinger->kept.clear();
    EXPECT_TRUE(layer->getSurfaceBinder() == 0) << "it got a surface";
    EXPECT_EQ(mapped, flinger->mapSize());
    layer->setLayer(100);
    ASSERT_EQ(NO_ERROR, layer->postBuffer(std::vector<uint32_t>(64 * 32, kRed), 64, 32));
    EXPECT_EQ(kGreen, shown()) << "a layer composed that no transaction finds";
}

} // namespace
