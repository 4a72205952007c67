/*
 * Tests deferred destruction in TMyObject. Lock nests, Release while locked only marks the object,
 * and the outermost Unlock destroys it; Unlock returns whether a release was asked for. The tests
 * also cover FreeObject, CallGuard, CurrentExceptionMessage and TMyLink, a link that reads null
 * once its object is going or gone.
 */
#include "core/MyObject.h"

#include <gtest/gtest.h>

namespace my_object_test {

namespace {

// The destructor sets the flag, so a test can see the moment of deletion.
struct Probe : TMyObject {
    explicit Probe(bool& gone) : gone_(gone) {}
    ~Probe() override { gone_ = true; }
    bool& gone_;
};

// Not derived from TMyObject, so FreeObject deletes it at once.
struct Plain {
    explicit Plain(bool& gone) : gone_(gone) {}
    ~Plain() { gone_ = true; }
    bool& gone_;
};

TEST(TMyObject, ReleaseWhileUnlockedDestroysAtOnce) {
    bool gone = false;
    auto* p = new Probe(gone);
    p->Release();
    EXPECT_TRUE(gone);
}

TEST(TMyObject, ReleaseInsideLockWaitsForOutermostUnlock) {
    bool gone = false;
    auto* p = new Probe(gone);
    p->Lock();
    p->Lock();
    p->Release();
    EXPECT_FALSE(gone);
    // Once a release is pending, Unlock returns true at every level, but only the outermost Unlock
    // destroys.
    EXPECT_TRUE(p->Unlock());  // inner level already says stop
    EXPECT_FALSE(gone);
    EXPECT_TRUE(p->Unlock());
    EXPECT_TRUE(gone);
}

TEST(TMyObject, UnlockWithoutReleaseReturnsFalse) {
    bool gone = false;
    auto* p = new Probe(gone);
    p->Lock();
    EXPECT_FALSE(p->IsUnlocked());
    EXPECT_FALSE(p->Unlock());
    EXPECT_TRUE(p->IsUnlocked());
    // The object is unlocked again, so FreeObject destroys it at once.
    FreeObject(p);
    EXPECT_TRUE(gone);
}

TEST(TMyObject, CallGuardDefersReleaseRequestedInsideTheCall) {
    bool gone = false;
    auto* p = new Probe(gone);
    {
        CallGuard guard(*p);
        FreeObject(p);  // a handler frees the object it was called on
        EXPECT_FALSE(gone);
        EXPECT_TRUE(guard.unlock());
    }
    EXPECT_TRUE(gone);
}

TEST(FreeObject, NoneAndPlainObjects) {
    // A null pointer is accepted and has no effect.
    FreeObject(static_cast<TMyObject*>(nullptr));
    bool gone = false;
    FreeObject(new Plain(gone));
    EXPECT_TRUE(gone);
}

TEST(CurrentExceptionMessage, GivesTheHandledMessage) {
    // Outside any handler the message is empty.
    EXPECT_EQ(CurrentExceptionMessage(), "");
    try {
        throw std::runtime_error("boom in Test (item)");
    } catch (...) {
        EXPECT_EQ(CurrentExceptionMessage(), "boom in Test (item)");
    }
}

TEST(TMyObjectLink, ReadsNoneOnceTheObjectIsAskedToGoOrGone) {
    bool gone = false;
    auto* p = new Probe(gone);
    TMyLink<Probe> link(p);
    TMyLink<Probe> second(p);  // a second link shares the object's life token
    EXPECT_EQ(link.Get(), p);
    p->Lock();
    FreeObject(p);  // deferred: the object still exists, but it is going
    EXPECT_FALSE(gone);
    // Get already returns null while the object still exists, because a release has been asked
    // for.
    EXPECT_EQ(link.Get(), nullptr);
    EXPECT_TRUE(p->Unlock());
    EXPECT_TRUE(gone);
    // Both links share the object's life token, so after destruction both test false.
    EXPECT_FALSE(link);
    EXPECT_FALSE(second);
    EXPECT_FALSE(TMyLink<Probe>());
}

}  // namespace

}  // namespace my_object_test
