/*
 * Implements the lock count with deferred release. Lock and Unlock bracket outgoing calls, and
 * Release destroys the object at once when it is unlocked; otherwise the unlock that brings the
 * count back to 0 destroys it. A link shares a life token that the object makes only when it is
 * first linked.
 */
#include "core/MyObject.h"

#include <exception>

void TMyObject::Lock() {
    inUse_ = true;
    ++lockCount_;
}

bool TMyObject::Unlock() {
    --lockCount_;
    if (lockCount_ == 0) inUse_ = false;
    const bool released = releaseRequested_;
    if (released && lockCount_ <= 0) Destroy();
    return released;
}

void TMyObject::Release() {
    releaseRequested_ = true;
    if (!inUse_) Destroy();
}

void TMyObject::Destroy() {
    // A lock taken and given back, or a release asked, inside the last step must not
    // start a second destruction.
    if (destroying_) return;
    destroying_ = true;
    BeforeDestruction();
    delete this;
}

TMyObjectLink::TMyObjectLink(TMyObject* object) : object_(object) {
    if (!object) return;
    // The object holds the only strong owner of this token, so its deletion is what makes every
    // link's weak pointer expire.
    if (!object->life_) object->life_ = std::make_shared<const bool>(true);
    life_ = object->life_;
}

std::string CurrentExceptionMessage() {
    const std::exception_ptr current = std::current_exception();
    if (!current) return {};
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception";
    }
}
