/*
 * Loads the racing game's car and driver tables and builds and tears down the 3D scene a race is
 * drawn in. It also adds cars to start slots, runs the race clock and places, and carries each
 * car's keys and state to and from the network through fixed 44-byte frames. Game files are read
 * through one shared stream and one shared bitmap. Both are refilled by each load, so a caller
 * copies what it needs before the next load. The form's key events reach the engine through a hook
 * that outlives it. Call InitScene before LoadTrack, and LoadTrack before AddCar and StartRace.
 */
#include "games/racing/UnitEngineCore.h"

#include "core/Exception.h"
#include "core/MyError.h"
#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/racing/UnitEngineEffects.h"
#include "games/racing/UnitEngineSound.h"
#include "games/racing/UnitEngineTrack.h"
#include "gfx/Form.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/BaseGame.h"
#include "platform/Clock.h"
#include "scene/Cadencer.h"
#include "scene/gl/SceneViewer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// ---- Little-endian floats ----

void PutFloat(std::uint8_t* at, float v) {
    // The bytes are written lowest first whatever the host's byte order, so every client packs a
    // float the same way.
    const auto bits = std::bit_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// This is the inverse of PutFloat: the four bytes are put back lowest first, and the bits are
// reinterpreted as a float.
float GetFloat(const std::uint8_t* at) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return std::bit_cast<float>(bits);
}

// Only x, y and z are checked; W is never carried over the network.
bool Finite3(const TVector& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

// W is zeroed so that frames compare equal whatever W the scene held.
TVector Xyz(const TVector& v) { return {v.X, v.Y, v.Z, 0}; }

// Every byte at or below the space, control characters included, counts as blank at either end.
std::string Trimmed(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return std::string(text.substr(b, e - b));
}

// ---- The names' font when no font file is there ----

// A sheet drawn from one of the client's bitmap fonts: a grid of 16 x 14 cells, one a
// character 32..255, the glyphs' brightness as their cover.
TGlyphSheet SheetFromFont(TMyfont& font) {
    // The cell is as wide as the widest advance of any character from 33 to 255, or of the space,
    // and at least 1, so every glyph fits its cell.
    std::int32_t cellW = std::max<std::int32_t>(font.SpaceAdvance(), 1);
    for (int c = 33; c <= 255; ++c) cellW = std::max(cellW, font.Advance(static_cast<std::uint8_t>(c)));
    const std::int32_t cellH = std::max<std::int32_t>(font.Height(), 1);
    // With 16 columns, 14 rows hold the 224 characters from 32 to 255.
    constexpr int columns = 16, rows = 14;
    TPBitmap sheet;
    // The sheet is drawn on a bitmap and then turned into a picture, because the font draws only
    // into bitmaps.
    sheet.SetSize(columns * cellW, rows * cellH);
    TGlyphSheet out;
    out.CharWidth = cellW;
    out.CharHeight = cellH;
    // Character i = c - kFirstChar goes to column i % 16 and row i / 16; for example i = 17 lands
    // in column 1, row 1.
    for (int c = TGlyphSheet::kFirstChar; c <= TGlyphSheet::kLastChar; ++c) {
        const int i = c - TGlyphSheet::kFirstChar;
        const std::int32_t left = (i % columns) * cellW, top = (i / columns) * cellH;
        // The rectangle and the stored width take the glyph's own advance, not the whole cell, so
        // narrow letters are not followed by blank space.
        const std::int32_t width = c == 32 ? font.SpaceAdvance() : font.Advance(static_cast<std::uint8_t>(c));
        // The space is never drawn; its cell stays blank and only its advance is kept.
        if (c > 32) {
            const char ch = static_cast<char>(c);
            (void)font.DrawTextToPBitmap(sheet, TRect{left, top, left + cellW, top + cellH}, left, top,
                                         std::string_view(&ch, 1));
        }
        const auto fw = static_cast<float>(sheet.Width()), fh = static_cast<float>(sheet.Height());
        // The rectangle is stored as fractions of the sheet, so it can be used as texture
        // coordinates.
        out.CharRects.push_back({static_cast<float>(left) / fw, static_cast<float>(top) / fh,
                                 static_cast<float>(left + width) / fw, static_cast<float>(top + cellH) / fh});
        out.CharWidths[static_cast<std::size_t>(i)] = width;
    }
    // Each pixel becomes a grey of its brightness in all three channels. The top byte stays 0.
    auto picture = std::make_shared<TPicture>();
    picture->Width = sheet.Width();
    picture->Height = sheet.Height();
    picture->Pixels.reserve(static_cast<std::size_t>(picture->Width) * picture->Height);
    for (std::int32_t y = 0; y < sheet.Height(); ++y)
        for (std::int32_t x = 0; x < sheet.Width(); ++x) {
            const std::uint32_t p = sheet.Pixel(x, y);
            const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // The weights add up to 256, so the shift by 8 divides by their sum and the added 128
            // rounds. For example, white gives (256 * 255 + 128) >> 8 = 255.
            const std::uint32_t grey = (77 * r + 150 * g + 29 * b + 128) >> 8;
            picture->Pixels.push_back(grey << 16 | grey << 8 | grey);
        }
    out.Glyphs = std::move(picture);
    return out;
}

// A picture in the HUD at its own size, centred on CentreX with its top at Top, pure black
// see-through; the sprite is made under Parent at its first picture. None (or an empty
// picture) hides it.
void ShowHudPicture(THudSprite*& sprite, TSceneNode& parent, const char* name, std::shared_ptr<const TPicture> picture,
                    float centreX, float top) {
    // A missing or empty picture only hides an existing sprite; the sprite is kept for a later
    // picture.
    if (!picture || picture->Width <= 0 || picture->Height <= 0) {
        if (sprite) sprite->Visible = false;
        return;
    }
    // The sprite is made once, and its material is set up only then. Because Sprite is passed by
    // reference, the caller's member keeps the new sprite.
    if (!sprite) {
        sprite = &parent.Add<THudSprite>();
        sprite->Name = name;
        TSceneMaterial& m = sprite->Material.Own;
        m.Blending = TBlendingMode::Transparency;
        m.SetImageAlpha(TImageAlpha::SuperBlackTransparent);
        m.TextureMode = TTextureMode::Replace;
        m.Wrap = false;
        m.NoLighting = true;
    }
    sprite->X = centreX;
    // The sprite's Y is its centre, so half the height is added. For example, Top 100 and a height
    // of 40 give Y 120.
    sprite->Y = top + static_cast<float>(picture->Height) / 2;
    sprite->Width = static_cast<float>(picture->Width);
    sprite->Height = static_cast<float>(picture->Height);
    // Each call replaces the picture and the size, so the sprite always takes the size of the
    // latest picture.
    sprite->Material.Own.SetPicture(std::move(picture));
    sprite->Visible = true;
}

}  // namespace

// ---- TCarFrame -----------------------------------------------------------------------------

std::array<std::uint8_t, TCarFrame::kSize> TCarFrame::Pack() const {
    // The bytes the frame has no field for stay zero. Unused is copied as it stands, so
    // Unpack(Pack()) gives an equal frame.
    std::array<std::uint8_t, kSize> out{};
    std::copy(Keys.begin(), Keys.end(), out.begin());
    out[7] = Full;
    out[8] = Respawning;
    std::copy(Unused.begin(), Unused.end(), out.begin() + 9);
    const auto state = PackState();
    std::copy(state.begin(), state.end(), out.begin() + kStateOffset);
    return out;
}

// This reverses Pack, byte for byte. The state is decoded even when Full is 0; the caller decides
// whether to use it.
TCarFrame TCarFrame::Unpack(std::span<const std::uint8_t, kSize> bytes) {
    TCarFrame f;
    std::copy(bytes.begin(), bytes.begin() + kKeyCount, f.Keys.begin());
    f.Full = bytes[7];
    f.Respawning = bytes[8];
    std::copy(bytes.begin() + 9, bytes.begin() + kStateOffset, f.Unused.begin());
    f.UnpackState(bytes.subspan<kStateOffset, kStateSize>());
    return f;
}

std::array<std::uint8_t, TCarFrame::kStateSize> TCarFrame::PackState() const {
    std::array<std::uint8_t, kStateSize> out{};
    // The order here fixes the wire layout: eight floats at 4-byte steps from the start of the
    // state.
    const float values[8] = {Position.X, Position.Y, Position.Z, Direction.X, Direction.Y, Direction.Z, Speed, Steer};
    for (int i = 0; i < 8; ++i) PutFloat(out.data() + 4 * i, values[i]);
    return out;
}

void TCarFrame::UnpackState(std::span<const std::uint8_t, kStateSize> bytes) {
    const std::uint8_t* b = bytes.data();
    Position = {GetFloat(b), GetFloat(b + 4), GetFloat(b + 8), 0};
    Direction = {GetFloat(b + 12), GetFloat(b + 16), GetFloat(b + 20), 0};
    Speed = GetFloat(b + 24);
    Steer = GetFloat(b + 28);
}

// Length3 reads only x, y and z, and a direction shorter than kMinUnitLength is refused.
bool TCarFrame::StateUsable() const {
    return Finite3(Position) && Finite3(Direction) && std::isfinite(Speed) && std::isfinite(Steer) &&
           Length3(Direction) >= kMinUnitLength;
}

// ---- TRaceRandom ---------------------------------------------------------------------------

double TRaceRandom::Next() {
    // splitmix64: every client steps the same 64-bit state the same way.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    // The shifts and multipliers depend only on the state, so equal seeds give equal sequences on
    // every client.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits times 2^-53 fill a double's mantissa exactly, which gives a value in [0, 1)
    // that never reaches 1.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// For example, n = 6 gives Next() * 6 in [0, 6), truncated to 0..5. The min keeps the result at n
// - 1 at most even if rounding ever reached n.
std::int32_t TRaceRandom::Below(std::int32_t n) {
    if (n < 1) return 0;
    return std::min(static_cast<std::int32_t>(Next() * n), n - 1);
}

// ---- Conversions ---------------------------------------------------------------------------

float RaceFloat(std::string_view text) {
    // The text is converted as a double first, so a value beyond a float's range can be caught
    // before the narrowing cast.
    const double v = StrToFloat(text);
    // An infinite result is refused here too, because its magnitude exceeds the float maximum.
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return static_cast<float>(v);
}

std::int32_t RaceInt(std::string_view text) {
    // Blanks around the number are allowed; blanks inside it are not.
    const std::string t = Trimmed(text);
    const bool negative = !t.empty() && t[0] == '-';
    std::size_t i = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    const std::size_t first = i;
    // The negative side allows one more value, because -2147483648 fits in int32 and +2147483648
    // does not.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t value = 0;
    // Parsing stops once the value passes the limit, so the value stays far inside int64. Because
    // i then stops short of the end, the text is refused below.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9' && value <= limit; ++i) value = value * 10 + (t[i] - '0');
    // The text is refused if it has no digits ("-", ""), if something follows the digits ("12a"),
    // or if it is out of range. For example, "2147483648" gives a value above 2147483647.
    if (i == first || i != t.size() || value > limit)
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    // Negating after the check keeps -2147483648 exact.
    return static_cast<std::int32_t>(negative ? -value : value);
}

// For example, "a\r\nb" gives {"a", "b"}, "a\n" gives {"a"}, "a\n\n" gives {"a", ""}, and no bytes
// give no lines.
std::vector<std::string> TextLines(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            open = false;
            // A CR directly followed by an LF ends one line, not two.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line.push_back(c);
            open = true;
        }
    }
    // The last line is added only when text follows the last line end.
    if (open) lines.push_back(std::move(line));
    return lines;
}

bool IsGameFileName(std::string_view name) {
    // An empty name is refused along with any name that holds ':' or '/'.
    return !name.empty() && name.find(':') == std::string_view::npos && name.find('/') == std::string_view::npos;
}

// The rows are copied top to bottom. Each row is Width pixels long, so the picture is row-major
// with no padding.
std::shared_ptr<TPicture> PictureOf(const TPBitmap& bitmap) {
    auto picture = std::make_shared<TPicture>();
    picture->Width = bitmap.Width();
    picture->Height = bitmap.Height();
    picture->Pixels.reserve(static_cast<std::size_t>(picture->Width) * picture->Height);
    for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
        const std::uint32_t* row = bitmap.ScanLine(y);
        picture->Pixels.insert(picture->Pixels.end(), row, row + bitmap.Width());
    }
    return picture;
}

// ---- TEngine -------------------------------------------------------------------------------

// What the effects take from the engine.
struct TEngine::FXHost final : TFXHost {
    // The effects reach game files, pictures and random numbers only through this host.
    explicit FXHost(TEngine& engine) : engine(engine) {}
    std::vector<std::uint8_t> LoadGameFile(const std::string& name) override {
        // The bytes are copied out of the shared stream, because the next LoadStream refills it.
        const auto bytes = engine.LoadStream(name).Bytes();
        return {bytes.begin(), bytes.end()};
    }
    std::shared_ptr<TPicture> LoadGamePicture(const std::string& name) override { return engine.LoadPicture(name); }
    // Effects draw from EffectsRandom, never from Random, so graphics options cannot change the
    // race's shared sequence.
    double Random() override { return engine.EffectsRandom.Next(); }
    TEngine& engine;
};

// What the form's key handlers reach; it stays with the form when the engine goes, so the
// handlers set before it are still called.
struct TEngine::KeyHook {
    // The engine's destructor clears Owner. The lambdas then skip the engine but still call the
    // earlier handlers.
    TEngine* owner = nullptr;
    // These are the form's handlers from before FollowForm. Every event is passed on to them after
    // the engine has seen it.
    std::function<void(TForm*, std::uint16_t&, std::uint32_t)> previousDown, previousUp;
    TFormNotifyEvent previousDeactivate;
};

// LoadCarConfigs runs first. If a table is missing or wrong, the constructor throws before any
// hook is put on the form.
TEngine::TEngine(TMygfxControl& host, bool soundAllowed, TBaseGame& game)
    : Game(game), SoundAllowed(soundAllowed), host_(&host) {
    // Every racing number is read and written with the decimal comma (RaceFloat, StrToFloat).
    LoadCarConfigs();
    // These are the virtual-key codes for keys 0..6, in the order of the header's key list.
    KeyCodes = {38, 40, 37, 39, 16, 17, 72};
    // The scene's files come from the game's pack, never from the disk, and nothing is written.
    FileIO.Exists = [this](const std::string& name) { return IsGameFileName(name) && Game.GameFileExists(name); };
    // Opening reads into a stream of its own rather than SharedStream, so a scene load never
    // overwrites a stream a caller is still reading.
    FileIO.Open = [this](const std::string& name) {
        if (!IsGameFileName(name)) throw Exception("Refused to open " + name + ": not a game file");
        TMymem file;
        Game.LoadGameFile(name, file);
        const auto bytes = file.Bytes();
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    // The painter's form is taken when the host's painter has one; otherwise the game's form is
    // followed.
    auto* painter = dynamic_cast<TPaint*>(host.Painter());
    FollowForm(painter && painter->Form() ? painter->Form() : Game.Form);
}

TEngine::~TEngine() {
    // The hook is cut off first, so no key event that comes during the teardown reaches a
    // half-destroyed engine.
    if (keyHook_) keyHook_->owner = nullptr;
    ErrorLines.clear();
    // The cadencer is stopped and unhooked from the viewer before any node is freed, so no further
    // progress step reaches a freed node.
    if (Cadencer) Cadencer->SetEnabled(false);
    if (Viewer) Viewer->Cadencer = nullptr;
    // The scene's parts in this order, then the scene with what is left in it.
    const auto free = [](auto*& node) {
        if (node) node->Free();
        node = nullptr;
    };
    free(CameraPoint);
    free(Track);
    free(World);
    free(CameraSeat);
    free(CameraTarget);
    free(Sun);
    free(Camera);
    free(Overlay);
    Cadencer.reset();
    // The host stops showing the viewer's view before the viewer is destroyed, so it never holds a
    // dangling view.
    if (TMygfxControl* host = Host(); host && Viewer) host->SetView(nullptr);
    Viewer.reset();
    Scene.reset();
    FXManager.reset();  // after the scene: the particles name its materials
    Sound.reset();
    NameFont.reset();
}

void TEngine::SetQuality(bool high) {
    // For example, SetQuality(false) turns every detail option off, asks for 16-bit colour and
    // sets ViewDepth to 256. InitScene then fogs from 0.75 * 256 = 192 to 256.
    HighDetail = Shadows = WaterRipples = AnimatedObjects = Effects = SkyBox = Reflections = high;
    ColourDepth = high ? 0 : 16;
    ViewDepth = high ? 0 : 256;
}

void TEngine::LoadCarConfigs() {
    // The lines are copied out before cars.ini is loaded, because both go through the one shared
    // stream.
    const std::vector<std::string> carList = TextLines(LoadStream("CarList.txt").Bytes());
    if (carList.empty()) throw Exception("CarList.txt lists no car");
    {
        // Each line of CarList.txt is taken as a section, in file order, so a duplicate line gives
        // a duplicate entry. An empty line gives a car named "" with every value empty or 0.
        const std::unique_ptr<TInifile> ini = TInifile::CreateFromStream(LoadStream("cars.ini").Bytes());
        for (const std::string& section : carList) {
            TCarConfig c;
            c.Name = section;
            const auto text = [&](const char* key) { return ini->ReadString(section, key, ""); };
            // A missing key reads as "0" and gives 0. A bad value is raised again with its file,
            // section and key, so the message points at the line to correct.
            const auto number = [&](const char* key) {
                const std::string value = ini->ReadString(section, key, "0");
                try {
                    return RaceFloat(value);
                } catch (const EConvertError& e) {
                    throw EConvertError("cars.ini [" + section + "] " + key + ": " + e.what());
                }
            };
            c.Description = text("DESCRIPTION");
            c.BodyModel = text("BODY_MODEL");
            c.BodyTexture = text("BODY_TEXTURE");
            c.BodyLength = number("BODY_LENGTH");
            c.BodyWidth = number("BODY_WIDTH");
            c.BodyHeight = number("BODY_HEIGHT");
            c.HoodModel = text("HOOD_MODEL");
            c.HasDriverSeat = ini->ReadBool(section, "HAS_DRIVER_SEAT", false);
            c.WheelFront = {number("WHEEL_FRONT_POS_X"), 0, number("WHEEL_FRONT_POS_Z"), 0};
            c.WheelRear = {number("WHEEL_REAR_POS_X"), 0, number("WHEEL_REAR_POS_Z"), 0};
            const float seatX = number("SEAT_POS_X"), seatY = number("SEAT_POS_Y");
            c.SeatPos = {seatX, seatY, number("SEAT_POS_Z"), 0};
            c.WheelModel = text("WHEEL_MODEL");
            c.WheelTexture = text("WHEEL_TEXTURE");
            c.WheelRadius = number("WHEEL_RADIUS");
            c.WheelWidth = number("WHEEL_WIDTH");
            c.SlideFactor = number("SLIDE_FACTOR");
            c.Accel = number("ACCEL");
            c.TopSpeed = number("TOP_SPEED");
            c.TopReverseSpeed = number("TOP_REVERSE_SPEED");
            c.SteerSpeed = number("STEER_SPEED");
            c.Suspension = number("SUSPENSION");
            c.BodyShaking = number("BODY_SHAKING");
            c.MaxBank = number("MAX_BANK");
            c.Weight = number("WEIGHT");
            c.SoundStart = text("SOUND_START");
            c.SoundEngine = text("SOUND_ENGINE");
            c.NitroFX = text("NITRO_FX");
            c.FlagModel = text("FLAG_MODEL");
            c.SoundHorn = text("SOUND_HORN");
            Cars.push_back(std::move(c));
        }
    }
    // Without drivers the cars drive without one.
    const std::vector<std::string> driverList = TextLines(LoadStream("DriverList.txt").Bytes());
    // Without any driver lines, Drivers stays empty and DriverIndex gives -1.
    if (driverList.empty()) return;
    const std::unique_ptr<TInifile> ini = TInifile::CreateFromStream(LoadStream("Drivers.ini").Bytes());
    for (const std::string& section : driverList) {
        TDriverConfig d;
        d.Name = section;
        d.Description = ini->ReadString(section, "DESCRIPTION", "");
        d.ModelHigh = ini->ReadString(section, "MODEL_HIGH", "");
        d.ModelLow = ini->ReadString(section, "MODEL_LOW", "");
        d.Texture = ini->ReadString(section, "TEXTURE", "");
        d.AnimName = ini->ReadString(section, "ANIM_NAME", "");
        // A missing ANIM_FRAMES gives 1.
        d.AnimFrames = ini->ReadInteger(section, "ANIM_FRAMES", 1);
        Drivers.push_back(std::move(d));
    }
}

void TEngine::FollowForm(TForm* form) {
    form_ = form;
    if (!form) return;
    // The hook is shared by the three lambdas and the engine, so it lives as long as any of them
    // does.
    keyHook_ = std::make_shared<KeyHook>();
    keyHook_->owner = this;
    keyHook_->previousDown = std::move(form->OnKeyDown);
    keyHook_->previousUp = std::move(form->OnKeyUp);
    keyHook_->previousDeactivate = std::move(form->OnDeactivate);
    // The engine sees the key before the earlier handler. Because the key is passed by reference,
    // a change the earlier handler makes does not reach the engine.
    form->OnKeyDown = [hook = keyHook_](TForm* sender, std::uint16_t& key, std::uint32_t shift) {
        if (hook->owner) hook->owner->KeyEvent(key, true);
        if (hook->previousDown) hook->previousDown(sender, key, shift);
    };
    form->OnKeyUp = [hook = keyHook_](TForm* sender, std::uint16_t& key, std::uint32_t shift) {
        if (hook->owner) hook->owner->KeyEvent(key, false);
        if (hook->previousUp) hook->previousUp(sender, key, shift);
    };
    // Key-ups go to another window once this one loses the focus.
    form->OnDeactivate = [hook = keyHook_](TForm* sender) {
        if (hook->owner) hook->owner->ClearKeys();
        if (hook->previousDeactivate) hook->previousDeactivate(sender);
    };
}

void TEngine::KeyEvent(std::uint16_t virtualKey, bool down) {
    // Codes of 256 and above fall outside the table and are ignored.
    if (virtualKey < held_.size()) held_[virtualKey] = down;
}

void TEngine::ClearKeys() { held_.fill(false); }

TMygfxControl* TEngine::Host() const { return host_.Get(); }

std::int64_t TEngine::NowMs() const {
    const platform::Clock& clock = MainTimer().Clock();
    // Milliseconds come from the main timer's monotonic counter, not from the wall clock.
    return platform::CounterToMilliseconds(clock.Counter(), clock.Frequency());
}

void TEngine::InitScene(const platform::GlViewMaker& maker) {
    TMygfxControl* host = Host();
    TForm* form = form_.Get();
    // Nothing is created unless both the host and the form are still there.
    if (!host || !form) throw Exception("The race has no game area to draw in");
    // 1. The scene and its viewer.
    Scene = std::make_unique<TSceneNode>();
    Scene->Name = "Scene";
    Viewer = std::make_unique<TSceneViewer>(form->Window(), MainTimer().Clock(), platform::GlViewOptions{Shadows},
                                            maker);
    // When the viewer cannot draw, the scene and viewer are dropped again, so a failed InitScene
    // leaves neither behind.
    if (!Viewer->Available()) {
        Viewer.reset();
        Scene.reset();
        throw Exception(platform::kGlNotAvailable);
    }
    // 2. The colour depth is kept as asked; the driver picks the format.
    Viewer->Buffer.ColourDepth = ColourDepth;
    // 3. The viewer fills the host.
    host->SetView(&Viewer->View().view());
    // 4. The cadencer, off until a track has loaded.
    Cadencer = std::make_unique<TCadencer>(MainTimer().Clock(), *Scene);
    Viewer->Cadencer = Cadencer.get();
    // 5. The camera and the fog.
    Camera = &Scene->Add<TSceneCamera>();
    Camera->Name = "Camera";
    // The focal length scales with the host's width: 800 pixels give 50 and 1600 give 100. The
    // width is kept at least 1.
    Camera->FocalLength = static_cast<float>(std::max(host->Width(), 1)) / 800.0f * 50.0f;
    // With a view depth, the camera sees exactly as far as the fog ends, so nothing appears beyond
    // it. Without one, the camera sees 2000 units with no fog.
    if (ViewDepth != 0) {
        Camera->DepthOfView = ViewDepth;
        Viewer->Buffer.Fog = {true, 0.75f * ViewDepth, ViewDepth, {0.5f, 0.5f, 0.5f, 1}};
    } else {
        Camera->DepthOfView = 2000;
        Viewer->Buffer.Fog.Enabled = false;
    }
    Viewer->Buffer.BackgroundColour = {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};
    Viewer->Root = Scene.get();
    Viewer->Camera = Camera;
    // 6. The sun; the track puts it in its place.
    Sun = &Scene->Add<TSceneLight>();
    Sun->Name = "Sun";
    Sun->SetSpotDirection({2, 10, 2});
    // 7. What the track builds goes under World; the camera follows CameraTarget.
    World = &Scene->Add<TSceneNode>();
    World->Name = "World";
    CameraTarget = &Scene->Add<TSceneNode>();
    CameraTarget->Name = "CameraTarget";
    CameraSeat = &CameraTarget->Add<TSceneNode>();
    CameraSeat->Name = "CameraSeat";
    // The seat is a child of CameraTarget, so it sits 4 up and 6 back relative to the target and
    // moves with it.
    CameraSeat->SetPosition(0, 4, 6);
    Camera->Target = CameraTarget;
    // 8. The sound, while it is on.
    if (SoundOn()) Sound = std::make_unique<TSound>(*this, SoundVolume);
    // The effects, from the game's files and a random source of their own.
    if (Effects) {
        // The host is made before the manager and is owned by the engine, because the manager is
        // given a reference to it.
        fxHost_ = std::make_unique<FXHost>(*this);
        FXManager = std::make_unique<TFXManager>(*fxHost_);
    }
    // 9. The font of the names above the cars.
    MakeNameFont();
    // 10.
    CameraPoint = &World->Add<TSceneNode>();
    CameraPoint->Name = "CameraPoint";
}

void TEngine::MakeNameFont() {
    // The font file is tried first. If it does not load and "font2" exists, a sheet drawn from
    // that bitmap font is used. If neither is there, the font stays without glyphs.
    NameFont = std::make_unique<TGLStoredBitmapFont>();
    NameFont->LoadFromFile("PlayerFont.glf", FileIO);
    if (NameFont->Loaded()) return;
    if (TMyfont* font = EnsureFonts().FindFont("font2")) NameFont->SetGlyphSheet(SheetFromFont(*font));
}

void TEngine::SetViewSize(std::int32_t width, std::int32_t height) {
    // Sizes are kept at least 1, so the focal-length division and the host never see a zero width.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (TMygfxControl* host = Host()) host->SetSize(width, height);
    if (Camera) Camera->FocalLength = static_cast<float>(width) / 800.0f * 50.0f;
}

void TEngine::LoadTrack(const std::string& name) {
    if (!World) throw Exception("The race's scene is not set up");
    if (Track) Track->Free();
    // Track is cleared before the new level is added, so it never points at the freed one.
    Track = nullptr;
    Track = &World->Add<TLevel>(*this);
    Track->Init();
    Track->Load(name);
}

// ---- The race ----

bool TEngine::AddCar(const TCarSetup& setup, std::int32_t slot) {
    // The start slot comes from Track->StartPoints, so AddCar refuses until a track with start
    // points is loaded.
    if (!Track || !Track->Loaded || !Track->StartPoints) return false;
    const std::int32_t count = RacerCount();
    // At most one local car is allowed; a second one is refused.
    if (setup.Kind == TCarKind::Local)
        for (std::int32_t i = 0; i < count; ++i)
            if (Racer(i)->CarKind() == TCarKind::Local) return false;
    if (slot < 0 || slot >= static_cast<std::int32_t>(Track->StartPoints->Count())) return false;
    TSceneNode& start = Track->StartPoints->Child(static_cast<std::size_t>(slot));
    // A nonzero Tag marks a start point that already holds a car.
    if (start.Tag != 0) return false;
    // One car frame a slot.
    if (count >= kSlots) return false;
    // The new car's Index is the number of cars so far, which is also the index into Frames. Its
    // frame is cleared so nothing from an earlier car is left in it.
    TRacer& car = Track->Cars->Add<TRacer>();
    car.Index = static_cast<std::uint8_t>(count);
    Frames[static_cast<std::size_t>(count)] = {};
    car.Setup(setup, *this);
    car.StartSlot = static_cast<std::uint8_t>(slot);
    // Setup runs first because the start height uses Config.WheelRadius: the car is placed one
    // wheel radius above the start point.
    car.SetPosition(start.Position() + TVector(0, car.Config.WheelRadius, 0));
    // Reset runs before the turn angle is set, so the start heading is not undone.
    car.Reset();
    car.SetTurnAngle(start.TurnAngle());
    // The slot is marked taken only after every step has passed.
    start.Tag = 1;
    return true;
}

TRacer* TEngine::Racer(std::int32_t i) const { return Track ? Track->Racer(i) : nullptr; }

std::int32_t TEngine::RacerCount() const { return Track ? Track->RacerCount() : 0; }

std::int32_t TEngine::StartRace(std::int32_t laps) {
    // A second start while running is refused, but a race that is over can be started again.
    if (!Track || !Track->Loaded || Track->State == TLevel::kRunning || RacerCount() == 0) return 0;
    Track->State = TLevel::kRunning;
    Track->RaceStartMs = NowMs();
    Track->Laps = laps;
    bool local = false;
    for (std::int32_t i = 0; i < RacerCount(); ++i) local = local || Racer(i)->CarKind() == TCarKind::Local;
    // Without a local car, the race is watched as a spectator.
    Track->Spectator = !local;
    // In a preview, the HUD stays hidden.
    if (!Game.IsPreview())
        for (THudSprite* s : {Track->HudPanel, Track->HudArrow, Track->HudNitroBar, Track->HudNitroCount})
            if (s) s->Visible = true;
    return RacerCount();
}

void TEngine::EndRace() {
    if (!Track || Track->State != TLevel::kRunning) return;
    // The state changes before OnRaceOver is called, so a handler sees the race as over and a
    // second EndRace does nothing.
    Track->State = TLevel::kOver;
    Track->RaceEndMs = NowMs();
    if (OnRaceOver) OnRaceOver(*this);
}

std::int32_t TEngine::CarPosition(std::int32_t n) const {
    if (!Track || n < 1 || n > RacerCount()) return 0;
    // A finished car goes on round the track, but its place is the one it finished in.
    const TRacer& car = *Racer(n - 1);
    // Example: A finished at 100, B at 90, C has progress 5 and D has progress 7. Then A is 2nd, B
    // is 1st, C is 4th and D is 3rd. A car is never ahead of itself, so equal progress shares a
    // place.
    const auto ahead = [&car](const TRacer& other) {
        if (car.FinishTime != 0) return other.FinishTime != 0 && other.FinishTime < car.FinishTime;
        return other.FinishTime != 0 || other.Progress > car.Progress;
    };
    std::int32_t before = 0;
    for (std::int32_t i = 0; i < RacerCount(); ++i)
        if (ahead(*Racer(i))) ++before;
    return before + 1;
}

double TEngine::RaceTime() const {
    if (!Track) return 0;
    // There are 86,400,000 ms in a day, so 90 s gives about 0.00104 days.
    if (Track->State == TLevel::kRunning) return static_cast<double>(NowMs() - Track->RaceStartMs) / 86400000.0;
    if (Track->State == TLevel::kOver) return static_cast<double>(Track->RaceEndMs - Track->RaceStartMs) / 86400000.0;
    return 0;
}

std::int32_t TEngine::CurrentLap() const {
    // This is the lap of the viewed car, which is not always a local one.
    const TRacer* car = Track ? Racer(Track->ViewedCar) : nullptr;
    return car ? car->Lap : 0;
}

std::string TEngine::FramesPerSecondText() {
    if (!Track || !Viewer) return {};
    return Viewer->FramesPerSecondText();
}

void TEngine::ShowCountdown(std::int32_t n) {
    if (!Track || !Track->HudLights) return;
    if (n == -1) {
        Track->HudLights->Visible = false;
        return;
    }
    if (n < 0 || n > 3) return;
    // For n = 0..3, the library material "CountDown" plus the number is shown.
    Track->HudLights->Material.LibMaterialName = "CountDown" + std::to_string(n);
    Track->HudLights->Visible = true;
    // Numbers 1 to 3 play sound group 5 at CameraTarget; 0 plays group 9 at CameraPoint.
    if (n > 0) {
        if (CameraTarget) PlaySound(5, *CameraTarget, 1, 1);
    } else if (CameraPoint) {
        PlaySound(9, *CameraPoint, 1, 1);
    }
    if (Viewer) Viewer->Invalidate();
}

void TEngine::ShowResult(std::shared_ptr<const TPicture> picture, std::int32_t top) {
    if (!Track) return;
    const TMygfxControl* host = Host();
    // The sprite lives under the track, so it goes when the track is freed. It is centred at half
    // the host's width.
    ShowHudPicture(Track->HudResult, *Track, "HudResult", std::move(picture),
                   host ? static_cast<float>(host->Width()) / 2 : 0, static_cast<float>(top));
    if (Viewer) Viewer->Invalidate();
}

void TEngine::ShowOverlay(std::shared_ptr<const TPicture> picture, std::int32_t x, std::int32_t y) {
    if (!Scene) return;
    // ShowHudPicture takes the centre, so half the width is added to X: x = 10 and a width of 100
    // give a centre of 60.
    const float width = picture ? static_cast<float>(picture->Width) : 0;
    // The last of the top nodes: the HUD draws in tree order, so it lies over the track's.
    ShowHudPicture(Overlay, *Scene, "Overlay", std::move(picture), static_cast<float>(x) + width / 2,
                   static_cast<float>(y));
    if (Viewer) Viewer->Invalidate();
}

// ---- Network state ----

void TEngine::GetCarFrame(std::int32_t n, bool full, TCarFrame& frame) const {
    const TRacer* car = Racer(n);
    if (!car) return;
    // Keys are stored as 0 or 1 whatever value the car holds.
    for (std::size_t k = 0; k < TCarFrame::kKeyCount; ++k) frame.Keys[k] = car->Keys[k] ? 1 : 0;
    frame.Respawning = car->Respawning() ? 1 : 0;
    frame.Full = full ? 1 : 0;
    // Without Full, the state fields keep whatever the frame held before.
    if (!full) return;
    frame.Position = Xyz(car->Position());
    frame.Direction = Xyz(car->Direction());
    frame.Speed = car->Speed;
    frame.Steer = car->Steer;
}

void TEngine::GetLocalCarFrame(bool full, TCarFrame& frame) const {
    if (Track && Racer(Track->ViewedCar)) GetCarFrame(Track->ViewedCar, full, frame);
}

bool TEngine::ApplyCarState(std::int32_t n, const TCarFrame& frame) {
    TRacer* car = Racer(n);
    // Only remote cars in a frame slot take a state; local and computer cars are never moved from
    // the network.
    if (!car || car->CarKind() != TCarKind::Remote || n >= kSlots) return false;
    // A NaN or endless value, or a direction of no length, would put the car nowhere.
    if (!frame.StateUsable()) return false;
    // Only the state is used; the frame's keys are ignored here.
    car->TargetPos = Xyz(frame.Position);
    car->TargetDir = Xyz(frame.Direction);
    car->TargetSpeed = frame.Speed;
    car->TargetSteer = frame.Steer;
    // The engine's own copy of the slot is updated, so Frames[n] holds the last state applied.
    TCarFrame& mine = Frames[static_cast<std::size_t>(n)];
    mine.Position = car->TargetPos;
    mine.Direction = car->TargetDir;
    mine.Speed = frame.Speed;
    mine.Steer = frame.Steer;
    mine.Full = 1;
    const TVector off = car->Position() - car->TargetPos;
    // Any single axis more than 15 off makes the car snap. For example, an offset of (16, 0, 0)
    // snaps, while (10, 10, 10) does not.
    if (std::fabs(off.X) > 15 || std::fabs(off.Y) > 15 || std::fabs(off.Z) > 15) car->Snap();
    return true;
}

bool TEngine::SetRemoteKey(std::int32_t n, std::int32_t key, bool down) {
    TRacer* car = Racer(n);
    if (!car || car->CarKind() != TCarKind::Remote || n >= kSlots || key < 0 || key >= kKeyCount) return false;
    // The key goes into the slot's frame, not onto the car.
    Frames[static_cast<std::size_t>(n)].Keys[static_cast<std::size_t>(key)] = down ? 1 : 0;
    return true;
}

// ---- Services ----

bool TEngine::KeyDown(std::int32_t key) const {
    if (key < 0 || key >= kKeyCount) return false;
    // The logical key is mapped to its virtual-key code, and the table of held keys is read at
    // that code.
    return held_[KeyCodes[static_cast<std::size_t>(key)]];
}

bool TEngine::HasFocus() const {
    const TForm* form = form_.Get();
    return form && form->Active();
}

// All three conditions must hold: a nonzero volume, no preview and sound allowed by the user.
bool TEngine::SoundOn() const { return SoundVolume != 0 && !Game.IsPreview() && SoundAllowed; }

void TEngine::PlaySample(std::int32_t group, const std::string& name, std::int64_t loops, float volume,
                         TSceneNode& object) {
    if (SoundOn() && Sound) Sound->PlayNamed(group, name, loops, volume, object);
}

void TEngine::PlaySound(std::int32_t group, TSceneNode& object, std::int64_t loops, float volume) {
    if (SoundOn() && Sound) Sound->PlayGroup(group, object, loops, volume);
}

std::int32_t TEngine::CarIndex(std::string_view name) const {
    std::int32_t found = 0;
    // Later matches overwrite earlier ones, so the last entry of a name wins. An unknown name
    // falls back to entry 0.
    for (std::size_t i = 0; i < Cars.size(); ++i)
        if (Cars[i].Name == name) found = static_cast<std::int32_t>(i);
    return found;
}

std::int32_t TEngine::DriverIndex(std::string_view name) const {
    // An empty table gives -1; otherwise the lookup works like CarIndex.
    if (Drivers.empty()) return -1;
    std::int32_t found = 0;
    for (std::size_t i = 0; i < Drivers.size(); ++i)
        if (Drivers[i].Name == name) found = static_cast<std::int32_t>(i);
    return found;
}

TVector TEngine::Approach(const TVector& current, const TVector& target, float rate, float dt) {
    // The step is dt(1 - dt)·rate. For example, dt = 0.1 and rate = 5 give 0.45, which closes 45%
    // of the gap; dt = 1 gives 0, which does not move at all. W is kept from current.
    const float t = dt * (1 - dt) * rate;
    return {current.X + (target.X - current.X) * t, current.Y + (target.Y - current.Y) * t,
            current.Z + (target.Z - current.Z) * t, current.W};
}

TMymem& TEngine::LoadStream(const std::string& name) {
    if (!IsGameFileName(name)) throw Exception("Refused to open " + name + ": not a game file");
    // The stream is cleared and then rewound after loading, so the caller reads from the start.
    // Every earlier reference to it now sees the new file.
    SharedStream.Clear();
    Game.LoadGameFile(name, SharedStream);
    SharedStream.SetPosition(0);
    return SharedStream;
}

TPBitmap& TEngine::LoadBitmap(const std::string& name) {
    if (!IsGameFileName(name)) throw Exception("Refused to open " + name + ": not a game picture");
    // The name is logged before the load, so a load that throws leaves the name as the last line
    // of ErrorLines.
    ErrorLines.push_back(name);
    {
        // A race is nothing without its pictures (a road map standing in as a transparent
        // square would leave no cell on the road): a missing one fails the race's set-up.
        const TMissingPictureRefusal refusal;
        // Once the refusal ends with this block, later loads go back to the usual handling.
        Game.LoadGraphic(name, SharedBitmap);
    }
    // 15-bit colour: five bits a channel, widened again so white stays white.
    for (std::int32_t y = 0; y < SharedBitmap.Height(); ++y) {
        std::uint32_t* row = SharedBitmap.ScanLine(y);
        for (std::int32_t x = 0; x < SharedBitmap.Width(); ++x) {
            // Only the three low bytes are converted; the top byte becomes 0.
            std::uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                // The top five bits are kept, and their top two are repeated below them. For
                // example, 255 gives 31, then 248 | 7 = 255; 100 gives 12, then 96 | 3 = 99.
                const std::uint32_t five = ((row[x] >> shift) & 0xFF) >> 3;
                out |= ((five << 3) | (five >> 2)) << shift;
            }
            row[x] = out;
        }
    }
    // Logged after a load that succeeded, as width x height x 4 bytes per pixel.
    ErrorLines.push_back(std::to_string(SharedBitmap.Width()) + "x" + std::to_string(SharedBitmap.Height()) + "x4");
    return SharedBitmap;
}

// The copy stays valid after the next LoadBitmap refills the shared bitmap.
std::shared_ptr<TPicture> TEngine::LoadPicture(const std::string& name) { return PictureOf(LoadBitmap(name)); }

// This applies the same name check as LoadStream, so a path is reported as missing rather than
// opened.
bool TEngine::FileExists(const std::string& name) const { return IsGameFileName(name) && Game.GameFileExists(name); }
