#pragma once
// The client's start-up: from the command line to the running message loop.

// Reads the switches of the command line (argv[1] to argv[argc - 1]) into DebugStart,
// StartUserName and StartPassword: "/debug", "username=" and "password=" matched without
// regard to case, the values kept as typed, a later switch of a kind replacing an earlier
// one, anything else ignored. The bytes of a password value are wiped from the argument
// memory at once, so the process's command line never shows them afterwards. A password
// handed over privately by the copy that started this one replaces the switch's.
void ReadStartSwitches(int argc, char** argv);
