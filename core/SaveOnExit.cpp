#include "core/SaveOnExit.h"

#include "core/MyIni.h"
#include "core/MyPack.h"
#include "platform/SystemMessage.h"

#include <cstdio>

std::vector<std::string> SaveChangedFiles() {
    std::vector<std::string> failures = SaveAllInifiles();
    for (std::string& text : Mypacks().SavePendingPacks()) failures.push_back(std::move(text));
    return failures;
}

void InstallSaveOnExit() {
    platform::SetBeforeExit([] {
        // The program is on its way out: nothing is left to show a box, so stderr it is.
        for (const std::string& text : SaveChangedFiles()) std::fprintf(stderr, "Tavaline: %s\n", text.c_str());
    });
}
