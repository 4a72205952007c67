#include "games/racing/UnitEngineEffects.h"

#include "platform/Clock.h"
#include "scene/Cadencer.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace race_effects_test {

namespace {

// The game's files by name, as its pack holds them, and a random source that first plays the
// numbers a test queues and then a seeded sequence.
class PackHost : public TFXHost {
public:
    std::map<std::string, std::string> Files;
    std::map<std::string, std::shared_ptr<TPicture>> Pictures;
    std::deque<double> Queued;
    std::uint64_t State = 12345;
    int PicturesLoaded = 0;

    std::vector<std::uint8_t> LoadGameFile(const std::string& name) override {
        const auto it = Files.find(name);
        if (it == Files.end()) throw std::runtime_error(name + " is not in the pack");
        return {it->second.begin(), it->second.end()};
    }
    std::shared_ptr<TPicture> LoadGamePicture(const std::string& name) override {
        const auto it = Pictures.find(name);
        if (it == Pictures.end()) throw std::runtime_error(name + " is not in the pack");
        ++PicturesLoaded;
        return it->second;
    }
    double Random() override {
        if (!Queued.empty()) {
            const double r = Queued.front();
            Queued.pop_front();
            return r;
        }
        std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-53;
    }
};

std::shared_ptr<TPicture> Sheet(int frames, int size) {
    auto p = std::make_shared<TPicture>();
    p->Width = frames * size;
    p->Height = size;
    p->Pixels.assign(static_cast<std::size_t>(p->Width) * size, 0xFFFFFF);
    return p;
}

const char* const kIni =
    "[Dust]\r\nFXName=Dust\r\nMatLibName=DustFX\r\nNumOfFrames=2\r\nFrameWidth=32\r\nPixelRatio=16\r\n"
    "TimePBirth=0,125\r\nTimePLife=10\r\nTimeFadeIn=0,25\r\nTimeFadeOut=0,5\r\nRotationSpeed=90\r\n"
    "MoveVX=1\r\nMoveVY=2,5\r\nMoveVZ=-1\r\nRndMoveVX=0,5\r\nRndMoveVY=0\r\nRndMoveVZ=4\r\n"
    "[Nitro]\r\nFXName=Nitro\r\nMatLibName=NitroFX\r\nNumOfFrames=2\r\nFrameWidth=32\r\nPixelRatio=32\r\n"
    "TimePBirth=0,05\r\nTimePLife=0,4\r\nMoveVY=1\r\n"
    "[Bare]\r\nFXName=Bare\r\nMatLibName=BareFX\r\n";

class RaceEffects : public testing::Test {
protected:
    RaceEffects() {
        host.Files["FXlist.txt"] = "Dust\r\nNitro\r\nBare";
        host.Files["FX.ini"] = kIni;
        host.Pictures["DustFX"] = Sheet(3, 32);
        host.Pictures["NitroFX"] = Sheet(3, 32);
        host.Pictures["BareFX"] = Sheet(1, 20);
    }
    // Steps the whole tree on the virtual clock, frame by frame of that many nanoseconds.
    void Frames(int n, std::int64_t ns) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(ns);
            cadencer.Progress();
        }
    }
    PackHost host;
    platform::VirtualClock clock;
    TSceneNode root;
    TCadencer cadencer{clock, root};
};

TEST_F(RaceEffects, ReadsEveryKeyAndMakesOneAdditiveMaterialPerEffect) {
    TFXManager fx(host);
    ASSERT_EQ(fx.Effects.size(), 3u);
    const TFXEmmiterInfo& dust = fx.Effects[0];
    EXPECT_EQ(dust.FXName, "Dust");
    EXPECT_EQ(dust.MatLibName, "DustFX");
    EXPECT_EQ(dust.NumOfFrames, 2);
    EXPECT_EQ(dust.FrameWidth, 32);
    EXPECT_EQ(dust.PixelRatio, 16);
    EXPECT_FLOAT_EQ(dust.TimePBirth, 0.125f);
    EXPECT_FLOAT_EQ(dust.TimePLife, 10);
    EXPECT_FLOAT_EQ(dust.TimeFadeIn, 0.25f);
    EXPECT_FLOAT_EQ(dust.TimeFadeOut, 0.5f);
    EXPECT_FLOAT_EQ(dust.RotationSpeed, 90);
    EXPECT_EQ(dust.MoveV, TVector(1, 2.5f, -1, 0));
    EXPECT_EQ(dust.RndMoveV, TVector(0.5f, 0, 4, 0));
    // Keys that are not there read 0.
    const TFXEmmiterInfo& bare = fx.Effects[2];
    EXPECT_EQ(bare.NumOfFrames, 0);
    EXPECT_EQ(bare.FrameWidth, 0);
    EXPECT_EQ(bare.PixelRatio, 0);
    EXPECT_EQ(bare.TimePLife, 0);
    EXPECT_EQ(bare.MoveV, TVector());

    ASSERT_EQ(fx.Library.Count(), 3u);
    for (const char* name : {"DustFX", "NitroFX", "BareFX"}) {
        SCOPED_TRACE(name);
        const TSceneMaterial* m = fx.Library.Find(name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Blending, TBlendingMode::Additive);
        EXPECT_EQ(m->ImageAlpha(), TImageAlpha::Luminance);
        EXPECT_EQ(m->TextureMode, TTextureMode::Replace);
        EXPECT_FALSE(m->Wrap);
        EXPECT_EQ(m->Picture(), host.Pictures[name]);
    }
    // A missing file is the engine's failure to read the pack.
    host.Files.erase("FX.ini");
    EXPECT_THROW(TFXManager again(host), std::runtime_error);
}

TEST_F(RaceEffects, EffectIndexTakesTheLastMatchAndAnUnknownNameTheFirst) {
    host.Files["FXlist.txt"] = "Dust\nNitro\nDust\n";
    TFXManager fx(host);
    ASSERT_EQ(fx.Effects.size(), 3u);
    struct Case {
        const char* name;
        std::int32_t index;
    };
    for (const Case c : {Case{"Dust", 2}, {"Nitro", 1}, {"nitro", 0}, {"Smoke", 0}, {"", 0}}) {
        EXPECT_EQ(fx.EffectIndex(c.name), c.index) << c.name;
    }
    TFXEmmiter* smoke = fx.GetEmitter("Smoke", root, true, {1, 2, 3});
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->Parent(), &root);
    EXPECT_EQ(smoke->Info.FXName, "Dust");
    EXPECT_TRUE(smoke->Active);
    EXPECT_EQ(smoke->Position(), TVector(1, 2, 3, 1));
    EXPECT_EQ(&smoke->Library, &fx.Library);
    root.FreeChildren();
}

TEST_F(RaceEffects, AnEmptyListGivesNoEmitter) {
    host.Files["FXlist.txt"] = "";
    TFXManager fx(host);
    EXPECT_TRUE(fx.Effects.empty());
    EXPECT_EQ(fx.GetEmitter("Dust", root, true, {}), nullptr);
    EXPECT_EQ(root.Count(), 0u);
}

TEST_F(RaceEffects, ASpawnedParticlePlaysTheEffectsSheet) {
    TFXManager fx(host);
    TFXEmmiter* dust = fx.GetEmitter("Dust", root, false, {});
    host.Queued = {0.9999};  // the largest turn there is
    TAnimatedSprite& p = dust->Spawn({0, 1, 0});
    EXPECT_EQ(p.Parent(), dust);
    EXPECT_EQ(&p.Material.Resolve(), fx.Library.Find("DustFX"));
    EXPECT_EQ(p.EndFrame, 2);
    EXPECT_EQ(p.FrameWidth, 32);
    EXPECT_EQ(p.FrameHeight, 32);
    EXPECT_FLOAT_EQ(p.FrameRate, 25);
    EXPECT_FLOAT_EQ(p.SpriteWidth(), 2);  // 32 pixels at 16 a unit
    EXPECT_FLOAT_EQ(p.Rotation, 359);
    EXPECT_FLOAT_EQ(p.TagFloat, 10);
    EXPECT_EQ(p.Position(), TVector(0, 1, 0, 1));
    // Bounce-forward over its three frames at 25 a second.
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
        frames.push_back(p.Frame());
        p.DoProgress(0.04, 0);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 1, 0, 1}));
    // Rotations are whole degrees from 0 up.
    host.Queued = {0.0};
    EXPECT_FLOAT_EQ(dust->Spawn({}).Rotation, 0);
    host.Queued = {0.5};
    EXPECT_FLOAT_EQ(dust->Spawn({}).Rotation, 180);

    // No frame width: the whole picture is one frame; no pixel ratio: one pixel a unit; an
    // end frame beyond the sheet is held to it.
    TFXEmmiter* bare = fx.GetEmitter("Bare", root, false, {});
    TAnimatedSprite& whole = bare->Spawn({});
    EXPECT_EQ(whole.Layout().Count(), 1);
    EXPECT_FLOAT_EQ(whole.SpriteWidth(), 20);
    whole.EndFrame = 5;
    whole.DoProgress(0.04, 0);
    EXPECT_EQ(whole.Frame(), 0);
    root.FreeChildren();
}

TEST_F(RaceEffects, BirthEveryEighthOfASecondAtSixteenStepsASecond) {
    TFXManager fx(host);
    TFXEmmiter* dust = fx.GetEmitter("Dust", root, true, {});
    std::vector<int> spawnedAt;
    std::size_t count = 0;
    for (int step = 1; step <= 20; ++step) {
        dust->Step(0.0625);
        if (dust->Count() > count) spawnedAt.push_back(step);
        count = dust->Count();
    }
    EXPECT_EQ(spawnedAt, (std::vector<int>{1, 4, 7, 10, 13, 16, 19}));
    root.FreeChildren();
}

TEST_F(RaceEffects, ParticlesDriftTurnShrinkAndGo) {
    TFXManager fx(host);
    TFXEmmiter* dust = fx.GetEmitter("Dust", root, false, {});
    host.Queued = {0};
    TAnimatedSprite& p = dust->Spawn({0, 0, 0});
    p.TagFloat = 2;
    // One step of 0.5 s with the numbers 0.75, 0.1 and 0.25 for x, y and z, then 0.5 for the
    // turn: x 0.5 x (0.25 x 0.5 + 1), y 0.5 x 2.5, z 0.5 x (-0.25 x 4 - 1); the turn
    // 0.5 x 0.5 x 90 = 22.5, whole degrees 22.
    host.Queued = {0.75, 0.1, 0.25, 0.5};
    dust->Step(0.5);
    EXPECT_FLOAT_EQ(p.Position().X, 0.5f * 1.125f);
    EXPECT_FLOAT_EQ(p.Position().Y, 1.25f);
    EXPECT_FLOAT_EQ(p.Position().Z, -1);
    EXPECT_FLOAT_EQ(p.Rotation, 22);
    // The scale stays 1 while half a second or more is left, then equals the life left.
    struct Step {
        double dt;
        float life, scale;
    };
    for (const Step s : {Step{0.5, 1, 1}, {0.5, 0.5f, 1}, {0.125, 0.375f, 0.375f}, {0.25, 0.125f, 0.125f}}) {
        dust->Step(s.dt);
        ASSERT_EQ(dust->Count(), 1u);
        EXPECT_FLOAT_EQ(p.TagFloat, s.life);
        EXPECT_FLOAT_EQ(p.Scale().X, s.scale) << s.life;
        EXPECT_EQ(p.Scale().X, p.Scale().Z);
    }
    dust->Step(0.125);  // life 0: not yet below it
    EXPECT_EQ(dust->Count(), 1u);
    dust->Step(0.125);
    EXPECT_EQ(dust->Count(), 0u);
    root.FreeChildren();
}

TEST_F(RaceEffects, AnInactiveEmitterSpawnsNothingWhileItsOldParticlesMoveAndGo) {
    TFXManager fx(host);
    TFXEmmiter* nitro = fx.GetEmitter("Nitro", root, true, {0, 0, 2});
    cadencer.SetEnabled(true);
    Frames(5, 20000000);  // 20 ms frames: births in the first and the fourth
    ASSERT_EQ(nitro->Count(), 2u);
    nitro->Active = false;
    const TVector at = nitro->Child(0).Position();
    const float before = nitro->Child(0).TagFloat;
    Frames(5, 20000000);
    EXPECT_EQ(nitro->Count(), 2u) << "nothing new";
    EXPECT_NEAR(nitro->Child(0).TagFloat, before - 0.1f, 1e-5f);
    EXPECT_NE(nitro->Child(0).Position(), at) << "it drifts";
    Frames(11, 20000000);  // the older one's 0.4 s of life are over
    EXPECT_EQ(nitro->Count(), 1u);
    Frames(4, 20000000);
    EXPECT_EQ(nitro->Count(), 0u);
    // Switched on again, its birth timer goes on from the 0.04 s it had left.
    nitro->Active = true;
    Frames(1, 20000000);
    EXPECT_EQ(nitro->Count(), 0u);
    Frames(3, 20000000);
    EXPECT_EQ(nitro->Count(), 1u);
    root.FreeChildren();
}

}  // namespace

}  // namespace race_effects_test
