#pragma once
#include <string>

namespace test {

// A scratch path named by the test and by the test run, so runs of the same test in
// other processes at the same time never share files. The run token is inherited by a
// death test's re-executed child, which must find the same path as its parent.
std::string ScratchPath(const std::string& stem);

}  // namespace test
