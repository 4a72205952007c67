/*
 * Takes over the application's activation and deactivation events, keeps whatever handlers were
 * set there before, and passes each event to the handlers registered per owner, then to the kept
 * one. Entries are shared pointers, so a round of calls can work on a copy of the list and still
 * see a Removed mark set during that round. The destructor hands the kept handlers back.
 */
#include "gfx/MyApplication.h"

#include "gfx/Form.h"

#include <algorithm>

TMyApplication* MyApplication = nullptr;

TMyApplication::TMyApplication(TApplication& application) : application_(application) {
    // The old handlers are moved out before being replaced. The new handlers capture this, so the
    // hub must live until its destructor restores them.
    previousDeactivate_ = std::move(application_.OnDeactivate);
    previousActivate_ = std::move(application_.OnActivate);
    application_.OnDeactivate = [this](TApplication* sender) { AppDeactivate(sender); };
    application_.OnActivate = [this](TApplication* sender) { AppActivate(sender); };
}

TMyApplication::~TMyApplication() {
    application_.OnDeactivate = std::move(previousDeactivate_);
    application_.OnActivate = std::move(previousActivate_);
}

void TMyApplication::Add(List& list, const void* owner, std::function<void(TApplication*)> handler) {
    auto entry = std::make_shared<TNotifyClass>();
    entry->Handler = std::move(handler);
    entry->Owner = owner;
    list.push_back(std::move(entry));
}

// Only the first entry of owner goes, so an owner registered twice needs two calls.
void TMyApplication::Remove(List& list, const void* owner) {
    const auto it = std::find_if(list.begin(), list.end(), [owner](const auto& e) { return e->Owner == owner; });
    if (it == list.end()) return;
    (*it)->Removed = true;
    list.erase(it);
}

void TMyApplication::CallAll(const List& list, TApplication* sender) {
    // A handler may close a window and so remove another painter's entry; that entry is
    // marked and skipped rather than called on a painter that is gone. Entries added
    // meanwhile wait for the next round.
    const List round = list;
    for (const auto& entry : round)
        if (!entry->Removed && entry->Handler) entry->Handler(sender);
}

void TMyApplication::AddActivateHandler(const void* owner, std::function<void(TApplication*)> handler) {
    Add(activate_, owner, std::move(handler));
}

void TMyApplication::AddDeactivateHandler(const void* owner, std::function<void(TApplication*)> handler) {
    Add(deactivate_, owner, std::move(handler));
}

void TMyApplication::RemoveActivateHandler(const void* owner) { Remove(activate_, owner); }
void TMyApplication::RemoveDeactivateHandler(const void* owner) { Remove(deactivate_, owner); }

// Registered handlers run before the one kept from before the hub.
void TMyApplication::AppActivate(TApplication* sender) {
    CallAll(activate_, sender);
    if (previousActivate_) previousActivate_(sender);
}

void TMyApplication::AppDeactivate(TApplication* sender) {
    CallAll(deactivate_, sender);
    if (previousDeactivate_) previousDeactivate_(sender);
}
