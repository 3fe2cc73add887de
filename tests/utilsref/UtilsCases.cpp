// The same cases of the utility classes, built once against the host
// platform's headers and once against Debian's android-libutils; each build
// prints one line per observation, and the two transcripts must agree.
// Only the platform's public interface is used, so the one source fits
// both; the two header sets never meet in one translation unit.

#include <utils/KeyedVector.h>
#include <utils/RefBase.h>
#include <utils/SortedVector.h>
#include <utils/StrongPointer.h>

#include <cstdio>
#include <string>

using namespace android;

namespace {

// Collects the lifetime callbacks in the order they happen; a case that prints it clears it first.
std::string sLog;

// Booleans and indexes are widened to long, so a yes or no appears in the transcript as 1 or 0.
void note(const char* what, long value)
{
    std::printf("%s: %ld\n", what, value);
}

// An object that records its own lifetime in sLog. The destructor is protected because the
// reference counts are meant to delete it: a stack object or a plain delete from outside does not
// compile.
class Counted : public RefBase {
public:
    explicit Counted(int id)
        : mId(id)
    {
    }
    int id() const { return mId; }
    wp<Counted> self;
    sp<Counted> promotedInDestructor;
    bool promoteInDestructor = false;

protected:
    void onFirstRef() override { sLog += "first;"; }
    void onLastStrongRef(const void*) override { sLog += "last;"; }
    ~Counted() override
    {
        // The members are still alive in the destructor's body, so self can be asked for a strong
        // reference while the object is already on its way out.
        sLog += "destroyed;";
        if (promoteInDestructor)
            note("promotion during destruction gives an object", self.promote() != 0);
    }

private:
    int mId;
};

void counts()
{
    sLog.clear();
    Counted* raw = new Counted(1);
    // RefBase starts the strong count at a large marker value until the first sp arrives; it is
    // printed as -1 so that the transcript does not depend on the marker.
    note("strong count before any sp", raw->getStrongCount() > 1000 ? -1 : raw->getStrongCount());
    sp<Counted> a = raw;
    note("strong count with one sp", a->getStrongCount());
    sp<Counted> b = a;
    note("strong count with two", a->getStrongCount());
    // A strong reference also holds a weak one, so two sp give a weak count of 2 and the wp below
    // makes it 3.
    note("weak count with two sp", a->getWeakRefs()->getWeakCount());
    wp<Counted> w = a;
    note("weak count with a wp", a->getWeakRefs()->getWeakCount());
    {
        sp<Counted> p = w.promote();
        note("promotion while alive gives the object", p.get() == raw);
        note("strong count while promoted", a->getStrongCount());
    }
    b.clear();
    note("strong count after one cleared", a->getStrongCount());
    a.clear();
    // The wp keeps the count record alive after the object is gone, so promote() can still be
    // called and gives null.
    note("promotion after destruction gives an object", w.promote() != 0);
    std::printf("callbacks: %s\n", sLog.c_str());
}

void destruction()
{
    sLog.clear();
    sp<Counted> a = new Counted(2);
    // A weak reference to itself does not keep the object alive: clearing a below still drops the
    // last strong reference and runs the destructor.
    a->self = a;
    a->promoteInDestructor = true;
    a.clear();
    std::printf("callbacks: %s\n", sLog.c_str());
}

typedef key_value_pair_t<int, int> Pair;

// Pairs are ordered and matched by key alone, so Pair(3) finds 3=33 whatever its value. The keys
// end up as 1, 3, 5; removing 1 and then index 0 leaves 5.
void sortedPairs()
{
    SortedVector<Pair> v;
    note("add 5", v.add(Pair(5, 50)));
    note("add 1", v.add(Pair(1, 10)));
    note("add 3", v.add(Pair(3, 30)));
    // An equal key replaces the item in place: the index is 1 again and the size stays 3.
    note("add 3 again (replace)", v.add(Pair(3, 33)));
    note("size", long(v.size()));
    for (size_t i = 0; i < v.size(); ++i)
        std::printf("item %zu: %d=%d\n", i, v.itemAt(i).key, v.itemAt(i).value);
    note("indexOf 3", v.indexOf(Pair(3)));
    note("indexOf 4 (absent)", v.indexOf(Pair(4)));
    note("remove 1", v.remove(Pair(1)));
    note("remove 1 again (absent)", v.remove(Pair(1)));
    note("removeAt 0", v.removeAt(0));
    note("size after removals", long(v.size()));
    note("left", v.itemAt(0).key);
}

void keyed()
{
    DefaultKeyedVector<int, int> map(-7);
    note("valueFor absent gives the default", map.valueFor(4));
    note("add 4", map.add(4, 40));
    note("add 2", map.add(2, 20));
    note("valueFor 4", map.valueFor(4));
    note("replaceValueFor 4", map.replaceValueFor(4, 44));
    note("valueFor 4 replaced", map.valueFor(4));
    note("indexOfKey 9 (absent)", map.indexOfKey(9));
    // Gives the index the key had, here 0 because 2 sorts before 4; a key that is absent gives a
    // negative status instead.
    note("removeItem 2", map.removeItem(2));
    note("removeItem 2 again (absent)", map.removeItem(2));
    note("size", long(map.size()));
    note("keyAt 0", map.keyAt(0));

    // The layer map's form: weak keys and values, an absent key giving a
    // null reference.
    sp<Counted> key = new Counted(3);
    sp<Counted> value = new Counted(4);
    DefaultKeyedVector<wp<Counted>, wp<Counted>> layers;
    layers.add(key, value);
    note("layer map finds the value", layers.valueFor(key).promote() == value);
    sp<Counted> stranger = new Counted(5);
    note("layer map absent key promotes", layers.valueFor(stranger).promote() != 0);
    // This was the last strong reference to the value. The map holds it weakly, so the entry is
    // still found but no longer promotes.
    value.clear();
    note("layer map value gone promotes", layers.valueFor(key).promote() != 0);
}

} // namespace

int main()
{
    counts();
    destruction();
    sortedPairs();
    keyed();
    return 0;
}
