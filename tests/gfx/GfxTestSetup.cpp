/*
 * Sets up the process-wide state that the gfx tests share, once before any test: timers run on a
 * virtual clock, fatal exits throw, and system messages are collected in a list that
 * TakeGfxMessages empties.
 */
#include "tests/gfx/GfxTestSetup.h"

#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "platform/SystemMessage.h"

#include <gtest/gtest.h>

namespace test {
namespace {
std::vector<std::string> gMessages;

class GfxEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // Before the first bitmap makes the registry and its purge timer.
        ResetMainTimer({&GfxClock(), false});
        platform::SetFatalExitThrows(true);
        platform::SetSystemMessageSink(
            [](const std::string& caption, const std::string& text) { gMessages.push_back(caption + ": " + text); });
    }
};

// AddGlobalTestEnvironment takes ownership of the environment. Registering it during static
// initialization makes its SetUp run before the first test.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new GfxEnvironment);
}  // namespace

platform::VirtualClock& GfxClock() {
    static platform::VirtualClock clock;
    return clock;
}

std::vector<std::string> TakeGfxMessages() {
    std::vector<std::string> out;
    // Swapping hands over the messages and leaves the list empty for the next call.
    out.swap(gMessages);
    return out;
}
void OpenPackOf(const std::string& path, const std::vector<PackEntry>& entries) {
    {
        // The pack being written lives in an inner block, so it is destroyed after Save and before
        // the same file is opened among the packs.
        TMypack pack("", path);
        for (const PackEntry& entry : entries) {
            TMymem mem;
            mem.WriteBuffer(entry.body.data(), static_cast<std::int32_t>(entry.body.size()));
            pack.AddFile(entry.name, mem, entry.width, entry.height);
        }
        pack.Save();
    }
    Mypacks().Open(path);
}

}  // namespace test
