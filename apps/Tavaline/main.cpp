// The game-hall client. For now it brings up the core services and ends cleanly.
#include "core/MyError.h"
#include "core/MyStrings.h"
#include "core/SaveOnExit.h"
#include "platform/SystemMessage.h"

namespace {
// The version every error record carries.
constexpr const char* kClientVersion = "Tavaline7.07.01";
}  // namespace

int main() {
    // First of all: every later throw is recorded, and a crash leaves a record behind.
    InitExceptionCapture();
    InstallCrashRecord(ExeFolder() + "Errorlog.txt", kClientVersion);
    // Every exit from here on writes back changed ini files and packs.
    InstallSaveOnExit();

    platform::RunBeforeExit();
    DoneExceptionCapture();
    return 0;
}
