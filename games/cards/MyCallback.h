#pragma once
#include "core/MyObject.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

// A call made once from the main loop after the code that creates it has returned, with a
// text the creator fills in after creating it: the card game opens its end-of-hand box
// this way, outside the handling of the message that ended the hand. Main thread only.
namespace MyCallback {

class TMycallback {
public:
    // Called with the data object and the call itself, whose payload it may read.
    using THandler = std::function<void(TMyObject* data, TMycallback* call)>;

    // Queues the call. Nobody keeps the object: it frees itself once the call has run, or
    // when the loop drops the queued call unrun. A data object that is gone or going by
    // then is not called.
    static TMycallback* Create(THandler handler, TMyObject* data);
    template <class T>
        requires std::is_base_of_v<TMyObject, T>
    static TMycallback* Create(T* data, void (T::*method)(TMycallback* call)) {
        return Create([method](TMyObject* self, TMycallback* call) { (static_cast<T*>(self)->*method)(call); },
                      static_cast<TMyObject*>(data));
    }

    TMycallback(const TMycallback&) = delete;
    TMycallback& operator=(const TMycallback&) = delete;

    // Filled by the creator right after Create; the call cannot come before the creator
    // has returned to the loop.
    std::string Payload;

    // The message the queued call delivers; every other number is ignored.
    static constexpr std::uint32_t FireMessage = 1024;
    void HandleMessage(std::uint32_t message);
    // Whether the call is still queued.
    bool Waiting() const { return waiting_; }

private:
    struct Queued;
    TMycallback(THandler handler, TMyObject* data);
    ~TMycallback() = default;
    // Unqueues, then calls the handler; the object goes when the queued call ends.
    void Fire();

    THandler handler_;
    TMyObjectLink data_;
    bool hasData_ = false;
    bool waiting_ = false;
};

}  // namespace MyCallback
