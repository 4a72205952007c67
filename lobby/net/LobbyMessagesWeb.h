#pragma once
#include "lobby/net/LobbyMessagesBase.h"

#include <cstdint>
#include <string>
#include <vector>

// The lobby messages of the banners and the web-view bars.
namespace LobbyMessages {

namespace In {

struct Bannerinterval {
    static constexpr std::uint8_t kCode = Code::Bannerinterval;
    std::int64_t Seconds = 30;
    static void Fields(auto& m, auto& f) { f.Decimal(m.Seconds, 30); }
    bool operator==(const Bannerinterval&) const = default;
};

struct BannerTimerinterval {
    static constexpr std::uint8_t kCode = Code::BannerTimerinterval;
    std::int64_t Minutes = 30;
    static void Fields(auto& m, auto& f) { f.Decimal(m.Minutes, 30); }
    bool operator==(const BannerTimerinterval&) const = default;
};

struct Getbanner {
    static constexpr std::uint8_t kCode = Code::Getbanner;
    std::uint8_t Slot = 0;  // 1-4
    std::string Url{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Slot);
        f.Text(m.Url);
    }
    bool operator==(const Getbanner&) const = default;
};

struct Camerastate {
    static constexpr std::uint8_t kCode = Code::Camerastate;
    std::uint8_t On = 0;  // 1: on
    static void Fields(auto& m, auto& f) { f.Byte(m.On); }
    bool operator==(const Camerastate&) const = default;
};

struct WebTile {
    std::string Caption{}, Image{}, Url{};
    std::int64_t RefreshSeconds = 0;
    std::string Camera{};
    bool operator==(const WebTile&) const = default;
};

// The contents of web-view bar Bar (1 or 2).
struct Gethtml {
    static constexpr std::uint8_t kCode = Code::Gethtml;
    std::int64_t Bar = 0;
    std::vector<WebTile> Tiles{};
    static void Fields(auto& m, auto& f) {
        f.Decimal(m.Bar);
        detail::Repeated(f, m.Tiles, [](auto& f2, auto& t) {
            f2.Text(t.Caption);
            f2.Text(t.Image);
            f2.Text(t.Url);
            f2.Decimal(t.RefreshSeconds);
            f2.Text(t.Camera);
        });
    }
    bool operator==(const Gethtml&) const = default;
};

}  // namespace In

namespace Out {

// The messages that carry a banner slot alone.
template <std::uint8_t C>
struct SlotOnly {
    static constexpr std::uint8_t kCode = C;
    std::uint8_t Slot = 0;
    static void Fields(auto& m, auto& f) { f.Byte(m.Slot); }
    bool operator==(const SlotOnly&) const = default;
};
using Getbanner = SlotOnly<Code::Getbanner>;      // ask for a new banner (slot 1 or 2)
using Bannerhit = SlotOnly<Code::Bannerhit>;      // a banner was shown
using Bannerclick = SlotOnly<Code::Bannerclick>;  // a banner was clicked

}  // namespace Out

}  // namespace LobbyMessages
