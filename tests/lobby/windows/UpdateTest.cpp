/*
 * Exercises the client's update download against the lobby message dispatcher, with the fixture's
 * connection recording every request the client sends. Each test adds comma-separated entries with
 * AddEntry: a kind, an ignored field, the total size and then file names. StartMandatory asks for
 * the first file of the first kind-0 entry. Piece messages are then dispatched, and the test
 * checks what is asked for next, what lands on disk and whether the updater is started. Tests that
 * share the download call Clear first, so no entry or half-received file carries over. The last
 * test runs the whole path through a scripted lobby server and the real updater program.
 */
#include "lobby/windows/Update.h"

#include "core/MyStrings.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/windows/LobbyDispatcher.h"
#include "platform/ProcessStarter.h"
#include "tests/lobby/windows/ChatformFixture.h"
#include "tests/updater/UpdateTestSupport.h"
#include "tools/lobbyserver/LobbyServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace update_test {

namespace {

namespace In = LobbyMessages::In;
namespace Out = LobbyMessages::Out;
using LobbyMessages::Build;
namespace fs = std::filesystem;

// Records every start request and returns `answer` without starting anything. A negative answer
// makes the download treat the updater as not started.
class RecordingStarter final : public platform::ProcessStarter {
public:
    pid_t Start(const platform::ProcessStart& request) override {
        started.push_back(request);
        return answer;
    }
    std::vector<platform::ProcessStart> started;
    // Process id handed back for each start. Any value of 0 or more lets the download count the
    // start as done.
    pid_t answer = 4242;
};

// One-byte separator that ends the length field and the size field of a piece.
const std::string F(1, '\x01');

// A piece as the server sends it: the length, the file's size on a file's first piece, the bytes.
std::string Piece(const std::string& data, std::int64_t size = -1) {
    // For example, Piece("abcd", 6) gives the leading byte, "4", F, "6", F, "abcd". Without a
    // size, Piece("ef") gives the leading byte, "2", F, "ef".
    std::string m(1, '\x1a');
    m += std::to_string(data.size()) + F;
    if (size >= 0) m += std::to_string(size) + F;
    return m + data;
}
// The exact bytes the client sends to ask for `name` from `offset`, so recorded requests can be
// compared whole.
std::string Request(const std::string& name, std::int64_t offset) { return Build(Out::GetNewVersion{name, offset}); }

// The program folder is <scratch>/Tavaline, so the install folder is the scratch folder.
class UpdateTest : public test::ChatformFixture {
protected:
    UpdateTest() {
        fs::create_directories(scratch / "Tavaline");
        SetExeFolder(scratch / "Tavaline");
        InstallLobbyDispatcher();
        Connect();
        // The download is built only once the dispatcher is installed and the connection is open.
        // The recording starter then replaces the platform starter, so no test but the last runs a
        // real process.
        update = CreateUpdateDownload(nullptr);
        update->Starter = &starter;
    }
    ~UpdateTest() override { FreeUpdateDownload(); }

    // The requests sent since the last call (the version answers and the logon included).
    std::vector<std::string> Sent() {
        // Everything the connection has recorded so far. Only the part past `seen_` is returned,
        // so each assertion sees just the requests made since the previous call.
        std::vector<std::string> all = ReceivedSoFar();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }
    // Install-folder path of a download, as a string, for comparing with FileText and with the
    // starter's program.
    std::string Install(const std::string& name) const { return scratch / name; }
    bool Exists(const std::string& name) const { return fs::exists(scratch / name); }
    // Everything in the install folder but the program folder and the fixture's own files.
    std::vector<std::string> Written() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(scratch.Path())) {
            const std::string n = e.path().filename().string();
            if (n != "Tavaline" && n != "Options.ini" && n != "Errorlog.txt" && n != "version.ini") names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    RecordingStarter starter;
    TUpdate* update = nullptr;

private:
    // Count of recorded requests already returned by Sent.
    std::size_t seen_ = 0;
};

// The lookup is case-sensitive. "tavaline" is answered with the client's own version even though
// version.ini lists 9.99, while "Tavaline" gets the file's 2.05. Dice gets 1.20, and Chess, which
// is absent, gets 1.00.
TEST_F(UpdateTest, VersionAnswersComeFromVersionIniExceptTheClientsOwn) {
    std::ofstream(scratch / "version.ini") << "[Version]\r\nGotfrom=17\r\ntavaline=9.99\r\nTavaline=2.05\r\nDice=1.20\r\n";
    struct Case {
        std::string component, version;
    };
    const std::vector<Case> cases{{"tavaline", "7.07.01"}, {"Tavaline", "2.05"}, {"Dice", "1.20"}, {"Chess", "1.00"}};
    for (const Case& c : cases) SendComponentVersion(*net, c.component);
    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(sent[i], Build(Out::CompareVersion{cases[i].component, cases[i].version})) << cases[i].component;
    // Gotfrom is a global that the version answers fill from the same file.
    EXPECT_EQ(Gotfrom, 17);

    // Read again only while it stays 0.
    std::ofstream(scratch / "version.ini") << "[Version]\r\nGotfrom=23\r\n";
    SendComponentVersion(*net, "Dice");
    EXPECT_EQ(Gotfrom, 17);
    // With Gotfrom back at 0, the next answer reads the file again and picks up 23.
    Gotfrom = 0;
    SendComponentVersion(*net, "Dice");
    EXPECT_EQ(Gotfrom, 23);
    // Reset so that later tests, which share the global, start from 0.
    Gotfrom = 0;
}

TEST_F(UpdateTest, WithoutVersionIniEveryComponentIsAtOneAndNoFileIsMade) {
    SendComponentVersion(*net, "Dice");
    EXPECT_EQ(Sent(), std::vector<std::string>{Build(Out::CompareVersion{"Dice", "1.00"})});
    EXPECT_EQ(Gotfrom, 0);
    EXPECT_FALSE(Exists("version.ini"));
}

TEST_F(UpdateTest, MultiFileEntryIsAskedForFileByFileFromTheOffsetsTheReceiverReports) {
    // Kind 0 marks the entry mandatory and 10 is the total of both files. The progress bar's
    // maximum comes from that total, not from the sizes the pieces report.
    update->AddEntry("0,ignored,10,a.upz,sub/b.upz");
    ASSERT_TRUE(update->StartMandatory());
    ASSERT_TRUE(update->Window());
    EXPECT_TRUE(update->Window()->Visible());
    EXPECT_EQ(update->Progress()->Max, 10);
    EXPECT_EQ(Sent(), std::vector<std::string>{Request("a.upz", 0)});

    // The first piece of a file carries its size, 6. After 4 bytes the client asks again from
    // offset 4, and the progress bar counts bytes, so it stands at 4.
    DispatchLobbyMessage(nullptr, Piece("abcd", 6));
    EXPECT_EQ(Sent(), std::vector<std::string>{Request("a.upz", 4)});
    EXPECT_FALSE(Exists("a.upz"));  // nothing on disk before the file is whole
    EXPECT_EQ(update->Progress()->Position(), 4);

    DispatchLobbyMessage(nullptr, Piece("ef"));
    EXPECT_EQ(FileText(Install("a.upz")), "abcdef");
    // The next file's name keeps its folder on the wire; on disk it is a bare name.
    EXPECT_EQ(Sent(), std::vector<std::string>{Request("sub/b.upz", 0)});
    EXPECT_TRUE(starter.started.empty());

    // The bar adds across files: 6 bytes of a.upz plus 4 of b.upz make 10.
    DispatchLobbyMessage(nullptr, Piece("wxyz", 4));
    EXPECT_EQ(FileText(Install("b.upz")), "wxyz");
    EXPECT_EQ(update->Progress()->Position(), 10);
    EXPECT_EQ(Written(), (std::vector<std::string>{"a.upz", "b.upz"}));

    // The updater program is "start" in the install folder, run with no arguments from the install
    // folder. After that the client flushes and exits with code 0.
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(starter.started[0].program, Install("start"));
    EXPECT_TRUE(starter.started[0].arguments.empty());
    EXPECT_EQ(starter.started[0].workingFolder, ExeParentFolder());
    EXPECT_EQ(exits, (std::vector<std::string>{"flush", "exit 0"}));
}

TEST_F(UpdateTest, OnlyTheFirstMandatoryEntryIsDownloadedAndOtherKindsStay) {
    update->AddEntry("1,x,5,optional.upz");
    update->AddEntry("0,x,3,first.upz");
    update->AddEntry("0,x,3,second.upz");
    EXPECT_EQ(update->Sizes(), (std::vector<std::int64_t>{5, 3, 3}));
    ASSERT_TRUE(update->StartMandatory());
    // Entries are numbered from 0, so the optional entry is 0 and the first mandatory one is 1.
    EXPECT_EQ(update->CurrentEntry(), 1);
    EXPECT_EQ(Sent(), std::vector<std::string>{Request("first.upz", 0)});
    DispatchLobbyMessage(nullptr, Piece("123", 3));
    // Once first.upz is whole, second.upz is never asked for. The list keeps all three entries.
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    EXPECT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(Written(), std::vector<std::string>{"first.upz"});
    EXPECT_EQ(update->EntryCount(), 3u);
}

TEST_F(UpdateTest, WithoutAMandatoryEntryTheLogonGoesOnAndNothingIsAsked) {
    update->AddEntry("1,x,5,optional.upz");
    update->AddEntry("not a size,x,zz,other.upz");
    // A size that does not parse counts as 0. Neither entry has kind 0, because "not a size" is
    // not 0.
    EXPECT_EQ(update->Sizes(), (std::vector<std::int64_t>{5, 0}));
    EXPECT_FALSE(update->StartMandatory());
    EXPECT_FALSE(update->Window());
    // No file was asked for, so any piece is refused by throwing.
    EXPECT_THROW(DispatchLobbyMessage(nullptr, Piece("abc", 3)), Exception);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    EXPECT_EQ(Written(), std::vector<std::string>{});
}

TEST_F(UpdateTest, AnEntryWithAnEmptyFileListAsksForAnEmptyNameWhosePiecesAreRefused) {
    update->AddEntry("0,x,0");
    ASSERT_TRUE(update->StartMandatory());
    // A total of 0 still gives the bar a maximum of 1.
    EXPECT_EQ(update->Progress()->Max, 1);
    EXPECT_EQ(Sent(), std::vector<std::string>{Request("", 0)});
    EXPECT_THROW(DispatchLobbyMessage(nullptr, Piece("abc", 3)), Exception);
    EXPECT_EQ(Written(), std::vector<std::string>{});
    EXPECT_TRUE(starter.started.empty());
}

// Every piece that does not fit is a data error: nothing is written and nothing more is
// asked for. A message that cannot be read changes no state; a piece the receiver refuses
// ends taking pieces, so a later one finds no file asked for.
TEST_F(UpdateTest, PiecesThatDoNotFitAreRefusedAndChangeNothing) {
    struct Case {
        std::string what, name;
        std::vector<std::string> pieces;  // the last one is refused
        // True where the last message cannot be parsed. Such a message leaves the download still
        // asking, while a parsed but refused piece ends the asking.
        bool unreadable;
    };
    const std::string sized = std::string("\x1a");
    const std::vector<Case> cases{
        {"negative size", "a.upz", {sized + "0" + F + "-5" + F}, false},
        {"size beyond 32 bits", "a.upz", {sized + "2" + F + "4294967296" + F + "ab"}, false},
        {"pieces beyond the size", "a.upz", {Piece("abc", 5), Piece("def")}, false},
        {"a first piece beyond the size", "a.upz", {Piece("abcdef", 5)}, false},
        {"a file larger than the whole entry", "a.upz", {Piece("abc", 11)}, false},
        {"an empty first piece of a file owed bytes", "a.upz", {Piece("", 10)}, false},
        {"an empty piece after the first", "a.upz", {Piece("abc", 6), Piece("")}, false},
        {"length beyond the bytes present", "a.upz", {sized + "9" + F + "5" + F + "abc"}, true},
        {"negative length", "a.upz", {sized + "-2" + F + "5" + F + "abc"}, true},
        {"length not a number", "a.upz", {sized + "x" + F + "5" + F + "abc"}, true},
        {"size not a number", "a.upz", {sized + "3" + F + "5x" + F + "abc"}, true},
        {"empty name", "", {Piece("abc", 3)}, false},
        {"dot", ".", {Piece("abc", 3)}, false},
        {"dot dot", "..", {Piece("abc", 3)}, false},
        {"folder then dot dot", "sub/..", {Piece("abc", 3)}, false},
        {"backslash then dot dot", "sub\\..", {Piece("abc", 3)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty download with a single 10-byte entry naming `c.name`.
        update->Clear();
        update->AddEntry("0,x,10," + c.name);
        ASSERT_TRUE(update->StartMandatory());
        (void)Sent();
        // Every piece but the last is accepted. Their requests are then discarded, so the check
        // after the refusal sees only what the refusal itself sent.
        for (std::size_t i = 0; i + 1 < c.pieces.size(); ++i) DispatchLobbyMessage(nullptr, c.pieces[i]);
        (void)Sent();
        EXPECT_THROW(DispatchLobbyMessage(nullptr, c.pieces.back()), Exception);
        EXPECT_EQ(Sent(), std::vector<std::string>{});
        EXPECT_EQ(Written(), std::vector<std::string>{});
        EXPECT_EQ(update->Asked(), c.unreadable);
        if (!c.unreadable) {
            // A refused piece stops the asking, so even a well-formed piece is now refused and
            // still writes nothing.
            EXPECT_THROW(DispatchLobbyMessage(nullptr, Piece("abc", 3)), Exception);
        }
        EXPECT_EQ(Written(), std::vector<std::string>{});
    }
    EXPECT_TRUE(starter.started.empty());
    EXPECT_TRUE(exits.empty());
}

TEST_F(UpdateTest, ANewConnectionDropsAHalfReceivedFile) {
    update->AddEntry("0,x,6,a.upz");
    ASSERT_TRUE(update->StartMandatory());
    DispatchLobbyMessage(nullptr, Piece("abc", 6));
    update->Clear();
    EXPECT_FALSE(update->FileBegun());
    EXPECT_EQ(update->EntryCount(), 0u);
    EXPECT_THROW(DispatchLobbyMessage(nullptr, Piece("def")), Exception);
    EXPECT_EQ(Written(), std::vector<std::string>{});
}

// A failed write or an updater that does not start: the user is told and the client stays.
TEST_F(UpdateTest, AFailedWriteOrUpdaterStartIsToldAndTheClientDoesNotEnd) {
    struct Case {
        std::string what;
        bool blockWrite;
        std::vector<std::string> kept;
    };
    // b.upz comes first in the entry. When the write of a.upz fails, only b.upz exists as a file.
    // When the updater fails to start, both files exist.
    const std::vector<Case> cases{{"the write fails", true, {"b.upz"}}, {"the updater does not start", false, {"a.upz", "b.upz"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(scratch / "a.upz");
        fs::remove_all(scratch / "b.upz");
        starter.started.clear();
        exits.clear();
        // With -1 the starter reports that the updater did not start. With 4242 the start succeeds
        // but is never reached, because the write fails first.
        starter.answer = c.blockWrite ? 4242 : -1;
        // A folder of the file's name cannot be replaced by the file.
        if (c.blockWrite) fs::create_directories(fs::path(scratch / "a.upz") / "in");
        update->Clear();
        update->AddEntry("0,x,4,b.upz,a.upz");
        ASSERT_TRUE(update->StartMandatory());
        DispatchLobbyMessage(nullptr, Piece("bb", 2));
        (void)Sent();
        std::string shown;
        // The failure box is handled by a call queued to run while the box waits. It notes the
        // box's text and clicks its first button, which returns control to the dispatch.
        Later([&] {
            const std::vector<TMsgform*> boxes = Boxes(update->Painter());
            if (boxes.empty()) return;
            shown = boxes.back()->Text()->Text();
            ClickOn(update->Window(), boxes.back()->Buttons().front());
        });
        DispatchLobbyMessage(nullptr, Piece("aa", 2));
        EXPECT_EQ(shown, GetLangText("Message", "Updatefailed"));
        // The box shows the language file's text, not the raw key.
        EXPECT_NE(shown, "Updatefailed");
        EXPECT_TRUE(exits.empty());
        EXPECT_EQ(Sent(), std::vector<std::string>{});
        EXPECT_TRUE(update->Window()->Visible());
        std::vector<std::string> files;
        for (const std::string& n : Written())
            if (fs::is_regular_file(scratch / n)) files.push_back(n);
        EXPECT_EQ(files, c.kept);
        // A failed write stops before the updater is run. A failed start is tried once.
        EXPECT_EQ(starter.started.size(), c.blockWrite ? 0u : 1u);
    }
}

// The download's bookkeeping under a stream of odd entries and pieces, new connections and
// starts: nothing crashes, no half file or piece file is left once the connection is new,
// and a sound download goes through afterwards.
TEST_F(UpdateTest, OddEntriesAndPiecesLeaveNoHalfFilesAndASoundDownloadStillWorks) {
    // Fixed seed, so every run replays the same sequence.
    std::mt19937 r(20261217);
    // A value from 0 to n-1.
    const auto below = [&r](int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); };
    const char* entries[] = {"0,x,10,a.upz,b.upz", "0,x,3,c.upz", "1,x,5,d.upz", "0,x,0", "0,x,x,e.upz", "",
                             "0,,,", "0,x,2147483647,f.upz", "0,x,4,../g.upz,sub\\h.upz", "0,x,6,..,."};
    const char* lengths[] = {"0", "1", "3", "6", "10", "-1", "x", "", "99999999999"};
    // A box the download opens (its failure) is answered at once.
    bool answering = true;
    // Queues itself again each time, so any box the download opens while no answer is ready is
    // closed as soon as it shows. Boxes that already have a result are left alone.
    std::function<void()> answer = [&] {
        if (!answering) return;
        if (update->Painter())
            for (TMsgform* box : Boxes(update->Painter()))
                if (box->Result() == 0) CloseMsgform(box);
        Later(answer);
    };
    Later(answer);
    std::int32_t refused = 0;
    for (int step = 0; step < 1500; ++step) {
        // Out of 12 choices, one adds an entry, one starts, one clears, and the other nine send a
        // piece. Each piece has a random length, sometimes a size, and 0 to 7 random bytes.
        const int what = below(12);
        try {
            if (what == 0) {
                update->AddEntry(entries[below(10)]);
            } else if (what == 1) {
                (void)update->StartMandatory();
            } else if (what == 2) {
                update->Clear();
                for (const std::string& n : Written())
                    ASSERT_NE(fs::path(n).extension(), ".part") << "a piece file outlived its connection";
            } else {
                std::string m(1, '\x1a');
                m += lengths[below(9)] + F;
                if (below(2)) m += lengths[below(9)] + F;
                for (int i = below(8); i > 0; --i) m += static_cast<char>(below(256));
                DispatchLobbyMessage(nullptr, m);
            }
        } catch (const std::exception&) {
            ++refused;
        }
        (void)Sent();
    }
    // At least one message in the run must have been refused, so the refusal paths were reached.
    EXPECT_GT(refused, 0);
    // Stops the answering call from queuing itself again, then runs the copy still pending so it
    // returns.
    answering = false;
    test::PumpPending();
    update->Clear();
    for (const std::string& n : Written()) EXPECT_NE(fs::path(n).extension(), ".part") << n;

    // A download as the server sends it still goes through.
    for (const std::string& n : Written()) fs::remove_all(scratch / n);
    starter.started.clear();
    update->AddEntry("0,x,5,ok.upz");
    ASSERT_TRUE(update->StartMandatory());
    EXPECT_EQ(Sent(), std::vector<std::string>{Request("ok.upz", 0)});
    DispatchLobbyMessage(nullptr, Piece("hel", 5));
    DispatchLobbyMessage(nullptr, Piece("lo"));
    EXPECT_EQ(FileText(Install("ok.upz")), "hello");
    EXPECT_EQ(starter.started.size(), 1u);
}

TEST_F(UpdateTest, TheIniFilesAreOnDiskBeforeTheUpdaterStarts) {
    // Set in memory only. The assertion below needs it to reach Options.ini before the updater is
    // started.
    OptionsIni->WriteString("Generel", "Name", "Quzle");
    update->AddEntry("0,x,1,a.upz");
    ASSERT_TRUE(update->StartMandatory());
    std::string optionsAtStart;
    struct Reading final : platform::ProcessStarter {
        std::function<void()> onStart;
        pid_t Start(const platform::ProcessStart&) override {
            onStart();
            return 77;
        }
    } reading;
    // Reads Options.ini from disk at the moment the updater would be started.
    reading.onStart = [&] { optionsAtStart = FileText(scratch / "Options.ini"); };
    update->Starter = &reading;
    DispatchLobbyMessage(nullptr, Piece("z", 1));
    EXPECT_NE(optionsAtStart.find("Name=Quzle"), std::string::npos) << optionsAtStart;
}

// The lobby's side of the update: asks the client's version, announces one mandatory entry of
// the packs it holds and sends each file asked for in pieces of at most 1000 bytes from the
// offset asked for.
class UpdatingLobby final : public lobbyserver::Conversation {
public:
    explicit UpdatingLobby(std::vector<std::pair<std::string, std::string>> packs) : packs_(std::move(packs)) {}

    // Opens the session by asking for the "tavaline" version, announcing one kind-0 entry and then
    // ending the comparison. The entry's total is the sum of the pack sizes and its names are the
    // pack names in order.
    void SessionStarted(lobbyserver::LobbyServer& server) override {
        std::int64_t total = 0;
        std::string names;
        for (const auto& [name, bytes] : packs_) {
            total += static_cast<std::int64_t>(bytes.size());
            names += "," + name;
        }
        server.Send(Build(In::CompareVersion{"tavaline"}));
        server.Send(Build(In::GetVersion{"0,base," + std::to_string(total) + names}));
        server.Send(Build(In::CompareDone{}));
    }
    void Received(lobbyserver::LobbyServer& server, const std::string& message) override {
        // Only requests for a file are answered. A request is the leading byte, the name, the
        // separator and then the offset.
        if (message.empty() || message[0] != '\x1a') return;
        std::string rest = message.substr(1);
        const std::string name = rest.substr(0, rest.find('\x01'));
        rest.erase(0, name.size() + 1);
        const std::size_t offset = std::stoul(rest.substr(0, rest.find('\x01')));
        for (const auto& [packName, bytes] : packs_) {
            if (packName != name) continue;
            // At most 1000 bytes from the asked-for offset. The size field is added only at offset
            // 0, matching the client's rule that the first piece of a file carries its size.
            const std::string piece = bytes.substr(offset, 1000);
            std::string m(1, '\x1a');
            m += std::to_string(piece.size()) + F;
            if (offset == 0) m += std::to_string(bytes.size()) + F;
            server.Send(m + piece);
            // The counts are read through Requests from the test's own thread, so both sides take
            // the mutex.
            const std::lock_guard lock(mutex_);
            ++requests_[name];
        }
    }
    int Requests(const std::string& name) {
        const std::lock_guard lock(mutex_);
        return requests_[name];
    }

private:
    const std::vector<std::pair<std::string, std::string>> packs_;
    std::mutex mutex_;
    std::map<std::string, int> requests_;
};

// Copies the pack bytes into a string so they can be sent as message text.
std::string Text(const updtest::Bytes& b) { return {b.begin(), b.end()}; }

// The whole path: the lobby announces two packs, the client takes them piece by piece and
// starts the real updater, which applies them and starts the client again.
TEST_F(UpdateTest, AnnouncedPacksAreDownloadedAppliedByTheUpdaterAndTheClientStartsAgain) {
    // Drops the fixture's connection before a new one to the scripted server replaces it.
    Disconnect();
    const fs::path install = scratch.Path();
    const std::string first = Text(updtest::PackBuilder().whole("Tavaline\\data.txt", std::string(1800, 'd')).file());
    const std::string second =
        Text(updtest::PackBuilder().whole("Tavaline\\readme.txt", "new readme").whole("notes.txt", "notes").file());
    UpdatingLobby lobby({{"1-base.upz", first}, {"2-more.upz", second}});

    // The updater the client starts, copied into the install folder where the client looks for it.
    fs::copy_file(TAV_BINARY_DIR "/bin/start", install / "start");
    // The stand-in client notes that it was started. It writes a temporary name and renames it,
    // so the file the test waits for exists only with its whole text.
    std::ofstream(install / "Tavaline" / "Tavaline")
        << "#!/bin/sh\nd=\"$(dirname \"$0\")\"\necho started > \"$d/started.tmp\" && mv \"$d/started.tmp\" \"$d/started\"\n";
    // The script must be executable for the updater to start it.
    fs::permissions(install / "Tavaline" / "Tavaline", fs::perms::owner_all);
    update->Starter = nullptr;  // the platform's own

    settings = test::LoadConnectionSettings();
    lobbyserver::LobbyServer scripted(settings, test::QuietServerOptions(), &lobby);
    // The new connection delivers lobby messages to the same dispatcher and becomes the global
    // connection the download sends its requests on.
    net = new Tnet();
    test::AimAtLoopback(*net, settings, scripted.Port());
    net->OnMessage = DispatchLobbyMessage;
    LobbyNet = net;
    net->Open(true, false);

    ASSERT_TRUE(test::PumpUntil([&] { return !exits.empty(); })) << "the client never handed over";
    EXPECT_EQ(exits, (std::vector<std::string>{"flush", "exit 0"}));
    // The first pack is larger than 1000 bytes, so it takes two requests. The second pack fits in
    // one.
    EXPECT_EQ(lobby.Requests("1-base.upz"), 2);  // 1000 bytes, then the rest from 1000 on
    EXPECT_EQ(lobby.Requests("2-more.upz"), 1);
    EXPECT_EQ(update->Progress()->Position(), update->Progress()->Max);
    const std::vector<std::string> answers = scripted.Messages();
    // The client answers the lobby's version question with its own built-in version.
    EXPECT_NE(std::find(answers.begin(), answers.end(), Build(Out::CompareVersion{"tavaline", "7.07.01"})),
              answers.end());

    const std::string started = (install / "Tavaline" / "started").string();
    // The updater runs on after the client hands over, so the test keeps pumping until the
    // script's file appears.
    ASSERT_TRUE(test::PumpUntil([&] { return fs::exists(started); })) << "the updater never started the client";
    EXPECT_EQ(FileText(started), "started\n");
    EXPECT_EQ(FileText((install / "Tavaline" / "data.txt").string()), std::string(1800, 'd'));
    EXPECT_EQ(FileText((install / "Tavaline" / "readme.txt").string()), "new readme");
    EXPECT_EQ(FileText((install / "notes.txt").string()), "notes");
    // The updater removes the pack files once it has applied them.
    EXPECT_FALSE(Exists("1-base.upz"));
    EXPECT_FALSE(Exists("2-more.upz"));
    Disconnect();
}

}  // namespace

}  // namespace update_test
