// SortedVector over its untyped storage in libutils: items that own
// something are moved, copied and destroyed through their own operations,
// never as bytes, through growth, insertion in the middle and removal.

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

} // namespace
