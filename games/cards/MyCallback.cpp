#include "games/cards/MyCallback.h"

#include "platform/EventLoop.h"

#include <memory>
#include <utility>

namespace MyCallback {

TMycallback::TMycallback(THandler handler, TMyObject* data)
    : handler_(std::move(handler)), data_(data), hasData_(data != nullptr) {}

TMycallback* TMycallback::Create(THandler handler, TMyObject* data) {
    // The queued call owns the object, so a call the loop drops at its end frees it too.
    std::shared_ptr<TMycallback> call(new TMycallback(std::move(handler), data), [](TMycallback* p) { delete p; });
    call->waiting_ = true;
    TMycallback* result = call.get();
    platform::MainLoop().Post([call] { call->HandleMessage(FireMessage); });
    return result;
}

void TMycallback::HandleMessage(std::uint32_t message) {
    if (message == FireMessage && waiting_) Fire();
}

void TMycallback::Fire() {
    waiting_ = false;
    const THandler handler = std::move(handler_);
    handler_ = nullptr;
    TMyObject* data = data_.Get();
    // A handler whose object went meanwhile would run on freed memory.
    if (!handler || (hasData_ && !data)) return;
    if (!data) {
        handler(nullptr, this);
        return;
    }
    CallGuard guard(*data);
    handler(data, this);
}

}  // namespace MyCallback
