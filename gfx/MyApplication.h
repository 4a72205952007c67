#pragma once
#include <functional>
#include <memory>
#include <vector>

class TApplication;
class TForm;

// One handler of the application's activation or deactivation, with the object that
// registered it (the key for removing it).
struct TNotifyClass {
    std::function<void(TApplication* sender)> Handler;
    const void* Owner = nullptr;
    bool Removed = false;  // taken out while a round of calls was under way
};

// The hub that hands the application's activation and deactivation to every painter (and
// whoever else registers), in registration order, then to the application's own events
// that were set before the hub. One instance, MyApplication.
class TMyApplication {
public:
    // Takes the application's OnActivate and OnDeactivate, keeping the previous ones.
    explicit TMyApplication(TApplication& application);
    // Puts the previous events back.
    ~TMyApplication();
    TMyApplication(const TMyApplication&) = delete;
    TMyApplication& operator=(const TMyApplication&) = delete;

    // The lobby's main form; new painters centre their forms over it.
    TForm* MainForm = nullptr;

    void AddActivateHandler(const void* owner, std::function<void(TApplication*)> handler);
    void AddDeactivateHandler(const void* owner, std::function<void(TApplication*)> handler);
    // Removes the first entry registered by owner.
    void RemoveActivateHandler(const void* owner);
    void RemoveDeactivateHandler(const void* owner);

    void AppActivate(TApplication* sender);
    void AppDeactivate(TApplication* sender);

    std::size_t ActivateHandlerCount() const { return activate_.size(); }
    std::size_t DeactivateHandlerCount() const { return deactivate_.size(); }

private:
    using List = std::vector<std::shared_ptr<TNotifyClass>>;
    static void Add(List& list, const void* owner, std::function<void(TApplication*)> handler);
    static void Remove(List& list, const void* owner);
    static void CallAll(const List& list, TApplication* sender);

    TApplication& application_;
    std::function<void(TApplication*)> previousDeactivate_;
    List deactivate_;
    std::function<void(TApplication*)> previousActivate_;
    List activate_;
};

// Made by the graphics layer's start-up (InitGraphics), after the fonts.
extern TMyApplication* MyApplication;
