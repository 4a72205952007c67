// tavpack: looks into pack files and makes them, through the client's own pack class.
//   tavpack list FILE
//   tavpack extract FILE NAME OUTFILE
//   tavpack add FILE NAME INFILE [--graphic]
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "platform/Text.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

// A failure that names what went wrong, shown as it is.
struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int usage() {
    std::fputs(
        "usage: tavpack list FILE\n"
        "       tavpack extract FILE NAME OUTFILE\n"
        "       tavpack add FILE NAME INFILE [--graphic]\n"
        "A graphic entry is extracted, and added with --graphic, as its 16-bit width and height\n"
        "followed by the expanded body.\n",
        stderr);
    return kUsage;
}

// Entry names are Windows-1252 inside the pack; the terminal and the command line speak UTF-8.
std::string shown(const std::string& cp1252) { return platform::Cp1252ToUtf8(cp1252); }
std::string entryName(const char* utf8) { return platform::Utf8ToCp1252(utf8); }

int list(const std::string& file) {
    TMypack pack("", file);
    for (std::int32_t i = 0; i < pack.GetCount(); ++i) {
        std::string line = shown(pack.GetFilename(i)) + (pack.GetIsGfx(i) ? " graphic " : " plain ") +
                           std::to_string(pack.GetPackedSize(i)) + " " + std::to_string(pack.Getsize(i));
        if (pack.GetIsGfx(i))
            line += " " + std::to_string(pack.Getgfxwidth(i)) + "x" + std::to_string(pack.Getgfxheight(i));
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

int extract(const std::string& file, const std::string& name, const std::string& out) {
    TMypack pack("", file);
    const std::int32_t i = pack.IndexOf(name);
    if (i < 0) throw ToolError(file + ": no entry " + shown(name));
    TMymem bytes;
    if (pack.GetIsGfx(i)) {
        bytes.WriteWord(static_cast<std::uint16_t>(pack.Getgfxwidth(i)));
        bytes.WriteWord(static_cast<std::uint16_t>(pack.Getgfxheight(i)));
    }
    pack.Load(i, bytes);
    if (!bytes.SaveToFile(out)) throw ToolError(out + ": cannot write (" + SystemErrorText() + ")");
    return 0;
}

int add(const std::string& file, const std::string& name, const std::string& in, bool graphic) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(in, ec)) throw ToolError(in + ": no such file");
    TMymem input;
    if (std::filesystem::file_size(in, ec) > 0 && !input.LoadFromFile(in))
        throw ToolError(in + ": cannot read (" + SystemErrorText() + ")");
    std::int32_t width = 0, height = 0;
    TMymem body;
    if (graphic) {
        if (input.GetSize() < 4) throw ToolError(in + ": shorter than the width and height of a graphic");
        input.SetPosition(0);
        width = input.ReadWord();
        height = input.ReadWord();
        if (width == 0 || height == 0)
            throw ToolError(in + ": a graphic of " + std::to_string(width) + "x" + std::to_string(height));
        input.ReadToMem(body, input.GetSize() - 4);
    }
    // Read first: a broken pack raises here and is left as it was.
    TMypack pack("", file);
    pack.AddFile(name, graphic ? body : input, width, height);
    pack.Save();
    return 0;
}

int run(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "list") return list(args[1]);
    if (args.size() == 4 && args[0] == "extract") return extract(args[1], entryName(args[2].c_str()), args[3]);
    if ((args.size() == 4 || (args.size() == 5 && args[4] == "--graphic")) && args[0] == "add")
        return add(args[1], entryName(args[2].c_str()), args[3], args.size() == 5);
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    // No main loop runs here: the pack's save timer must not start the tick thread, and the
    // tool saves by itself.
    ResetMainTimer({nullptr, false});
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return run(args);
    } catch (const std::exception& e) {
        // Pack errors and our own name their file already; the others name an entry only.
        const bool named = dynamic_cast<const PackError*>(&e) || dynamic_cast<const ToolError*>(&e);
        const std::string file = args.size() > 1 ? args[1] + ": " : std::string();
        std::fprintf(stderr, "tavpack: %s%s\n", named ? "" : file.c_str(), e.what());
    }
    return kFailed;
}
