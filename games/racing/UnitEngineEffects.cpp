/*
 * Loads the particle-effect definitions and runs the emitters that show them. TFXManager reads the
 * effect names from FXlist.txt and reads each name's section of FX.ini through
 * TFXEmmiterInfo::Read. It then adds one material per effect to its library. GetEmitter hangs a
 * TFXEmmiter under a scene node, giving it its own copy of the chosen definition and a reference
 * to that library. Each frame the emitter's DoProgress runs Step, which spawns sprites while
 * Active and drifts, turns, shrinks and frees them; a sprite's tag float holds its remaining life.
 */
#include "games/racing/UnitEngineEffects.h"

#include "core/MyIni.h"

#include <algorithm>
#include <cmath>

namespace {

// CR LF, LF and CR each end a line; a last line without an end counts, an empty end does not.
std::vector<std::string> Lines(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<char>(bytes[i]);
        if (c == '\r' || c == '\n') {
            // A CR directly followed by LF is one line end, so CR LF yields one line and not an
            // extra empty one.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            line.clear();
            open = false;
        } else {
            line.push_back(c);
            open = true;
        }
    }
    // open is true only when bytes followed the last line end, so text that ends in a line end
    // adds no empty last line.
    if (open) lines.push_back(std::move(line));
    return lines;
}

float ReadFloat(TInifile& ini, std::string_view section, std::string_view key) {
    // Missing keys fall back to 0; the double the ini returns is narrowed to float.
    return static_cast<float>(ini.ReadFloat(section, key, 0));
}

}  // namespace

TFXEmmiterInfo TFXEmmiterInfo::Read(TInifile& ini, std::string_view section) {
    TFXEmmiterInfo info;
    info.FXName = ini.ReadString(section, "FXName", "");
    info.MatLibName = ini.ReadString(section, "MatLibName", "");
    info.NumOfFrames = ini.ReadInteger(section, "NumOfFrames", 0);
    info.FrameWidth = ini.ReadInteger(section, "FrameWidth", 0);
    info.PixelRatio = ini.ReadInteger(section, "PixelRatio", 0);
    info.TimePBirth = ReadFloat(ini, section, "TimePBirth");
    info.TimePLife = ReadFloat(ini, section, "TimePLife");
    info.TimeFadeIn = ReadFloat(ini, section, "TimeFadeIn");
    info.TimeFadeOut = ReadFloat(ini, section, "TimeFadeOut");
    info.RotationSpeed = ReadFloat(ini, section, "RotationSpeed");
    info.MoveV = {ReadFloat(ini, section, "MoveVX"), ReadFloat(ini, section, "MoveVY"), ReadFloat(ini, section, "MoveVZ"), 0};
    info.RndMoveV = {ReadFloat(ini, section, "RndMoveVX"), ReadFloat(ini, section, "RndMoveVY"),
                     ReadFloat(ini, section, "RndMoveVZ"), 0};
    return info;
}

// ---- The manager ----

TFXManager::TFXManager(TFXHost& host) : Host(host) {
    const std::vector<std::string> names = Lines(host.LoadGameFile("FXlist.txt"));
    const std::vector<std::uint8_t> iniBytes = host.LoadGameFile("FX.ini");
    const std::unique_ptr<TInifile> ini = TInifile::CreateFromStream(iniBytes);
    Effects.reserve(names.size());
    // Each line of the list names a section; a repeated name yields two definitions, of which
    // EffectIndex later finds the last.
    for (const std::string& name : names) Effects.push_back(TFXEmmiterInfo::Read(*ini, name));
    for (const TFXEmmiterInfo& effect : Effects) {
        TSceneMaterial& m = Library.Add(effect.MatLibName);
        m.Blending = TBlendingMode::Additive;
        m.SetImageAlpha(TImageAlpha::Luminance);
        m.TextureMode = TTextureMode::Replace;
        m.NoLighting = true;
        m.Wrap = false;
        m.SetPicture(host.LoadGamePicture(effect.MatLibName));
    }
}

TFXManager::~TFXManager() {
    Library.Clear();
    Effects.clear();
}

std::int32_t TFXManager::EffectIndex(std::string_view fxName) const {
    // Searching from the end makes the last definition win for a repeated name; returning 0 for no
    // match makes GetEmitter fall back to the first effect.
    for (std::size_t i = Effects.size(); i-- > 0;)
        if (Effects[i].FXName == fxName) return static_cast<std::int32_t>(i);
    return 0;
}

TFXEmmiter* TFXManager::GetEmitter(std::string_view fxName, TSceneNode& parent, bool active, const TVector& position) {
    // An empty list has no first effect to fall back on.
    if (Effects.empty()) return nullptr;
    // The emitter becomes a child of parent and keeps its own copy of the definition, but holds
    // Library by reference, so the manager must outlive it.
    auto& emitter =
        parent.Add<TFXEmmiter>(Host, Library, Effects[static_cast<std::size_t>(EffectIndex(fxName))]);
    emitter.Active = active;
    emitter.SetPosition(position);
    return &emitter;
}

// ---- An emitter ----

TFXEmmiter::TFXEmmiter(TFXHost& host, TMaterialLibrary& library, const TFXEmmiterInfo& info)
    : Library(library), Info(info), host_(host) {}

TAnimatedSprite& TFXEmmiter::Spawn(const TVector& position) {
    auto& p = Add<TAnimatedSprite>();
    p.Material.Library = &Library;
    p.Material.LibMaterialName = Info.MatLibName;
    p.FrameRate = 25;
    p.PixelRatio = Info.PixelRatio > 0 ? Info.PixelRatio : 1;
    // The sprite holds the end frame to its sheet and takes the whole picture for a width of 0.
    p.EndFrame = std::max(Info.NumOfFrames, 0);
    p.FrameWidth = p.FrameHeight = std::max(Info.FrameWidth, 0);
    // Random stays below 1, so the product stays below 360 and the min keeps a rounded 360 out; a
    // random 0.5 gives 180 degrees.
    p.Rotation = static_cast<float>(std::min(static_cast<int>(host_.Random() * 360), 359));
    // The tag float is the life left; Step counts it down and frees the sprite once it drops below
    // 0.
    p.TagFloat = Info.TimePLife;
    p.SetPosition(position);
    return p;
}

void TFXEmmiter::Step(double dt) {
    const auto d = static_cast<float>(dt);
    if (Active) {
        // BirthTimer starts at 0, so an active emitter spawns on its first step; at most one
        // particle is spawned per step, however large dt is.
        BirthTimer -= d;
        if (BirthTimer < 0) {
            BirthTimer = Info.TimePBirth;
            Spawn({0, 0, 0});
        }
    }
    for (std::size_t i = 0; i < Count(); ++i) {
        TSceneNode& p = Child(i);
        TVector at = p.Position();
        const auto drift = [&](float rnd, float move) {
            // Example: RndMoveV.X 2, MoveV.X 1, a random 0.75 and d 0.1 move a particle by 0.1 *
            // (0.25 * 2 + 1) = 0.15.
            return d * ((static_cast<float>(host_.Random()) - 0.5f) * rnd + move);
        };
        at.X += drift(Info.RndMoveV.X, Info.MoveV.X);
        at.Y += drift(Info.RndMoveV.Y, Info.MoveV.Y);
        at.Z += drift(Info.RndMoveV.Z, Info.MoveV.Z);
        p.SetPosition(at);
        if (p.Kind() == TNodeKind::AnimatedSprite) {
            auto& sprite = static_cast<TAnimatedSprite&>(p);
            // Truncation to whole degrees drops small turns: d 0.02, a random 0.5 and
            // RotationSpeed 90 give 0.9, so no turn that step.
            sprite.Rotation += std::trunc(d * static_cast<float>(host_.Random()) * Info.RotationSpeed);
        }
        p.TagFloat -= d;
        // Below TimeFadeOut the scale equals the life left; 0.3 s left gives scale 0.3.
        if (p.TagFloat < Info.TimeFadeOut) p.SetScale(p.TagFloat);
    }
    // Walking from the last child keeps the indices still to be checked unchanged when a child is
    // freed.
    for (std::size_t i = Count(); i-- > 0;)
        if (Child(i).TagFloat < 0) Child(i).Free();
}

void TFXEmmiter::DoProgress(double deltaTime, double newTime) {
    // Particles are spawned and moved before the base node's own progress runs.
    Step(deltaTime);
    TSceneNode::DoProgress(deltaTime, newTime);
}
