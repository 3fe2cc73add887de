#include <utils/RefBase.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace android;

namespace {

class Counted : public RefBase {
public:
    explicit Counted(std::atomic<bool>* destroyed)
        : mDestroyed(destroyed)
    {
    }
    int value = 42;

protected:
    ~Counted() override { mDestroyed->store(true); }

private:
    std::atomic<bool>* mDestroyed;
};

// One thread drops the last strong reference while another promotes a weak
// one: the promotion either fails or yields an object that is not being
// destroyed and stays alive while held.
TEST(RefBaseThreadsTest, PromotionRacingTheLastReleaseNeverSeesADyingObject)
{
    int promoted = 0;
    for (int round = 0; round < 2000; ++round) {
        std::atomic<bool> destroyed(false);
        sp<Counted> strong = new Counted(&destroyed);
        wp<Counted> weak(strong);
        std::atomic<int> ready(0);

        std::thread releaser([&] {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            strong.clear();
        });
        bool got = false;
        {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            sp<Counted> p = weak.promote();
            if (p != 0) {
                got = true;
                EXPECT_FALSE(destroyed.load());
                EXPECT_EQ(42, p->value);
            }
        }
        releaser.join();
        promoted += got;
        EXPECT_TRUE(destroyed.load());
        EXPECT_TRUE(weak.promote() == 0);
    }
    // Both outcomes are legal; the count only shows the race was exercised.
    RecordProperty("promoted", promoted);
}

} // namespace
