#include "gfx/MessageUnit.h"

#include "core/MyIni.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "platform/EventLoop.h"
#include "platform/VirtualKeys.h"
#include "tests/gfx/HeadlessGfx.h"
#include "tests/support/GfxFixtures.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace message_unit_test {

namespace vk = platform::vk;

namespace {

constexpr int kFontHeight = 8;

// Every character one pixel wide, so a text is as wide as it is long.
TMyfont* BoxFont() {
    if (TMyfont* f = EnsureFonts().FindFont("msgfont")) return f;
    std::map<unsigned char, int> advances;
    for (int c = 33; c <= 255; ++c) advances[static_cast<unsigned char>(c)] = 1;
    EnsureFonts().Add(TMyfont::FromEntry(
        "msgfont", 223, kFontHeight,
        test::F32Body(1, advances, std::vector<std::uint32_t>(223 * kFontHeight, 0x00FFFFFF))));
    return EnsureFonts().FindFont("msgfont");
}

// Runs a call from the main loop, inside whatever wait pumps it next.
void Later(std::function<void()> call) { platform::MainLoop().Post(std::move(call)); }

// A lobby box of 300 x 120 with 64 x 20 buttons (each with its own top), a game box of
// game 7, on a 400 x 300 window at (100, 50).
class MsgBoxTest : public test::HeadlessGfx {
protected:
    MsgBoxTest() {
        BoxFont();
        std::vector<Picture> pictures{Solid("0_Message.r32", 300, 120, 0x00203040),
                                      Solid("7_Message.r32", 200, 100, 0x00304050),
                                      Solid("7_mbYeson.r32", 40, 16, 0x00101010),
                                      Solid("7_mbYesof.r32", 40, 16, 0x00111111),
                                      Solid("under.r32", 400, 300, 0x00505050)};
        for (const char* name : {"Yes", "Ok", "No", "Can", "Cus1"}) {
            pictures.push_back(Solid(std::string("0_mb") + name + "on.r32", 64, 20, 0x00A0A0A0));
            pictures.push_back(Solid(std::string("0_mb") + name + "of.r32", 64, 20, 0x00808080));
        }
        OpenPictures("msgbox.pac", pictures);
        layout_ = TInifile::CreateFromStream(test::ToBytes(
            "[Message]\r\n0_Messagetext=10,10,290,0,0,msgfont\r\n0_From=10,40,0,0,0,msgfont\r\n"
            "0_Fromtext=10,30,0,0,0,msgfont\r\n0_mbYes=0,80,false\r\n0_mbOk=0,82,false\r\n0_mbNo=0,84,false\r\n"
            "0_mbCan=0,86,false\r\n0_mbCus1=0,88,false\r\n7_Messagetext=5,5,195,0,0,msgfont\r\n"
            "7_From=5,20,0,0,0,msgfont\r\n7_Fromtext=5,30,0,0,0,msgfont\r\n7_mbYes=0,70,false\r\n"));
        language_ = TInifile::CreateFromStream(
            test::ToBytes("[Message]\r\nhello=Hello there\r\n0_Fromtext=From:\r\nquestion=Really?\r\n"));
        LayoutFile = layout_.get();
        LanguageFile = language_.get();
        savedSound_ = SoundEnabled;
        SoundEnabled = false;
        form = NewForm(100, 50, 400, 300);
        painter = NewPainter(form);
        form->Show();
        windows.activate(form->Window());
        form->OnKeyPress = [this](TForm*, char& key) { formKeys += key; };
    }
    ~MsgBoxTest() override {
        test::PumpPending();
        SoundEnabled = savedSound_;
        LayoutFile = nullptr;
        LanguageFile = nullptr;
    }

    // Clicks the middle of an element (painter coordinates are window coordinates).
    void ClickOn(TMygfx* element) {
        const TRect& r = element->AbsRect();
        windows.click(form->Window(), {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
    std::vector<TMsgform*> Boxes() const {
        std::vector<TMsgform*> out;
        for (TMygfx* child : painter->Children())
            if (auto* box = dynamic_cast<TMsgform*>(child)) out.push_back(box);
        return out;
    }

    TForm* form = nullptr;
    TPaint* painter = nullptr;
    std::string formKeys;

private:
    std::unique_ptr<TInifile> layout_;
    std::unique_ptr<TInifile> language_;
    bool savedSound_ = true;
};

TEST_F(MsgBoxTest, EnterGivesTheDefaultAndAClickGivesThatButtonsNumber) {
    struct Case {
        const char* name;
        std::uint8_t defaultButton;
        std::function<void(TMsgform*)> answer;
        std::uint8_t expected;
        std::string keysSwallowed;
    };
    const std::vector<Case> cases{
        {"Enter with default Yes", mbYes, [this](TMsgform*) { windows.pressKey(vk::Return, '\r'); }, mbYes, "\r"},
        {"click on No", mbYes, [this](TMsgform* box) { ClickOn(box->Button(mbNo)); }, mbNo, ""},
        {"typing, then Enter without a default, then Yes",
         0,
         [this](TMsgform* box) {
             windows.typeText("ab\r");
             Later([this, box] { ClickOn(box->Button(mbYes)); });
         },
         mbYes, "ab\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        formKeys.clear();
        int idleCalls = 0;
        TMsgformRef ref;
        const std::uint8_t answer = MsgBoxIdle(
            painter, "hello", "question", MsgYesNo, c.defaultButton, 0, ref, false, [&](TMsgform* box) {
                ++idleCalls;
                EXPECT_TRUE(box->IsShowing());
                EXPECT_EQ(painter->CurrentMsgform, box);
                EXPECT_EQ(ref.Get(), box);
                Later([&c, box] { c.answer(box); });
            });
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(idleCalls, 1);
        // Every key typed while the box was current stopped at the box.
        EXPECT_EQ(formKeys, "");
        // The box is gone, and the window has its keys and its state back.
        EXPECT_FALSE(ref);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(painter->CurrentMsgform, nullptr);
        EXPECT_FALSE(form->KeyPreview);
        windows.typeText("z");
        EXPECT_EQ(formKeys, "z");
    }
}

TEST_F(MsgBoxTest, BoxIsCentredOnTopWithItsTextsAndARowOfButtons) {
    TMyImage* under = TMyImage::CreateNamed(painter, "under");
    under->Show();
    TMsgformRef ref;
    EXPECT_EQ(MsgBoxRefMode(painter, "hello", "A literal caption", MsgButton(mbYes) | MsgButton(mbOk) | MsgButton(mbNo),
                            mbYes, 0, ref, true),
              0);
    TMsgform* box = ref.Get();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsShowing());
    EXPECT_EQ(box->ZOrder(), TMsgform::BoxZOrder);
    EXPECT_EQ(box->Left(), 50);  // (400 - 300) / 2
    EXPECT_EQ(box->Top(), 90);   // (300 - 120) / 2
    EXPECT_EQ(box->Text()->Text(), "Hello there");
    EXPECT_EQ(box->Caption()->Text(), "A literal caption");  // no such key: the key shows itself
    EXPECT_EQ(box->CaptionLabel()->Text(), "From:");
    // Three buttons 64 wide in a box 300 wide, in number order, each on its own top.
    ASSERT_EQ(box->Buttons().size(), 3u);
    const std::vector<std::pair<std::uint8_t, std::int32_t>> expected{{mbYes, 39}, {mbOk, 113}, {mbNo, 187}};
    const std::vector<std::int32_t> tops{80, 82, 84};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        TRollover* button = box->Buttons()[k];
        EXPECT_EQ(button->Tag, expected[k].first);
        EXPECT_EQ(button->Left(), expected[k].second);
        EXPECT_EQ(button->Top(), tops[k]);
        EXPECT_TRUE(button->IsShowing());
    }
    // A non-modal box leaves the keyboard and the current box as they were.
    EXPECT_EQ(painter->CurrentMsgform, nullptr);
    windows.typeText("k");
    EXPECT_EQ(formKeys, "k");

    // It stays on the window until the program closes it.
    windows.paintAll();
    const platform::PixelImage& shown = WindowOf(form).shown();
    EXPECT_EQ(shown.at(50 + 20, 90 + 5), 0x00203040u);
    CloseMsgform(ref);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Boxes().empty());
    windows.paintAll();
    EXPECT_EQ(WindowOf(form).shown().at(50 + 20, 90 + 5), 0x00505050u);
    FreeObject(under);
}

TEST_F(MsgBoxTest, GameBoxUsesTheGamesPicturesAndOneButtonIsCentred) {
    TMsgformRef ref;
    (void)MsgBoxRefMode(painter, "hello", "", MsgYes, mbYes, 7, ref, true);
    TMsgform* box = ref.Get();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Name(), "7_message");
    EXPECT_EQ(box->Width(), 200);
    EXPECT_EQ(box->GameId(), 7);
    ASSERT_EQ(box->Buttons().size(), 1u);
    EXPECT_EQ(box->Buttons()[0]->Width(), 40);
    EXPECT_EQ(box->Buttons()[0]->Left(), 75);  // (200 - 50) / 2
    EXPECT_EQ(box->Buttons()[0]->Top(), 70);
    CloseMsgform(ref);
}

TEST_F(MsgBoxTest, ALaterBoxOnTheSamePainterIsAnsweredFirst) {
    std::vector<std::string> returns;
    TMsgform* first = nullptr;
    TMsgform* second = nullptr;
    TMsgformRef firstRef;
    const std::uint8_t answer = MsgBoxIdle(painter, "first", "", MsgYesNo, 0, 0, firstRef, false, [&](TMsgform* box) {
        first = box;
        Later([&] {
            TMsgformRef secondRef;
            const std::uint8_t inner =
                MsgBoxIdle(painter, "second", "", MsgYesNo, 0, 0, secondRef, false, [&](TMsgform* box2) {
                    second = box2;
                    EXPECT_EQ(box2->PreviousBox(), first);
                    // The first box's own button is pressed while the second waits...
                    Later([&] { first->ButtonClick(first->Button(mbYes)); });
                    // ...but it must not return before the second is answered.
                    Later([&] {
                        EXPECT_TRUE(returns.empty());
                        EXPECT_EQ(painter->CurrentMsgform, second);
                        ClickOn(second->Button(mbNo));
                    });
                });
            returns.push_back("second " + std::to_string(inner));
            EXPECT_EQ(painter->CurrentMsgform, first);
        });
    });
    returns.push_back("first " + std::to_string(answer));
    EXPECT_EQ(returns, (std::vector<std::string>{"second 12", "first 1"}));
    EXPECT_EQ(painter->CurrentMsgform, nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MsgBoxTest, ClosingAModalBoxFromOutsideAnswersZero) {
    TMsgformRef ref;
    // A timer of the program ends the box, as the logon does with its waiting box.
    auto* closer = new TMyTimer();
    closer->SetInterval(100);
    closer->OnTimer = [&](TMyTimer*) { CloseMsgform(ref); };
    closer->SetEnabled(true);
    const std::uint8_t answer = MsgBoxIdle(painter, "wait", "", MsgCancel, mbCan, 0, ref, false, [&](TMsgform*) {
        Later([&] { Advance(101); });
    });
    FreeObject(closer);
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(painter->CurrentMsgform, nullptr);
    EXPECT_FALSE(form->KeyPreview);
}

TEST_F(MsgBoxTest, WaitNeverWritesToTheCallersVariableFreedMeanwhile) {
    // The box is kept in a field of an object (a game) that a handler frees while the box
    // waits; the sanitizer fails the test should the wait write to the field afterwards.
    struct Game {
        TMsgformRef box;
    };
    auto* game = new Game;
    const std::uint8_t answer = MsgBoxIdle(painter, "hello", "", MsgOk, mbOk, 0, game->box, false, [&](TMsgform* box) {
        Later([&game, box] {
            EXPECT_EQ(game->box.Get(), box);
            delete game;
            game = nullptr;
            CloseMsgform(box);
        });
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(game, nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MsgBoxTest, WaitEndsWithZeroWhenThePainterOrTheWindowGoes) {
    struct Case {
        const char* name;
        std::function<void(TForm*&, TPaint*&)> end;
    };
    const std::vector<Case> cases{
        {"painter released",
         [](TForm*&, TPaint*& p) {
             FreeObject(p);
             p = nullptr;
         }},
        {"window hidden", [](TForm*& f, TPaint*&) { f->Hide(); }},
        {"window released",
         [](TForm*& f, TPaint*&) {
             FreeObject(f);
             f = nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A window of its own, freed here whatever the case leaves of it.
        auto* ownForm = new TForm();
        ownForm->SetBounds(0, 0, 400, 300);
        auto* ownPainter = new TPaint(ownForm, "");
        ownForm->Show();
        TMsgformRef ref;
        const std::uint8_t answer = MsgBoxIdle(ownPainter, "hello", "", MsgOk, mbOk, 0, ref, false,
                                               [&](TMsgform*) { Later([&] { c.end(ownForm, ownPainter); }); });
        EXPECT_EQ(answer, 0);
        EXPECT_FALSE(ref);
        if (ownPainter) {
            EXPECT_EQ(ownPainter->CurrentMsgform, nullptr);
            EXPECT_TRUE(ownPainter->Children().empty());
            FreeObject(ownPainter);
        }
        FreeObject(ownForm);
    }
}

TEST_F(MsgBoxTest, ThrowFromTheIdleStepGivesTheWindowItsKeysBack) {
    // The throw used to leave the box current on the painter, the window's key hook on the
    // box and the box locked, so every key typed in that window was swallowed from then on.
    TMsgformRef ref;
    EXPECT_THROW(MsgBoxIdle(painter, "hello", "", MsgOk, mbOk, 0, ref, false,
                            [](TMsgform*) { throw std::runtime_error("idle step failed"); }),
                 std::runtime_error);
    EXPECT_EQ(painter->CurrentMsgform, nullptr);
    EXPECT_FALSE(form->KeyPreview);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Boxes().empty());
    windows.typeText("k");
    EXPECT_EQ(formKeys, "k");
}

TEST_F(MsgBoxTest, ClosingTheMainFormWhileABoxWaitsOnAnotherWindowEndsTheProgram) {
    // The box's wait used to go on after the main form had ended the application, so the
    // program stayed open until someone answered a box on a window of its own.
    auto* other = NewForm(0, 0, 400, 300);
    auto* otherPainter = NewPainter(other);
    other->Show();
    ASSERT_EQ(Application->MainForm(), form);
    std::uint8_t answer = 255;
    bool answeredLate = false;
    Later([&] {
        TMsgformRef ref;
        answer = MsgBoxIdle(otherPainter, "hello", "", MsgOk, mbOk, 0, ref, false, [&](TMsgform*) {
            Later([&, ref] {
                form->Close();
                // Only a wait that went on past the close meets this call.
                Later([&, ref] {
                    if (!ref) return;
                    answeredLate = true;
                    ref.Get()->SetResult(mbOk);
                });
            });
        });
    });
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(answeredLate);
    EXPECT_EQ(otherPainter->CurrentMsgform, nullptr);
}

TEST_F(MsgBoxTest, TimerHandlerWaitingInABoxLetsTheOtherTimersRunButIsNotEnteredAgain) {
    int asking = 0, entries = 0, reentries = 0, otherInsideWait = 0, otherCalls = 0;
    bool inside = false;
    std::uint8_t answer = 255;
    auto* asker = new TMyTimer();
    auto* other = new TMyTimer();
    asker->SetInterval(100);
    other->SetInterval(50);
    asker->OnTimer = [&](TMyTimer*) {
        ++entries;
        if (inside) ++reentries;
        if (asking++ > 0) return;
        inside = true;
        answer = MsgBox(painter, "question", "", MsgYesNo, mbNo);
        inside = false;
    };
    other->OnTimer = [&](TMyTimer*) {
        ++otherCalls;
        if (inside) ++otherInsideWait;
    };
    asker->SetEnabled(true);
    other->SetEnabled(true);
    // Inside the wait the clock runs on and the loop delivers ticks, the asker due too.
    Later([&] { Advance(150); });
    Later([&] { Advance(150); });
    Later([&] { windows.pressKey(vk::Return, '\r'); });
    Advance(101);  // the asker opens its box from inside this tick
    FreeObject(asker);
    FreeObject(other);
    EXPECT_EQ(answer, mbNo);
    EXPECT_EQ(reentries, 0);
    EXPECT_EQ(entries, 1);
    // Every 50 ms up to 401 ms, all inside the wait; the outer tick's older reading then
    // finds nothing more due.
    EXPECT_EQ(otherCalls, 8);
    EXPECT_EQ(otherInsideWait, 8);
}

TEST_F(MsgBoxTest, BoxTakesTheMouseFromWhatLiesUnderItAndDragsTheWindow) {
    int underClicks = 0;
    TMyImage* under = TMyImage::CreateNamed(painter, "under");
    under->OnClick = [&](TMyImage*, std::int32_t, std::int32_t, bool&) { ++underClicks; };
    under->Show();
    TMsgformRef ref;
    (void)MsgBoxRefMode(painter, "hello", "", MsgOk, mbOk, 0, ref, true);
    TMsgform* box = ref.Get();
    ASSERT_NE(box, nullptr);
    // Beside the box and on it: the element under it gets nothing.
    windows.click(form->Window(), {10, 10});
    windows.click(form->Window(), {60, 100});
    EXPECT_EQ(underClicks, 0);
    EXPECT_EQ(painter->DragX(), -1);  // nor does the painter's own drag start

    // A press on the box and moves with the button held: the window follows the pointer.
    windows.mouseDown(form->Window(), {60, 100});  // screen (160, 150)
    EXPECT_EQ(box->GrabX(), 60);
    EXPECT_EQ(box->GrabY(), 100);
    windows.moveMouse({175, 157}, 0);
    windows.moveMouse({180, 161}, 0);
    EXPECT_EQ(form->Left(), 120);
    EXPECT_EQ(form->Top(), 61);
    windows.releaseButton(platform::MouseButton::Left);
    windows.moveMouse({190, 170});
    EXPECT_EQ(box->GrabX(), -1);
    EXPECT_EQ(form->Left(), 120);
    // A press on a button answers without grabbing.
    windows.mouseDown(form->Window(), {box->Buttons()[0]->AbsRect().Left + 2, box->Buttons()[0]->AbsRect().Top + 2});
    EXPECT_EQ(box->Result(), mbOk);
    EXPECT_EQ(box->GrabX(), -1);
    windows.releaseButton(platform::MouseButton::Left);
    CloseMsgform(ref);
    FreeObject(under);
}

// ---- Deferred call -------------------------------------------------------------------------

struct Target : TMyObject {
    explicit Target(std::vector<std::string>& log) : log_(log) {}
    void First(TMyObject* sender) { log_.push_back(sender ? "first with a sender" : "first"); }
    void Second(TMyObject*) { log_.push_back("second"); }
    std::vector<std::string>& log_;
};

TEST(TMyCallBack, RunsAfterWhatIsQueuedInTheOrderOfCreation) {
    test::PumpPending();
    std::vector<std::string> log;
    auto* target = new Target(log);
    platform::MainLoop().Post([&] { log.push_back("queued before"); });
    TMyCallBack::Create(target, &Target::First);
    TMyCallBack::Create(target, &Target::Second);
    TMyCallBack::Create(target, [&](TMyObject* self, TMyObject*) {
        log.push_back(self == target ? "third on its target" : "third elsewhere");
    });
    platform::MainLoop().Post([&] { log.push_back("queued after"); });
    EXPECT_TRUE(log.empty());  // nothing runs inside Create
    test::PumpPending();
    EXPECT_EQ(log, (std::vector<std::string>{"queued before", "first", "second", "third on its target", "queued after"}));
    FreeObject(target);
}

TEST(TMyCallBack, TargetFreedByItsOwnCallGoesAfterTheCall) {
    // The call ran on an unlocked target, so a method that freed its own object went on
    // inside freed memory.
    test::PumpPending();
    std::vector<std::string> log;
    auto* target = new Target(log);
    TMyCallBack::Create(target, [&](TMyObject* self, TMyObject*) {
        FreeObject(self);
        log.push_back(self->ReleaseRequested() ? "still there, going" : "gone");
    });
    const TMyObjectLink link(target);
    test::PumpPending();
    EXPECT_EQ(log, (std::vector<std::string>{"still there, going"}));
    EXPECT_FALSE(link);
}

TEST(TMyCallBack, IsDroppedWhenItsTargetIsGoneOrGoing) {
    test::PumpPending();
    std::vector<std::string> log;
    auto* gone = new Target(log);
    auto* going = new Target(log);
    auto* staying = new Target(log);
    TMyCallBack::Create(gone, &Target::First);
    TMyCallBack::Create(going, &Target::First);
    TMyCallBack::Create(staying, &Target::Second);
    FreeObject(gone);
    going->Lock();
    FreeObject(going);  // released while a call of its own runs: it is on its way out
    test::PumpPending();
    EXPECT_EQ(log, (std::vector<std::string>{"second"}));
    EXPECT_TRUE(going->Unlock());
    FreeObject(staying);
}

}  // namespace

}  // namespace message_unit_test
