#include <utils/KeyedVector.h>
#include <utils/RefBase.h>
#include <utils/SortedVector.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

using namespace android;

namespace {

// Records, from inside its own destructor, whether a weak reference to it
// could still be promoted.
class Probe : public RefBase {
public:
    Probe(bool* destroyed, bool* promotedInDtor)
        : mDestroyed(destroyed)
        , mPromoted(promotedInDtor)
    {
    }
    wp<Probe> self;

protected:
    ~Probe() override
    {
        *mPromoted = self.promote() != 0;
        *mDestroyed = true;
    }

private:
    bool* mDestroyed;
    bool* mPromoted;
};

TEST(RefBaseTest, WeakReferenceCannotBePromotedDuringOrAfterDestruction)
{
    bool destroyed = false, promotedInDtor = true;
    wp<Probe> weak;
    {
        sp<Probe> strong = new Probe(&destroyed, &promotedInDtor);
        strong->self = strong;
        weak = strong;
        sp<Probe> again = weak.promote();
        EXPECT_EQ(strong.get(), again.get());
    }
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(promotedInDtor);
    EXPECT_TRUE(weak.promote() == 0);
    // The weak record outlives the object; copies of it stay usable.
    wp<Probe> copy(weak);
    EXPECT_TRUE(copy.promote() == 0);
    EXPECT_TRUE(copy == weak);
}

TEST(RefBaseTest, ObjectWithOnlyWeakReferencesGoesWithTheLastOne)
{
    bool destroyed = false, promotedInDtor = true;
    {
        wp<Probe> weak(new Probe(&destroyed, &promotedInDtor));
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

// Two weak references to objects that reuse one address stay distinct keys.
TEST(RefBaseTest, WeakKeysOfASuccessorAtTheSameAddressDiffer)
{
    bool d1 = false, d2 = false, p = false;
    sp<Probe> first = new Probe(&d1, &p);
    wp<Probe> oldKey(first);
    first.clear();
    sp<Probe> second = new Probe(&d2, &p);
    wp<Probe> newKey(second);
    EXPECT_FALSE(oldKey == newKey);
    EXPECT_TRUE(oldKey < newKey || newKey < oldKey);
}

TEST(RefBaseTest, KeyedPairsReplaceAndRemoveByKey)
{
    SortedVector<key_value_pair_t<int, int>> v;
    v.add(key_value_pair_t<int, int>(3, 30));
    v.add(key_value_pair_t<int, int>(1, 10));
    v.add(key_value_pair_t<int, int>(3, 31));
    ASSERT_EQ(2u, v.size());
    EXPECT_EQ(1, v[0].key);
    EXPECT_EQ(31, v.itemAt(1).value);
    EXPECT_EQ(NAME_NOT_FOUND, v.remove(key_value_pair_t<int, int>(2)));
    EXPECT_EQ(0, v.remove(key_value_pair_t<int, int>(1)));
    EXPECT_EQ(1u, v.size());

    DefaultKeyedVector<int, int> map(-1);
    map.add(5, 50);
    EXPECT_EQ(50, map.valueFor(5));
    EXPECT_EQ(-1, map.valueFor(6));
}

// Many items in shuffled order (the storage grows several times), removals
// from the front, middle and back, an item of the vector itself added and
// removed again, and copies; against a std::set of the same keys. Strong
// references as values show any item copied without being destroyed.
TEST(RefBaseTest, SortedVectorKeepsOrderThroughGrowthShiftsAndCopies)
{
    bool destroyed = false, promoted = false;
    const sp<Probe> probe = new Probe(&destroyed, &promoted);
    typedef key_value_pair_t<int, sp<Probe>> Item;
    std::vector<int> keys(100);
    for (int i = 0; i < 100; ++i)
        keys[size_t(i)] = i * 3;
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));

    SortedVector<Item> v;
    std::set<int> model;
    for (int k : keys) {
        v.add(Item(k, probe));
        model.insert(k);
    }
    for (int k : {0, 297, 150, 151}) {
        EXPECT_EQ(model.count(k) != 0, v.remove(Item(k)) >= 0) << k;
        model.erase(k);
    }
    v.add(v[v.size() - 1]);
    v.remove(v[0]);
    model.erase(model.begin());
    const SortedVector<Item> copy(v);
    SortedVector<Item> assigned;
    assigned.add(Item(-1, probe));
    assigned = v;

    const SortedVector<Item>* const all[] = {&v, &copy, &assigned};
    for (const SortedVector<Item>* c : all) {
        ASSERT_EQ(model.size(), c->size());
        size_t i = 0;
        for (int k : model) {
            EXPECT_EQ(k, (*c)[i].key);
            EXPECT_EQ(probe, (*c)[i].value);
            ++i;
        }
    }
    EXPECT_EQ(int32_t(1 + 3 * model.size()), probe->getStrongCount());
    v.clear();
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(int32_t(1 + 2 * model.size()), probe->getStrongCount());
}

} // namespace
