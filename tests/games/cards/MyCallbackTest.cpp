/*
 * Tests TMycallback, a call bound to a TMyObject and run later by the main loop rather than at
 * once. The tests pump the loop and check four things: the call runs only after its creator
 * returned and sees a Payload set after creation; it is skipped when its object was released, even
 * while locked; an object released by its own call survives until the call ends; and only
 * FireMessage fires it. The fixture builds just enough font, pictures and layout for a modal
 * message box, and shows that a pending call runs inside the box's nested wait.
 */
#include "games/cards/MyCallback.h"

#include "core/MyIni.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "platform/EventLoop.h"
#include "tests/gfx/HeadlessGfx.h"
#include "tests/support/GfxFixtures.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace my_callback_test {

using MyCallback::TMycallback;

namespace {

// An object the calls are made on; it notes what reached it.
class Receiver : public TMyObject {
public:
    // Construction and destruction are private, so receivers come only from Create and end through
    // Release.
    static Receiver* Create() { return new Receiver(); }
    // Records Payload as it is when the call runs, so a test can tell whether later assignments
    // were seen.
    void Called(TMycallback* call) { calls.push_back(call->Payload); }
    std::vector<std::string> calls;

private:
    Receiver() = default;
    ~Receiver() override = default;
};

// Runs the loop until PumpOnce reports nothing more done, so every posted call has run before the
// checks.
void PumpAll() {
    while (platform::MainLoop().PumpOnce(false)) {
    }
}

TEST(TMycallback, RunsAfterTheCreatorReturnedWithThePayloadSetAfterwards) {
    Receiver* r = Receiver::Create();
    bool creatorDone = false;
    // Holds creatorDone as it was at each call; {true} shows the call came only after the posted
    // lambda finished.
    std::vector<bool> doneWhenCalled;
    // The creator is itself a call from the loop, as the handling of a message is.
    platform::MainLoop().Post([&] {
        TMycallback* call = TMycallback::Create(
            [&](TMyObject* data, TMycallback* self) {
                doneWhenCalled.push_back(creatorDone);
                static_cast<Receiver*>(data)->Called(self);
            },
            r);
        call->Payload = "hand over: 7 tricks";
        EXPECT_TRUE(call->Waiting());
        creatorDone = true;
    });
    PumpAll();
    EXPECT_EQ(doneWhenCalled, std::vector<bool>{true});
    EXPECT_EQ(r->calls, std::vector<std::string>{"hand over: 7 tricks"});
    r->Release();
}

TEST(TMycallback, ACallWhoseObjectWentIsNotMadeAndStillFreesItself) {
    Receiver* gone = Receiver::Create();
    Receiver* going = Receiver::Create();
    Receiver* staying = Receiver::Create();
    int calls = 0;
    const auto count = [&](TMyObject*, TMycallback*) { ++calls; };
    // The returned pointer is dropped: these calls must free themselves whether or not they are
    // made.
    TMycallback::Create(count, gone);
    TMycallback::Create(count, going);
    // The member-function form takes the object first, then the method; Called gets the call
    // itself and reads its Payload.
    TMycallback::Create(staying, &Receiver::Called)->Payload = "kept";
    gone->Release();
    going->Lock();
    going->Release();  // asked to go while in use: gone for every later caller
    PumpAll();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(staying->calls, std::vector<std::string>{"kept"});
    // Unlock returns true when the pending release then frees the object, so the pointer is nulled
    // instead of left dangling.
    if (going->Unlock()) going = nullptr;
    EXPECT_EQ(going, nullptr);
    staying->Release();
    // Freed or not, the sanitizer's leak check at the end tells.
}

TEST(TMycallback, AnObjectFreedByItsOwnCallGoesAfterTheCall) {
    Receiver* r = Receiver::Create();
    bool wholeAfterRelease = false;
    TMycallback::Create(
        [&](TMyObject* data, TMycallback*) {
            auto* self = static_cast<Receiver*>(data);
            self->Release();
            self->calls.push_back("still here");  // a use after free would fail the sanitizer
            // Still inside the call, the object must be whole and report the release it asked for.
            wholeAfterRelease = self->ReleaseRequested();
        },
        r);
    PumpAll();
    EXPECT_TRUE(wholeAfterRelease);
}

TEST(TMycallback, OnlyItsOwnMessageFiresIt) {
    int calls = 0;
    TMycallback* call = TMycallback::Create([&](TMyObject*, TMycallback*) { ++calls; }, nullptr);
    // A message other than FireMessage must leave the call untouched and still waiting.
    call->HandleMessage(TMycallback::FireMessage + 1);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(call->Waiting());
    PumpAll();
    EXPECT_EQ(calls, 1);
}

// A modal box waits in a nested loop; a call made before it opened comes inside that wait
// (the card game's score box opens this way while other boxes may be up).
class TMycallbackInABox : public test::HeadlessGfx {
protected:
    TMycallbackInABox() {
        std::map<unsigned char, int> advances;
        // Characters 33 to 255 make 223 glyphs, matching the 223 entries of 8 pixel rows given to
        // the font.
        for (int c = 33; c <= 255; ++c) advances[static_cast<unsigned char>(c)] = 1;
        if (!EnsureFonts().FindFont("cbfont"))
            EnsureFonts().Add(TMyfont::FromEntry("cbfont", 223, 8,
                                                 test::F32Body(1, advances, std::vector<std::uint32_t>(223 * 8, 0x00FFFFFF))));
        OpenPictures("cb.pac", {Solid("0_Message.r32", 100, 60, 0x00203040), Solid("0_mbOkon.r32", 30, 12, 0x00A0A0A0),
                                Solid("0_mbOkof.r32", 30, 12, 0x00808080)});
        layout_ = TInifile::CreateFromStream(test::ToBytes(
            "[Message]\r\n0_Messagetext=5,5,95,0,0,cbfont\r\n0_From=5,20,0,0,0,cbfont\r\n"
            "0_Fromtext=5,30,0,0,0,cbfont\r\n0_mbOk=0,40,false\r\n"));
        language_ = TInifile::CreateFromStream(test::ToBytes("[Message]\r\n"));
        // These globals point into fixture-owned files, so the destructor pumps pending events
        // first and only then clears them.
        LayoutFile = layout_.get();
        LanguageFile = language_.get();
        savedSound_ = SoundEnabled;
        SoundEnabled = false;
        form = NewForm(10, 10, 200, 150);
        painter = NewPainter(form);
        form->Show();
    }
    ~TMycallbackInABox() override {
        test::PumpPending();
        SoundEnabled = savedSound_;
        LayoutFile = nullptr;
        LanguageFile = nullptr;
    }
    TForm* form = nullptr;
    TPaint* painter = nullptr;

private:
    std::unique_ptr<TInifile> layout_, language_;
    bool savedSound_ = true;
};

TEST_F(TMycallbackInABox, RunsInsideAModalBoxsWait) {
    TMsgformRef box;
    std::string seen;
    bool boxWasUp = false;
    TMycallback* call = TMycallback::Create(
        [&](TMyObject*, TMycallback* self) {
            seen = self->Payload;
            boxWasUp = box.Get() != nullptr;
            // Closing the box from inside the call is what ends MsgBoxRef's nested wait; without
            // it the test would never return.
            CloseMsgform(box);
        },
        nullptr);
    call->Payload = "score";
    const std::uint8_t answer = MsgBoxRef(painter, "waiting", "", MsgOk, mbOk, 0, box);
    EXPECT_TRUE(boxWasUp) << "the call came while the box waited";
    EXPECT_EQ(seen, "score");
    EXPECT_EQ(answer, 0) << "the box was closed by the call, not answered";
}

}  // namespace

}  // namespace my_callback_test
