#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

// Base of every object that calls out to handlers and may be asked to free itself from
// inside one: a lock count with deferred release. Instances live on the heap; they are
// freed only through Release or FreeObject, never by delete from outside.
class TMyObject {
public:
    TMyObject(const TMyObject&) = delete;
    TMyObject& operator=(const TMyObject&) = delete;

    void Lock();
    // True when a release was requested: the caller must not touch the object again
    // (it has been destroyed here when this was the outermost unlock).
    [[nodiscard]] bool Unlock();
    bool IsUnlocked() const { return !inUse_; }
    bool ReleaseRequested() const { return releaseRequested_; }
    // Destroys the object now, or at the unlock that brings the count back to 0.
    virtual void Release();

protected:
    TMyObject() = default;
    virtual ~TMyObject() = default;

private:
    bool inUse_ = false;
    bool releaseRequested_ = false;
    std::int32_t lockCount_ = 0;
};

// Locks an object for the length of one outgoing call. unlock() gives the answer of
// TMyObject::Unlock; a guard left without it unlocks in its destructor.
class CallGuard {
public:
    explicit CallGuard(TMyObject& object) : object_(&object) { object_->Lock(); }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;
    ~CallGuard() {
        if (object_) (void)object_->Unlock();
    }
    [[nodiscard]] bool unlock() {
        TMyObject* o = object_;
        object_ = nullptr;
        return o->Unlock();
    }

private:
    TMyObject* object_;
};

// The one way the system frees objects: a base object is released (deferred while
// locked), anything else is deleted at once; none does nothing.
inline void FreeObject(TMyObject* obj) {
    if (obj) obj->Release();
}
template <class T>
    requires(!std::is_base_of_v<TMyObject, T>)
void FreeObject(T* obj) {
    delete obj;
}

// The message of the exception being handled; for use inside a catch block.
std::string CurrentExceptionMessage();
