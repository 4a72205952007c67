#pragma once

namespace platform {

// Lets code that calls out to a handler learn whether the handler destroyed the object it
// was called from. The object holds a LifeGuard; each call-out opens a Scope on it and, after
// the call, touches nothing of the object when the scope reports it gone. Scopes nest.
class LifeGuard {
public:
    LifeGuard() = default;
    LifeGuard(const LifeGuard&) = delete;
    LifeGuard& operator=(const LifeGuard&) = delete;
    ~LifeGuard() {
        for (Scope* s = top_; s; s = s->prev_) s->gone_ = true;
    }

    class Scope {
    public:
        explicit Scope(LifeGuard& guard) : guard_(guard), prev_(guard.top_) { guard.top_ = this; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() {
            if (!gone_) guard_.top_ = prev_;
        }
        bool gone() const { return gone_; }

    private:
        friend class LifeGuard;
        LifeGuard& guard_;
        Scope* prev_;
        bool gone_ = false;
    };

private:
    Scope* top_ = nullptr;
};

}  // namespace platform
