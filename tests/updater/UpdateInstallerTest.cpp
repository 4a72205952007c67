/*
 * Runs updater::ApplyUpdatePacks on a temporary install folder and checks what it writes, the
 * messages it shows and the client start it asks for. The fixture supplies a RecordingStarter so
 * no process runs, a sleep that only records its waits, and a message sink that collects caption
 * and text; FileSteps lets a test replace rename and unlink to make them fail. Packs built with
 * PackBuilder are placed in the folder, runUpdater is called, and the folder is compared with
 * snapshot(). Refused packs must leave the folder unchanged, show one error message, keep the pack
 * and start no client.
 */
#include "updater/UpdateInstaller.h"

#include "UpdateTestSupport.h"
#include "platform/ProcessStarter.h"
#include "platform/SystemMessage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

namespace update_installer_test {

using namespace updtest;
using updater::UpdateOutcome;

namespace {

struct Message {
    std::string caption, text;
    bool operator==(const Message&) const = default;
};

// Sees the spawn request without running anything.
class RecordingStarter : public platform::ProcessStarter {
public:
    // Every request is kept, even a failing one; 4242 stands in for a started process and is never
    // waited on.
    pid_t Start(const platform::ProcessStart& request) override {
        requests.push_back(request);
        if (fail) {
            errno = ENOENT;
            return -1;
        }
        return 4242;
    }
    std::vector<platform::ProcessStart> requests;
    bool fail = false;
};

// umask cannot be read without also setting it, so it is set to 0 and put back at once; file modes
// are compared against 0666 or 0777 with these bits removed.
mode_t umaskNow() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

class UpdateInstaller : public testing::Test {
protected:
    // Both folders are created fresh, so any file found later was made by the test or the updater.
    void SetUp() override {
        ASSERT_EQ(::mkdir(hall.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
        platform::SetSystemMessageSink([this](const std::string& c, const std::string& t) { messages.push_back({c, t}); });
    }
    // Clears the sink so later tests do not write into this fixture's destroyed vector.
    void TearDown() override { platform::SetSystemMessageSink({}); }

    // The setup is built anew on each call, so changes a test makes to hall, starter or steps
    // between calls take effect.
    UpdateOutcome runUpdater() {
        updater::UpdaterSetup setup;
        setup.installFolder = hall;
        setup.webAddress = webAddress;
        setup.starter = starter;
        // Records each wait instead of sleeping, so the tests run fast and can check the retry
        // waits and the wait after the client start.
        setup.sleep = [this](int ms) { sleeps.push_back(ms); };
        setup.fileSteps = steps;
        return updater::ApplyUpdatePacks(setup);
    }
    void putPack(const std::string& name, const Bytes& file) { writeFile(hall + name, file); }
    void mkdirs(const std::string& rel) { ASSERT_EQ(::mkdir((hall + rel).c_str(), 0755), 0) << rel; }

    // A failed pack: its message, no client, nothing of the folder changed, the pack still there.
    void expectStoppedWithoutChange(const UpdateOutcome& out, const Snapshot& before, const Message& message) {
        EXPECT_EQ(out.exitCode, 1);
        EXPECT_FALSE(out.clientStarted);
        EXPECT_TRUE(recorder->requests.empty());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], message);
        EXPECT_EQ(snapshot(hall), before);
        // A stopped run must not have done the wait that follows a client start.
        EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), updater::kClientStartWaitMs), 0);
    }

    TempFolder tmp;
    // hall ends in a slash, so paths are made by plain concatenation, as in hall +
    // "Tavaline/new.dat".
    std::string hall = tmp / "hall/";
    std::string outside = tmp / "outside/";
    std::string webAddress = "hall.example.org";
    std::vector<Message> messages;
    // ownedStarter owns the recorder; recorder is kept for reading the requests, while starter is
    // the pointer handed to the updater and can be swapped for another starter.
    std::unique_ptr<RecordingStarter> ownedStarter = std::make_unique<RecordingStarter>();
    RecordingStarter* recorder = ownedStarter.get();
    platform::ProcessStarter* starter = ownedStarter.get();
    std::vector<int> sleeps;
    updater::FileSteps steps;
};

TEST_F(UpdateInstaller, WholeFilesCreateTheClientFolderThenTheClientStartsOnce) {
    putPack("update.upz", PackBuilder()
                              .whole("Tavaline\\new.dat", "fresh bytes")
                              .whole("Tavaline\\Tavaline", "#!/bin/sh\n")
                              .file());
    const UpdateOutcome out = runUpdater();

    EXPECT_EQ(out.exitCode, 0) << out.failure;
    EXPECT_EQ(out.packsApplied, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(readFile(hall + "Tavaline/new.dat"), "fresh bytes");
    EXPECT_EQ(modeOf(hall + "Tavaline/new.dat"), 0666 & ~umaskNow());
    // New plain files get 0666 and the client file 0777, each less the umask bits.
    EXPECT_EQ(modeOf(hall + "Tavaline/Tavaline"), 0777 & ~umaskNow());  // a new client must be runnable
    EXPECT_FALSE(exists(hall + "update.upz"));
    // Nothing else: no temporary files left behind.
    EXPECT_EQ(snapshot(hall).size(), 3u);

    ASSERT_EQ(recorder->requests.size(), 1u);
    // The client is started from the folder it is in and with no arguments.
    EXPECT_EQ(recorder->requests[0].program, hall + "Tavaline/Tavaline");
    EXPECT_EQ(recorder->requests[0].workingFolder, hall + "Tavaline/");
    EXPECT_TRUE(recorder->requests[0].arguments.empty());
    EXPECT_EQ(sleeps, std::vector<int>{updater::kClientStartWaitMs});
}

TEST_F(UpdateInstaller, IniUpdatesEditInPlaceAndCreateMissingFiles) {
    const std::string before = "; comment line kept\r\n[Version]\r\nGotfrom=4\r\nClient=1.0\r\n\r\n[Other]\r\nx=1\r\n";
    // Mode 0600 is set so the test can check that the edit keeps it.
    writeFile(hall + "version.ini", before, 0600);
    // "VERSION.INI" must edit the existing version.ini, and the second ini must be created
    // together with its Tavaline folder.
    putPack("u.upz", PackBuilder()
                         .ini("VERSION.INI", {"version", "CLIENT", "1.1", "Version", "Dice", "3"})
                         .ini("Tavaline\\Options.ini", {"Generel", "Language", "de"})
                         .file());
    const UpdateOutcome out = runUpdater();

    EXPECT_EQ(out.exitCode, 0) << out.failure;
    EXPECT_EQ(readFile(hall + "version.ini"),
              "; comment line kept\r\n[Version]\r\nGotfrom=4\r\nClient=1.1\r\nDice=3\r\n\r\n[Other]\r\nx=1\r\n");
    // The file is edited in place, so its own mode stays and the umask does not apply.
    EXPECT_EQ(modeOf(hall + "version.ini"), 0600u);
    EXPECT_FALSE(exists(hall + "VERSION.INI"));
    EXPECT_EQ(readFile(hall + "Tavaline/Options.ini"), "[Generel]\r\nLanguage=de\r\n");
}

TEST_F(UpdateInstaller, PatchWithEveryCodeRebuildsTheFileAndKeepsItsMode) {
    mkdirs("Tavaline");
    const Bytes old = bytesOf("0123456789abcdefghij");
    writeFile(hall + "Tavaline/Tavaline", old, 0755);
    const Bytes program = {200, 132, 10, 0, 0,         // "abcd"
                           201, 200,                   // the byte 200
                           'A',                        // a literal
                           202, 3, 0, 0, 0, 2, 'X', 3,  // "01", "X" for "2", "345"
                           201, 202, 201, 201};        // the bytes 202 and 201
    Bytes expected = bytesOf("abcd");
    expected.push_back(200);
    for (char c : std::string("A01X345")) expected.push_back(static_cast<std::uint8_t>(c));
    expected.push_back(202);
    expected.push_back(201);
    // The entry name's case differs from the file on disk, so the patch also checks
    // case-insensitive lookup.
    putPack("p.upz", PackBuilder().patchFor("tavaline\\TAVALINE", old, expected, program).file());
    const UpdateOutcome out = runUpdater();

    EXPECT_EQ(out.exitCode, 0) << out.failure;
    EXPECT_EQ(bytesOf(readFile(hall + "Tavaline/Tavaline")), expected);
    // The rebuilt file keeps the 0755 of the file it replaces.
    EXPECT_EQ(modeOf(hall + "Tavaline/Tavaline"), 0755u);
    EXPECT_FALSE(exists(hall + "p.upz"));
}

TEST_F(UpdateInstaller, UpToDatePatchWritesNothingAndThePackIsStillDeleted) {
    const Bytes current = bytesOf("already new!");
    writeFile(hall + "game.dat", current);
    struct stat before {};
    ASSERT_EQ(::stat((hall + "game.dat").c_str(), &before), 0);
    // The old sum is something else entirely; the new sum is what the file has.
    putPack("p.upz", PackBuilder().patch("game.dat", 12345, wordSumOf(current), 3, {'x', 'y', 'z'}).file());
    const UpdateOutcome out = runUpdater();

    EXPECT_EQ(out.exitCode, 0) << out.failure;
    struct stat after {};
    ASSERT_EQ(::stat((hall + "game.dat").c_str(), &after), 0);
    // The same inode shows the file was not replaced through a new file, and the content check
    // shows it was not written in place.
    EXPECT_EQ(after.st_ino, before.st_ino);  // not rewritten
    EXPECT_EQ(readFile(hall + "game.dat"), "already new!");
    EXPECT_FALSE(exists(hall + "p.upz"));
    // The client is still started after an update that changed nothing.
    EXPECT_EQ(recorder->requests.size(), 1u);
}

TEST_F(UpdateInstaller, MissingOrDamagedFilesAskForAReinstall) {
    struct Case {
        const char* name;
        bool present;
        const char* text;
    };
    const Case cases[] = {
        {"missing", false, "File {1} not found, you must reinstall Halvorstrand (hall.example.org)"},
        {"damaged", true, "File {1} is damaged, you must reinstall Halvorstrand (hall.example.org)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own folder; hall is pointed at it, and runUpdater picks up the
        // change.
        TempFolder fresh;
        hall = fresh / "";
        messages.clear();
        recorder->requests.clear();
        writeFile(hall + "keep.dat", "old keep");
        if (c.present) {
            ASSERT_EQ(::mkdir((hall + "Tavaline").c_str(), 0755), 0);
            // In the damaged case the file exists but its bytes are not the ones the patch
            // expects.
            writeFile(hall + "Tavaline/lib.so", "someone changed this");
        }
        // Entries before the bad one must not be written either.
        putPack("p.upz", PackBuilder()
                             .whole("keep.dat", "new keep")
                             .whole("Tavaline\\added.dat", "added")
                             .patch("Tavaline\\lib.so", 111, 222, 1, {'z'})
                             .file());
        const Snapshot before = snapshot(hall);
        const UpdateOutcome out = runUpdater();
        // The expected message is the case text with {1} replaced by the full path of lib.so under
        // the fresh folder.
        const std::string shown = std::string(c.text).replace(std::string(c.text).find("{1}"), 3,
                                                               hall + "Tavaline/lib.so");
        // The earlier entries of the pack, a replaced file and a file in a new folder, must not
        // have been written either.
        expectStoppedWithoutChange(out, before, {"error", shown});
    }
}

TEST_F(UpdateInstaller, TwoPacksAreAppliedInOrderBeforeTheClientStartsOnce) {
    const Bytes v1 = bytesOf("version one.");
    const Bytes v2 = bytesOf("version 2!!!");
    // Packs are taken in name order, so "1-base" comes before "2-patch".
    putPack("1-base.upz", PackBuilder().whole("Tavaline\\data.pac", v1).file());
    // The second pack patches what the first one wrote: its order matters.
    putPack("2-patch.UPZ", PackBuilder().patchFor("Tavaline\\data.pac", v1, v2, {200, 136, 0, 0, 0, 201, '2', '!', '!', '!'}).file());
    const UpdateOutcome out = runUpdater();

    EXPECT_EQ(out.exitCode, 0) << out.failure;
    EXPECT_EQ(out.packsApplied, 2);
    EXPECT_EQ(readFile(hall + "Tavaline/data.pac"), "version 2!!!");
    EXPECT_FALSE(exists(hall + "1-base.upz"));
    EXPECT_FALSE(exists(hall + "2-patch.UPZ"));
    EXPECT_EQ(recorder->requests.size(), 1u);
    EXPECT_EQ(sleeps, std::vector<int>{updater::kClientStartWaitMs});
}

TEST_F(UpdateInstaller, RefusedPacksLeaveTheInstallFolderByteForByteUnchanged) {
    const Bytes lib = bytesOf("library bytes");
    struct Case {
        const char* name;
        Bytes pack;
        // Checking for a piece of the failure text makes sure each case is refused for its own
        // reason and not by an earlier check.
        const char* why;  // a piece of the reason, so each case is refused by the check it is about
    };
    // Every pack begins with entries that alone would apply: replacing a file, a new file
    // in a new folder, an ini change. None of them may reach the disk.
    auto good = [&] {
        PackBuilder b;
        b.whole("keep.dat", "replaced")
            .whole("New\\Sub\\made.dat", "made")
            .ini("version.ini", {"Version", "Client", "9"});
        return b;
    };
    Bytes badStream = good().whole("x", "y").file();
    // Flips one bit near the end of the compressed data so that it no longer expands.
    badStream[badStream.size() - 2] ^= 0x40;
    const Case cases[] = {
        {"negative content length", good().fileDeclaring(-5), "negative"},
        {"content shorter than declared", good().fileDeclaring(static_cast<std::int32_t>(good().content().size()) + 10),
         "does not expand"},
        {"damaged zlib stream", badStream, "does not expand"},
        {"entry cut short", good().raw({5, 'a', 'b'}).file(), "ends inside"},
        {"patch reads outside the old file", good().patchFor("lib.so", lib, bytesOf("libr"), {200, 132, 20, 0, 0}).file(),
         "outside the old file"},
        {"patch writes more than promised", good().patchFor("lib.so", lib, bytesOf("li"), {'l', 'i', 'b'}).file(),
         "more than the promised"},
        {"patch writes less than promised", good().patchFor("lib.so", lib, bytesOf("lib"), {'l', 'i'}).file(),
         "instead of the promised"},
        {"patch result with the wrong sum", good().patch("lib.so", wordSumOf(lib), 77, 4, {'a', 'b', 'c', 'd'}).file(),
         "wrong sum"},
        {"up-to-date patch with a broken program", good().patch("lib.so", 1, wordSumOf(lib), 4, {200, 132, 0}).file(),
         "ends inside an operand"},
        {"absolute path", good().whole("\\etc\\evil", "x").file(), "absolute"},
        {"absolute path with a slash", good().whole("/etc/evil", "x").file(), "absolute"},
        {"drive path", good().whole("C:\\evil", "x").file(), "drive"},
        {"parent folder", good().whole("..\\outside\\evil", "x").file(), "\"..\""},
        {"parent folder further down", good().whole("New\\..\\..\\outside\\evil", "x").file(), "\"..\""},
        {"through a folder link that leaves", good().whole("Linked\\evil", "x").file(), "outside the install folder"},
        {"onto a file link that leaves", good().whole("escape.dat", "x").file(), "outside the install folder"},
        {"a folder as the target", good().whole("Tavaline", "x").file(), "is a folder"},
        {"a file as a folder", good().whole("keep.dat\\evil", "x").file(), "is not a folder"},
        {"a staged file as a folder", good().whole("New\\Sub\\made.dat\\evil", "x").file(), "is not a folder"},
        {"empty path", good().whole("", "x").file(), "empty path"},
        {"names only the folder", good().whole(".\\", "x").file(), "names a folder"},
        {"ini item that would not read back", good().ini("version.ini", {"Version", "a=b", "1"}).file(),
         "reads back"},
    };
    // Each case starts from a fresh folder with the same files, links and 0640 mode, so every
    // snapshot starts out the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder fresh;
        hall = fresh / "";
        messages.clear();
        ASSERT_EQ(::mkdir((hall + "Tavaline").c_str(), 0755), 0);
        writeFile(hall + "keep.dat", "kept", 0640);
        writeFile(hall + "lib.so", lib);
        writeFile(hall + "version.ini", "[Version]\r\nClient=1\r\n");
        ASSERT_EQ(::symlink(outside.c_str(), (hall + "Linked").c_str()), 0);
        writeFile(outside + "secret", "outside");
        ASSERT_EQ(::symlink((outside + "secret").c_str(), (hall + "escape.dat").c_str()), 0);
        putPack("bad.upz", c.pack);
        const Snapshot before = snapshot(hall);
        const Snapshot outsideBefore = snapshot(outside);
        const UpdateOutcome out = runUpdater();

        // Every refused pack shows the same general message; the detail is only in out.failure.
        expectStoppedWithoutChange(out, before, {"error", "An error happened, please try again"});
        EXPECT_NE(out.failure.find(c.why), std::string::npos) << out.failure;
        // The outside folder is checked too, so a write through a link that leaves would be seen
        // even though the install folder looked unchanged.
        EXPECT_EQ(snapshot(outside), outsideBefore);
    }
}

TEST_F(UpdateInstaller, NamesMatchExistingFilesIgnoringCase) {
    mkdirs("Tavaline");
    mkdirs("Tavaline/Pics");
    writeFile(hall + "Tavaline/Config.ini", "old");
    putPack("u.upz", PackBuilder()
                         .whole("TAVALINE\\config.INI", "new")
                         .whole("tavaline\\pics\\New.bmp", "first")
                         .whole("TAVALINE\\PICS\\NEW.BMP", "second")
                         .whole("Fresh\\A.dat", "a")
                         .whole("FRESH\\b.dat", "b")
                         .file());
    const UpdateOutcome out = runUpdater();

    EXPECT_EQ(out.exitCode, 0) << out.failure;
    const Snapshot after = snapshot(hall);
    std::vector<std::string> names;
    for (const auto& [name, what] : after) names.push_back(name);
    // Snapshot names come out sorted, and only the casings first on disk appear.
    EXPECT_EQ(names, (std::vector<std::string>{"Fresh", "Fresh/A.dat", "Fresh/b.dat", "Tavaline", "Tavaline/Config.ini",
                                               "Tavaline/Pics", "Tavaline/Pics/New.bmp"}));
    EXPECT_EQ(readFile(hall + "Tavaline/Config.ini"), "new");
    EXPECT_EQ(readFile(hall + "Tavaline/Pics/New.bmp"), "second");
}

TEST_F(UpdateInstaller, PackNamesAreWindows1252AndNamesOnDiskUtf8) {
    // Pack names are converted to UTF-8 before lookup, and case is ignored for letters beyond
    // ASCII as well.
    writeFile(hall + "\xc3\x84rger.txt", "old");  // "Ärger.txt" in UTF-8
    putPack("u.upz", PackBuilder()
                         .whole("\xe4RGER.TXT", "new")        // "äRGER.TXT" in Windows-1252
                         .whole("Gr\xfcn\x80.dat", "fresh")   // "Grün€.dat"
                         .file());
    const UpdateOutcome out = runUpdater();

    EXPECT_EQ(out.exitCode, 0) << out.failure;
    EXPECT_EQ(readFile(hall + "\xc3\x84rger.txt"), "new");
    EXPECT_EQ(readFile(hall + "Gr\xc3\xbcn\xe2\x82\xac.dat"), "fresh");
    // The two files show that the entry replaced the existing file and did not add one beside it.
    EXPECT_EQ(snapshot(hall).size(), 2u);
}

TEST_F(UpdateInstaller, OnlyRegularFilesEndingInUpzArePacks) {
    putPack("mixed.UpZ", PackBuilder().whole("from-pack.dat", "1").file());
    // A folder, a link to a file outside, a partly downloaded file and a name that is only the
    // suffix must all be ignored; a suffix in any case counts.
    ASSERT_EQ(::mkdir((hall + "folder.upz").c_str(), 0755), 0);
    writeFile(outside + "real.bin", PackBuilder().whole("from-link.dat", "2").file());
    ASSERT_EQ(::symlink((outside + "real.bin").c_str(), (hall + "link.upz").c_str()), 0);
    putPack("partial.upz.part", PackBuilder().whole("from-part.dat", "3").file());
    putPack(".upz", PackBuilder().whole("from-bare.dat", "4").file());
    const UpdateOutcome out = runUpdater();

    EXPECT_EQ(out.exitCode, 0) << out.failure;
    EXPECT_EQ(out.packsApplied, 1);
    EXPECT_TRUE(exists(hall + "from-pack.dat"));
    EXPECT_FALSE(exists(hall + "mixed.UpZ"));
    for (const char* name : {"from-link.dat", "from-part.dat", "from-bare.dat"}) EXPECT_FALSE(exists(hall + name)) << name;
    // Ignored files stay where they are.
    for (const char* name : {"folder.upz", "link.upz", "partial.upz.part", ".upz"}) EXPECT_TRUE(exists(hall + name)) << name;
}

TEST_F(UpdateInstaller, APackThatCannotBeDeletedIsNotAppliedAgain) {
    int renames = 0;
    // Renames still work but are counted; every unlink fails with EACCES.
    steps.rename = [&](const char* from, const char* to) {
        ++renames;
        return ::rename(from, to);
    };
    steps.unlink = [](const char*) {
        errno = EACCES;
        return -1;
    };
    putPack("stuck.upz", PackBuilder().whole("a.dat", "a").file());
    putPack("zz.upz", PackBuilder().whole("b.dat", "b").file());
    const UpdateOutcome out = runUpdater();

    EXPECT_EQ(out.exitCode, 0) << out.failure;
    EXPECT_EQ(out.packsApplied, 2);
    // One rename per pack, and packsApplied of 2, show each pack was applied only once, although
    // the first could not be deleted.
    EXPECT_EQ(renames, 2);
    // The pack that could not be deleted stays in the folder.
    EXPECT_TRUE(exists(hall + "stuck.upz"));
    EXPECT_EQ(recorder->requests.size(), 1u);
}

TEST_F(UpdateInstaller, AFailedWriteLeavesTheOldFilesIntact) {
    // A file size limit makes the write fail for real, also for root, where folder
    // permissions would not.
    writeFile(hall + "small.dat", "old small");
    writeFile(hall + "big.dat", std::string(100, 'o'));
    putPack("u.upz", PackBuilder()
                         .whole("small.dat", "new small")
                         .whole("New\\big.dat", std::string(20000, 'n'))
                         .whole("big.dat", std::string(20000, 'n'))
                         .file());
    const Snapshot before = snapshot(hall);

    // The limit is lowered only around the run and restored before any assertion, so a failed
    // assertion cannot leave it lowered.
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that going past the limit makes the write return an error instead of
    // ending the test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 8192 bytes lets the small files be written but not the 20000-byte ones.
    small.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const UpdateOutcome out = runUpdater();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, oldHandler);

    expectStoppedWithoutChange(out, before, {"error", "An error happened, please try again"});
    EXPECT_NE(out.failure.find("cannot write"), std::string::npos) << out.failure;
    // Two waits of 500 ms between three tries; no client wait follows.
    EXPECT_EQ(sleeps, (std::vector<int>{500, 500}));  // tried three times in all
}

TEST_F(UpdateInstaller, AFailedRenamePutsTheFilesAlreadyReplacedBack) {
    writeFile(hall + "a.dat", "old a", 0600);
    writeFile(hall + "b.dat", "old b");
    putPack("u.upz",
            PackBuilder().whole("a.dat", "new a").whole("Added\\c.dat", "c").whole("b.dat", "new b").file());
    const Snapshot before = snapshot(hall);
    int failuresLeft = 3;
    steps.rename = [&](const char* from, const char* to) {
        // Only renames onto b.dat fail, and only while failuresLeft is above zero; three failures
        // use up every try.
        if (std::string(to).ends_with("/b.dat") && failuresLeft > 0) {
            --failuresLeft;
            errno = EIO;
            return -1;
        }
        return ::rename(from, to);
    };
    const UpdateOutcome out = runUpdater();
    expectStoppedWithoutChange(out, before, {"error", "An error happened, please try again"});
    // The failure text says what went wrong, here a file that could not be moved into place.
    EXPECT_NE(out.failure.find("into place"), std::string::npos) << out.failure;

    // A failure that goes away within the tries lets the pack through.
    messages.clear();
    sleeps.clear();
    // Two failures then a success: the third try works.
    failuresLeft = 2;
    // The first run left its pack in place, so the same pack is applied again.
    const UpdateOutcome retried = runUpdater();
    EXPECT_EQ(retried.exitCode, 0) << retried.failure;
    EXPECT_EQ(readFile(hall + "a.dat"), "new a");
    // The replaced a.dat keeps its 0600 mode.
    EXPECT_EQ(modeOf(hall + "a.dat"), 0600u);
    EXPECT_EQ(readFile(hall + "b.dat"), "new b");
    EXPECT_EQ(readFile(hall + "Added/c.dat"), "c");
    // The two retry waits come before the wait after the client start.
    EXPECT_EQ(sleeps, (std::vector<int>{500, 500, updater::kClientStartWaitMs}));
}

TEST_F(UpdateInstaller, AClientThatCannotStartEndsTheRunWithoutWaiting) {
    // The pack-free run goes straight to starting the client, which fails.
    recorder->fail = true;
    const UpdateOutcome out = runUpdater();
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_FALSE(out.clientStarted);
    // No wait is made when the client did not start.
    EXPECT_TRUE(sleeps.empty());
    // The failure names the client path.
    EXPECT_NE(out.failure.find("Tavaline/Tavaline"), std::string::npos);
}

TEST_F(UpdateInstaller, TheRealClientStartRunsTheProgramInItsFolderWithoutArguments) {
    // The folder name is in lower case while the expected name is Tavaline, so the client folder
    // is found whatever its case.
    mkdirs("tavaline");  // found whatever its case
    const std::string marker = hall + "tavaline/started.txt";
    // The script writes its argument count and its working folder to a temporary file, then
    // renames it, so the marker is complete once it exists.
    writeFile(hall + "tavaline/Tavaline", "#!/bin/sh\necho \"$# $(pwd)\" > started.tmp && mv started.tmp started.txt\n",
              0755);
    class Spawner : public platform::ProcessStarter {
    public:
        // Keeps the pid of the real start so the test can wait for the child.
        pid_t Start(const platform::ProcessStart& r) override { return pid = real->Start(r); }
        std::unique_ptr<platform::ProcessStarter> real = platform::MakeSpawnProcessStarter();
        pid_t pid = -1;
    } spawner;
    starter = &spawner;
    const UpdateOutcome out = runUpdater();
    ASSERT_EQ(out.exitCode, 0) << out.failure;
    ASSERT_GT(spawner.pid, 0);
    int status = 0;
    // Waiting for the child makes sure the script has finished before the marker is read, and
    // leaves no exited child behind.
    ASSERT_EQ(::waitpid(spawner.pid, &status, 0), spawner.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // "0" means no arguments; pwd prints the folder without the trailing slash.
    EXPECT_EQ(readFile(marker), "0 " + hall + "tavaline\n");
}

TEST(UpdaterSettings, TheWebAddressComesFromTheFileBesideTheUpdater) {
    TempFolder tmp;
    const std::string folder = tmp / "";
    // With no start.ini the default web address is used.
    EXPECT_EQ(updater::ReadUpdaterSettings(folder).webAddress, updater::kDefaultWebAddress);
    // LF line ends and spaces around '=' are accepted.
    writeFile(folder + "start.ini", "[Updater]\nWebAddress = games.example.net\n");
    EXPECT_EQ(updater::ReadUpdaterSettings(folder).webAddress, "games.example.net");
    // An empty value also gives the default.
    writeFile(folder + "start.ini", "[Updater]\r\nWebAddress=\r\n");
    EXPECT_EQ(updater::ReadUpdaterSettings(folder).webAddress, updater::kDefaultWebAddress);
}

TEST(UpdaterSettings, TheInstallFolderIsTheProgramsFolder) {
    // The result keeps the trailing slash, and a path with no slash gives an empty folder.
    EXPECT_EQ(updater::FolderOf("/opt/hall/start"), "/opt/hall/");
    EXPECT_EQ(updater::FolderOf("/start"), "/");
    EXPECT_EQ(updater::FolderOf("start"), "");
}

}  // namespace

}  // namespace update_installer_test
