/*
 * Tests the TSingleton<T> base. Instance makes the object on first use and returns it after that.
 * Existing only reports the current object and never makes one. Destroy deletes the object and can
 * be called again safely. A class may supply its own MakeInstance factory, which may refuse. Adopt
 * installs an outside object and deletes the one it replaces, and Release hands the object to the
 * caller without deleting it. The two probe classes count their makings and deletions in static
 * members. Those counts outlive each test, so tests compare against values captured at their
 * start.
 */
#include <gtest/gtest.h>

#include "platform/Singleton.h"

namespace {

// Counts its objects' makings and deletions; while one is deleted it records
// what Existing() names, as a member torn down and reporting back would.
class SingleProbe : public TSingleton<SingleProbe> {
public:
    // The inline static counters are shared by every test in the run, so they are read only as
    // differences.
    static inline int made = 0;
    static inline int deleted = 0;
    // Set from the destructor. The test then compares it with the live object to see whether the
    // base still lists the object while deleting it.
    static inline const SingleProbe* seenWhileDeleted = nullptr;

private:
    // The constructor and destructor are private, so only the befriended base can make or delete a
    // SingleProbe.
    friend class TSingleton<SingleProbe>;

    SingleProbe() { ++made; }
    ~SingleProbe()
    {
        ++deleted;
        seenWhileDeleted = Existing();
    }
};

// Made by its own factory, which may refuse; a made one is prepared by it.
class SingleMadeByHook : public TSingleton<SingleMadeByHook> {
public:
    static inline bool refuse = false;
    static inline int factoryCalls = 0;
    static inline int deleted = 0;
    // The factory sets 7 and Replace sets its argument, so this value shows which path made the
    // object.
    int prepared = 0;

    ~SingleMadeByHook() { ++deleted; }

    // As a class made by other means does: the one before goes first.
    static SingleMadeByHook* Replace(int prepared)
    {
        auto* object = new SingleMadeByHook();
        object->prepared = prepared;
        // Adopt installs the new object and deletes any earlier one; see the deletion count
        // checked after the second Replace.
        return Adopt(object);
    }
    // Release empties the slot and returns the object undeleted; the caller must delete it.
    static SingleMadeByHook* Detach() { return Release(); }

private:
    friend class TSingleton<SingleMadeByHook>;

    // When a class defines MakeInstance, Instance calls it instead of constructing the object. A
    // nullptr result stores nothing, so the next Instance asks again.
    static SingleMadeByHook* MakeInstance()
    {
        ++factoryCalls;
        if (refuse)
            return nullptr;
        auto* object = new SingleMadeByHook();
        object->prepared = 7;
        return object;
    }
};

TEST(Singleton, MadeOnceOnFirstUseAndGoneAfterDestroy)
{
    const int made = SingleProbe::made;
    const int deleted = SingleProbe::deleted;
    // Checked before Instance, to show that Existing alone never creates the object.
    EXPECT_EQ(SingleProbe::Existing(), nullptr) << "Existing made one";
    SingleProbe* first = SingleProbe::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SingleProbe::Instance(), first);
    EXPECT_EQ(SingleProbe::Existing(), first);
    EXPECT_EQ(SingleProbe::made, made + 1);

    SingleProbe::Destroy();
    EXPECT_EQ(SingleProbe::deleted, deleted + 1);
    EXPECT_EQ(SingleProbe::seenWhileDeleted, first) << "forgotten before its destructor ran";
    EXPECT_EQ(SingleProbe::Existing(), nullptr);
    // With nothing stored, a second Destroy must not delete anything.
    SingleProbe::Destroy();
    EXPECT_EQ(SingleProbe::deleted, deleted + 1) << "a second Destroy deleted again";

    // After Destroy, Instance builds a fresh object, and made goes up by two in all.
    ASSERT_NE(SingleProbe::Instance(), nullptr);
    EXPECT_EQ(SingleProbe::made, made + 2) << "not made again after Destroy";
    SingleProbe::Destroy();
    EXPECT_EQ(SingleProbe::deleted, deleted + 2);
}

TEST(Singleton, TheClassFactoryMakesRefusesAndIsAskedAgain)
{
    const int calls = SingleMadeByHook::factoryCalls;
    SingleMadeByHook::refuse = true;
    EXPECT_EQ(SingleMadeByHook::Instance(), nullptr);
    EXPECT_EQ(SingleMadeByHook::Instance(), nullptr);
    // Two refused calls reach the factory twice, so the base does not remember the refusal.
    EXPECT_EQ(SingleMadeByHook::factoryCalls, calls + 2) << "a refusal is asked again on the next call";

    SingleMadeByHook::refuse = false;
    SingleMadeByHook* made = SingleMadeByHook::Instance();
    ASSERT_NE(made, nullptr);
    // A value of 7 shows that Instance went through MakeInstance rather than constructing the
    // object directly.
    EXPECT_EQ(made->prepared, 7) << "not the factory's object";
    EXPECT_EQ(SingleMadeByHook::Instance(), made);
    EXPECT_EQ(SingleMadeByHook::factoryCalls, calls + 3);
    SingleMadeByHook::Destroy();
    EXPECT_EQ(SingleMadeByHook::Existing(), nullptr);
}

TEST(Singleton, AdoptReplacesAndReleaseHandsTheObjectOver)
{
    // A SingleProbe is made first, so the test can later show that Adopt, Release and Destroy on
    // SingleMadeByHook leave another class's slot alone.
    SingleProbe::Instance();
    const int probesDeleted = SingleProbe::deleted;
    const int deleted = SingleMadeByHook::deleted;

    SingleMadeByHook* first = SingleMadeByHook::Replace(1);
    EXPECT_EQ(SingleMadeByHook::Existing(), first);
    EXPECT_EQ(SingleMadeByHook::deleted, deleted);
    SingleMadeByHook* second = SingleMadeByHook::Replace(2);
    EXPECT_EQ(SingleMadeByHook::deleted, deleted + 1) << "the replaced object was kept";
    EXPECT_EQ(SingleMadeByHook::Instance(), second);
    EXPECT_EQ(second->prepared, 2);

    SingleMadeByHook* released = SingleMadeByHook::Detach();
    EXPECT_EQ(released, second);
    EXPECT_EQ(SingleMadeByHook::Existing(), nullptr);
    // Destroy after Release finds an empty slot, so the released object is not deleted twice.
    SingleMadeByHook::Destroy();
    EXPECT_EQ(SingleMadeByHook::deleted, deleted + 1) << "the released object was deleted";
    // The test owns the released object now and must delete it itself.
    delete released;

    EXPECT_EQ(SingleProbe::deleted, probesDeleted) << "another class's object was touched";
    // Cleans up, so later tests start with no SingleProbe.
    SingleProbe::Destroy();
}

} // namespace
