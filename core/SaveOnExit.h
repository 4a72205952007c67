#pragma once
#include <string>
#include <vector>

// Writes every changed ini file and every pack of the registry with a pending save: the one
// step that runs before each deliberate exit of the program, since the process ends without
// freeing them. Returns the texts of the files that could not be written.
std::vector<std::string> SaveChangedFiles();

// Makes SaveChangedFiles the program's before-exit step (platform::SetBeforeExit), so the
// fatal exits and every later exit run it; what cannot be written is reported on stderr.
// The program's start-up calls it once.
void InstallSaveOnExit();
