#pragma once
#include <string>
#include <vector>

namespace test {

// An argument vector in writable memory, as the program gets it: "Tavaline" first, then Args.
class Arguments {
public:
    explicit Arguments(std::vector<std::string> args) {
        args.insert(args.begin(), "Tavaline");
        for (const std::string& a : args) storage_.emplace_back(a.begin(), a.end()), storage_.back().push_back('\0');
        for (auto& s : storage_) argv_.push_back(s.data());
        argv_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(argv_.size()) - 1; }
    char** argv() { return argv_.data(); }
    // Argument I as it stands now (the program may have overwritten it).
    std::string bytes(int i) const { return std::string(storage_[i].begin(), storage_[i].end() - 1); }

private:
    std::vector<std::vector<char>> storage_;
    std::vector<char*> argv_;
};

}  // namespace test
