#pragma once
#include "core/MyStrings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// Runs each test with the program folder in a fresh temporary folder, so the "Logs" folder
// beside the program is the test's own.
class LogFolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "tav-logs-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        SetExeFolder(dir_);
    }
    void TearDown() override {
        SetExeFolder("");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string logsDir() const { return dir_ + "/Logs"; }

    std::string logText(const std::string& name) const {
        std::ifstream in(logsDir() + "/" + name, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // The file's lines, each without its CR LF; a last line without CR LF is kept as it is.
    std::vector<std::string> logLines(const std::string& name) const {
        std::vector<std::string> lines;
        std::string text = logText(name);
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos; text.erase(0, at + 2))
            lines.push_back(text.substr(0, at));
        if (!text.empty()) lines.push_back(text);
        return lines;
    }

    // "dd.mm.yyyy hh:nn:ss.zzz", two blanks, then text.
    static bool isStamped(const std::string& line, std::string_view text) {
        static constexpr std::string_view kShape = "00.00.0000 00:00:00.000";
        if (line.size() < kShape.size()) return false;
        for (std::size_t i = 0; i < kShape.size(); ++i) {
            const bool digit = line[i] >= '0' && line[i] <= '9';
            if (kShape[i] == '0' ? !digit : line[i] != kShape[i]) return false;
        }
        return line.substr(kShape.size()) == "  " + std::string(text);
    }

    std::string dir_;
};

}  // namespace test
