// SortedVector over its untyped storage in libutils: items that own
// something are moved, copied and destroyed through their own operations,
// never as bytes, through growth, insertion in the middle and removal.

#include <hostutils/StorageFaults.h>
#include <utils/SortedVector.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace android;

namespace {

// An item that owns heap memory and counts the live ones: a byte copy or a
// missed destructor shows as a wrong count (and to ASan as a double free
// or a leak).
struct Owned {
    static int sLive;
    std::unique_ptr<int> value;
    explicit Owned(int v)
        : value(new int(v))
    {
        ++sLive;
    }
    Owned(const Owned& o)
        : value(new int(*o.value))
    {
        ++sLive;
    }
    Owned(Owned&& o)
        : value(std::move(o.value))
    {
        ++sLive;
    }
    Owned& operator=(const Owned& o)
    {
        *value = *o.value;
        return *this;
    }
    ~Owned() { --sLive; }
    bool operator<(const Owned& o) const { return *value / 10 < *o.value / 10; }
};
int Owned::sLive = 0;

std::vector<int> values(const SortedVector<Owned>& v)
{
    std::vector<int> out;
    for (size_t i = 0; i < v.size(); ++i)
        out.push_back(*v[i].value);
    return out;
}

TEST(SortedVectorTest, OwnedItemsSurviveGrowthInsertionRemovalAndCopies)
{
    {
        SortedVector<Owned> v;
        // Descending order inserts every item at the front.
        for (int i = 39; i >= 0; --i)
            EXPECT_EQ(0, v.add(Owned(i * 10)));
        ASSERT_EQ(40u, v.size());
        EXPECT_EQ(40, Owned::sLive);
        EXPECT_EQ(25, v.add(Owned(251))); // equal to 250: replaces it
        EXPECT_EQ(251, *v[25].value);
        EXPECT_EQ(40u, v.size());

        EXPECT_EQ(10, v.remove(Owned(100)));
        EXPECT_EQ(NAME_NOT_FOUND, v.remove(Owned(100)));
        EXPECT_EQ(BAD_INDEX, v.removeAt(39));
        EXPECT_EQ(0, v.removeAt(0));
        EXPECT_EQ(38, Owned::sLive);

        SortedVector<Owned> copy(v);
        EXPECT_EQ(values(v), values(copy));
        *copy.editItemAt(0).value = 11;
        EXPECT_EQ(10, *v[0].value); // copies own their items
        const SortedVector<Owned>& same = copy;
        copy = same;
        SortedVector<Owned> assigned;
        assigned.add(Owned(5));
        assigned = v;
        EXPECT_EQ(values(v), values(assigned));
        EXPECT_EQ(3 * 38, Owned::sLive);

        const ssize_t end = ssize_t(v.size());
        EXPECT_EQ(end, v.add(Owned(1000)));
        EXPECT_EQ(8, v.indexOf(Owned(90)));
        EXPECT_EQ(NAME_NOT_FOUND, v.indexOf(Owned(100)));
        v.clear();
        EXPECT_TRUE(v.isEmpty());
        EXPECT_EQ(2 * 38, Owned::sLive);
    }
    EXPECT_EQ(0, Owned::sLive);
}

// Room as the platform makes it, and what its add answers when the room
// cannot grow: only an item that would go last is refused with NO_MEMORY;
// one that goes before the end is answered with its index although it is
// not in.
// setCapacity is the one operation whose failure is always told.
TEST(SortedVectorTest, CapacityGrowsAsThePlatformsAndFailedGrowthKeepsTheItems)
{
    {
        SortedVector<Owned> v;
        EXPECT_EQ(0u, v.capacity());
        std::vector<size_t> capacities;
        for (int i = 0; i < 7; ++i) {
            v.add(Owned(i * 10));
            capacities.push_back(v.capacity());
        }
        EXPECT_EQ((std::vector<size_t>{4, 4, 4, 4, 8, 8, 8}), capacities);

        EXPECT_EQ(8, v.setCapacity(3)) << "never below the size";
        EXPECT_EQ(10, v.setCapacity(10));
        EXPECT_EQ(10u, v.capacity());
        EXPECT_EQ(8, v.setCapacity(8)) << "exactly what is asked, above the size";
        EXPECT_EQ(8u, v.capacity());
        EXPECT_EQ(7, v.add(Owned(70)));
        EXPECT_EQ(8u, v.capacity());

        const std::vector<int> before = values(v);
        const uint64_t failedBefore = hostutils::failedStorageAllocations();
        {
            const hostutils::ScopedStorageFailure fail;
            EXPECT_EQ(NO_MEMORY, v.setCapacity(20));
            EXPECT_EQ(NO_MEMORY, v.add(Owned(80))) << "an item that would go last";
            EXPECT_EQ(0, v.add(Owned(-15))) << "an item that would go first";
            EXPECT_EQ(2, v.add(Owned(22))) << "replacing needs no room";
            EXPECT_EQ(0, v.remove(Owned(0)));
        }
        EXPECT_EQ(3u, hostutils::failedStorageAllocations() - failedBefore);
        std::vector<int> after = before;
        after[2] = 22;
        after.erase(after.begin());
        EXPECT_EQ(after, values(v));
        EXPECT_EQ(8u, v.capacity());
        EXPECT_EQ(int(after.size()), Owned::sLive);
        EXPECT_EQ(20, v.setCapacity(20)) << "other threads and later calls are not touched";
    }
    EXPECT_EQ(0, Owned::sLive);
}

} // namespace
