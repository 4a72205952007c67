/*
 * Tests handing private text to a started program through a pipe named by an environment variable
 * rather than on its command line. On the taking side, TakeHandedOverText reads the named pipe
 * once, closes it and removes the variable. It gives nothing for names that are no pipe or no
 * usable descriptor, or for more than kHandOverLimit bytes. The starting side is checked by
 * running a shell script, which writes its command line, the named descriptor's kind and its text
 * into files in a scratch folder.
 */
#include "platform/HandOver.h"

#include "platform/ProcessStarter.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hand_over_test {

namespace {

// F_GETFD fails on a closed descriptor, so this tells whether fd is still open without touching
// its contents.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// A pipe holding text with its writing end closed; the reading end is returned.
int pipeWith(const std::string& text) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    // Nothing reads while this write runs, so the whole text must fit in the pipe's buffer;
    // closing the writer then gives the reader end-of-file after the text.
    EXPECT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends[1]);
    return ends[0];
}

// Overwrites any earlier value, since the third argument is 1.
void name(int fd) { ::setenv(platform::kHandOverVariable, std::to_string(fd).c_str(), 1); }

// A started program that reports what it got: its command line, whether the named
// descriptor is a pipe, the text read from it and the descriptors it holds open.
void writeReporter(const std::string& path) {
    // The script reads its own command line (NUL separators turned to spaces) and the named
    // descriptor through /proc. Without the variable, named.txt gets "unset" and no text file is
    // written; kind.txt appears only for a pipe.
    std::ofstream(path) << "#!/bin/sh\n"
                           "tr '\\0' ' ' < /proc/$$/cmdline > cmdline.txt\n"
                           "printf '%s' \"${TAVALINE_HANDOVER_FD-unset}\" > named.txt\n"
                           "if [ -n \"$TAVALINE_HANDOVER_FD\" ]; then\n"
                           "  if [ -p /proc/self/fd/$TAVALINE_HANDOVER_FD ]; then echo pipe > kind.txt; fi\n"
                           "  cat \"/proc/$$/fd/$TAVALINE_HANDOVER_FD\" > text.txt\n"
                           "fi\n";
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

TEST(HandOver, TheTextIsReadOnceAndTheDescriptorAndItsNameAreGone) {
    const int fd = pipeWith("s3cret pass\xE6");
    name(fd);
    EXPECT_EQ(platform::TakeHandedOverText(), std::optional<std::string>("s3cret pass\xE6"));
    EXPECT_FALSE(isOpen(fd));
    EXPECT_EQ(std::getenv(platform::kHandOverVariable), nullptr);
    // A second take finds no variable and gives nothing, so the text can be read only once.
    EXPECT_EQ(platform::TakeHandedOverText(), std::nullopt);
}

TEST(HandOver, ADescriptorThatIsNoPipeIsNeitherReadNorClosed) {
    test::ScratchFolder dir;
    const std::string file = dir / "file.txt";
    std::ofstream(file) << "not a password";
    const int fileFd = ::open(file.c_str(), O_RDONLY);
    const int nullFd = ::open("/dev/null", O_RDONLY);
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    ASSERT_EQ(::write(sockets[1], "x", 1), 1);
    const struct {
        const char* what;
        int fd;
    } kCases[] = {{"a regular file", fileFd}, {"a character device", nullFd}, {"a socket", sockets[0]}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        name(c.fd);
        EXPECT_EQ(platform::TakeHandedOverText(), std::nullopt);
        // A descriptor of the wrong kind stays open for its owner, yet the variable is removed all
        // the same.
        EXPECT_TRUE(isOpen(c.fd));
        EXPECT_EQ(std::getenv(platform::kHandOverVariable), nullptr);
    }
    // Offset 0 shows the regular file was not read from.
    EXPECT_EQ(::lseek(fileFd, 0, SEEK_CUR), 0);
    char byte = 0;
    EXPECT_EQ(::read(sockets[0], &byte, 1), 1);  // the socket's byte is still there
    for (int fd : {fileFd, nullFd, sockets[0], sockets[1]}) ::close(fd);
}

TEST(HandOver, NamesThatAreNoUsableDescriptorGiveNothing) {
    const int closedFd = pipeWith("x");
    ::close(closedFd);
    const std::string closedName = std::to_string(closedFd);
    // Each value fails: empty, not a number, trailing junk, negative, the standard streams 0 to 2,
    // a number too large for an int, and a descriptor already closed.
    for (const char* value : {"", "abc", "7x", "-4", "0", "1", "2", "99999999999999999999", closedName.c_str()}) {
        SCOPED_TRACE(std::string("named \"") + value + "\"");
        ::setenv(platform::kHandOverVariable, value, 1);
        EXPECT_EQ(platform::TakeHandedOverText(), std::nullopt);
        EXPECT_EQ(std::getenv(platform::kHandOverVariable), nullptr);
    }
}

TEST(HandOver, AStreamLongerThanAnyHandOverIsRefusedAndClosed) {
    // One byte over the limit is refused, and the pipe is still closed.
    const int fd = pipeWith(std::string(platform::kHandOverLimit + 1, 'p'));
    name(fd);
    EXPECT_EQ(platform::TakeHandedOverText(), std::nullopt);
    EXPECT_FALSE(isOpen(fd));
    // Exactly kHandOverLimit bytes are accepted, so the limit is inclusive.
    const int exact = pipeWith(std::string(platform::kHandOverLimit, 'p'));
    name(exact);
    EXPECT_EQ(platform::TakeHandedOverText(), std::string(platform::kHandOverLimit, 'p'));
}

TEST(HandOver, AStartedProgramGetsThePrivateTextThroughAPipeAndNotOnItsCommandLine) {
    test::ScratchFolder dir;
    writeReporter(dir / "prog");
    auto starter = platform::MakeSpawnProcessStarter();
    // Program path, arguments and working folder; the script writes its report files into that
    // working folder.
    platform::ProcessStart request{dir / "prog", {"Username=Anna", "/debug"}, dir.Path()};
    request.privateText = "hemmelig 42";
    const pid_t pid = starter->Start(request);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(test::WaitForExit(pid), 0);
    const std::string cmdline = test::ReadText(dir / "cmdline.txt");
    EXPECT_NE(cmdline.find("Username=Anna /debug"), std::string::npos) << cmdline;
    // The private text appears nowhere on the child's command line, though the ordinary arguments
    // do.
    EXPECT_EQ(cmdline.find("hemmelig"), std::string::npos) << cmdline;
    EXPECT_EQ(test::ReadText(dir / "kind.txt"), "pipe\n");
    EXPECT_EQ(test::ReadText(dir / "text.txt"), "hemmelig 42");
}

TEST(HandOver, AStartWithoutPrivateTextPassesNoStaleName) {
    test::ScratchFolder dir;
    writeReporter(dir / "prog");
    ::setenv(platform::kHandOverVariable, "9", 1);  // left over from this process's own start
    auto starter = platform::MakeSpawnProcessStarter();
    // Starting without private text must strip the inherited variable from the child's
    // environment, so the script writes "unset".
    const pid_t pid = starter->Start({dir / "prog", {}, dir.Path()});
    ::unsetenv(platform::kHandOverVariable);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(test::WaitForExit(pid), 0);
    EXPECT_EQ(test::ReadText(dir / "named.txt"), "unset");
}

TEST(HandOver, ATextTooLongForThePipeIsRefusedAndNothingStarts) {
    test::ScratchFolder dir;
    writeReporter(dir / "prog");
    auto starter = platform::MakeSpawnProcessStarter();
    platform::ProcessStart request{dir / "prog", {}, dir.Path()};
    request.privateText = std::string(platform::kHandOverLimit + 1, 'p');
    errno = 0;
    // Refused before anything runs: -1 with errno E2BIG, and the script never wrote cmdline.txt.
    EXPECT_EQ(starter->Start(request), -1);
    EXPECT_EQ(errno, E2BIG);
    EXPECT_FALSE(std::filesystem::exists(dir / "cmdline.txt"));
}

}  // namespace

}  // namespace hand_over_test
