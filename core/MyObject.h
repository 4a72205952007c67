#pragma once
#include <cstdint>
#include <memory>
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
    // Called once, with the whole object still standing, right before it is deleted: for
    // work that must reach a derived class's overrides, which no destructor can.
    virtual void BeforeDestruction() {}

private:
    friend class TMyObjectLink;
    void Destroy();
    bool destroying_ = false;
    bool inUse_ = false;
    bool releaseRequested_ = false;
    std::int32_t lockCount_ = 0;
    // Made by the first link to the object; links see it expire when the object goes.
    std::shared_ptr<const bool> life_;
};

// A link to an object that reads none once the object is gone or asked to go: for code
// that reaches an object later than the code that knew it was alive (a deferred call, a
// box held in a field across a modal wait). Main thread only, like the objects.
class TMyObjectLink {
public:
    TMyObjectLink() = default;
    TMyObjectLink(TMyObject* object);
    TMyObject* Get() const {
        return object_ && !life_.expired() && !object_->releaseRequested_ ? object_ : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }

private:
    TMyObject* object_ = nullptr;
    std::weak_ptr<const bool> life_;
};

// The same for a derived class.
template <class T>
class TMyLink {
public:
    TMyLink() = default;
    TMyLink(T* object) : link_(object) {}
    T* Get() const { return static_cast<T*>(link_.Get()); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    friend bool operator==(const TMyLink& link, const T* object) { return link.Get() == object; }

private:
    TMyObjectLink link_;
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
