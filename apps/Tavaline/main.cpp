// The game-hall client. For now it brings up the core services and ends cleanly.
#include "core/MyMem.h"

#include <cstdio>

int main() {
    TMymem probe;
    probe.WriteString("Tavaline");
    std::printf("Tavaline: core services initialised (%d bytes)\n", probe.GetSize());
    return 0;
}
