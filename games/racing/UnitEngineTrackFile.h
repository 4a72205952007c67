#pragma once
// The track file (".trk") as records: plain text lines, floats with the decimal comma. A line
// that equals a keyword (exactly, case and all) takes the value lines that follow it; any other
// line is passed over by itself, so the value lines of a block that is passed over are tried as
// keywords one by one. Pure: no scene, no files.
//
//   TRACK_NAME, TRACK_DESCRIPTION, TRACK_MAP, GROUND_FILE, GROUND_TEXTURE, CUBEMAPS   a text
//   SUN_POS_X/_Y/_Z, SUN_DIFFUSE_/SUN_AMBIENT_RED/_GREEN/_BLUE, WATER_LEVEL,
//   WATER_RED/_GREEN/_BLUE, GRAVITY, BOUNCE_FACTOR                                    a float
//   FOG_RED/_GREEN/_BLUE                                         an integer (0..255 meant)
//   START_POINT    name; x; y; z; turn                                                 5 lines
//   CHECKPOINT     name; scale x, y, z; x, y, z; turn; camera x, y, z; "AI_CAN_GO_NITRO"  12
//   OBJECT         name; texture; "IS_MASTER"; "HIGH_DETAIL"; "OPAQUE"; "ANIMATED"/"LOOPED" 6
//   PROXY          name; object; scale x, y, z; x, y, z; turn; "HIGH_DETAIL"              10
//   COLL_BOX       name; scale x, y, z; x, y, z; turn                                      8
//   NITRO          name; scale x, y, z; x, y, z; turn; respawn seconds                     9
//   AIPATH         n (the last point's index); n + 1 points of x, y, z             3n + 4
//   VIEW_POSITION  name; x; y; z (the camera); name; x; y; z (what it looks at)            8
//
// Faults raise: a value that is no number EConvertError, a file that breaks off inside a block,
// a path of a bad length or fewer than two checkpoints ETrackFileError; both name the file and
// the keyword.
#include "core/Exception.h"
#include "scene/SceneMath.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ETrackFileError : public Exception {
public:
    using Exception::Exception;
};

// A block's placement: scale, position and turn angle as the scene object takes them.
struct TTrackPlacement {
    std::string Name;
    TVector Scale{1, 1, 1, 0};
    TVector Position{0, 0, 0, 1};
    float Turn = 0;
};

struct TTrackCheckpoint {
    TTrackPlacement Place;
    TVector Camera{0, 0, 0, 1};  // the spectator's camera, from the checkpoint
    bool AiCanGoNitro = false;
};

enum class TTrackAnimation : std::uint8_t { None, Animated, Looped };

struct TTrackObject {
    std::string Name;  // the mesh is Name + ".3ds"
    std::string Texture;
    bool Master = false, HighDetail = false, Opaque = false;
    TTrackAnimation Animation = TTrackAnimation::None;
};

struct TTrackProxy {
    TTrackPlacement Place;
    std::string ObjectName;
    // The OBJECT of that name read before it (the first one), -1 when none was: not there, or
    // passed over as high detail.
    std::int32_t Object = -1;
    bool HighDetail = false;
};

struct TTrackNitro {
    TTrackPlacement Place;
    float Respawn = 0;  // seconds
};

struct TTrackView {
    std::string PositionName;
    TVector Position{0, 0, 0, 1};
    std::string TargetName;
    TVector Target{0, 0, 0, 1};
};

struct TTrackFile {
    static constexpr std::int32_t kMaxPathIndex = 65534;

    std::string TrackName, Description, MapName, GroundFile, GroundTexture, CubeMaps;
    // The sun's values the file gives; the others stay as the scene has them.
    std::array<bool, 3> SunPositionSet{}, SunDiffuseSet{}, SunAmbientSet{};
    TVector SunPosition, SunDiffuse, SunAmbient;
    std::array<bool, 3> FogSet{};
    std::array<std::int32_t, 3> Fog{};  // 0..255 meant; taken as it stands
    float WaterLevel = 0;               // 0: no water
    TVector WaterColour{0, 0, 0, 0};
    float Gravity = 0, BounceFactor = 0;

    std::vector<TTrackPlacement> StartPoints;  // scale unused
    std::vector<TTrackCheckpoint> Checkpoints;
    std::vector<TTrackObject> Objects;
    std::vector<TTrackProxy> Proxies;
    std::vector<TTrackPlacement> CollisionBoxes;
    std::vector<TTrackNitro> Nitros;
    std::vector<std::vector<TVector>> Paths;  // points (x, y, z, 0)
    std::vector<TTrackView> Views;
};

// Reads the lines of fileName. Without highDetail an OBJECT or PROXY marked "HIGH_DETAIL" is
// passed over (and its value lines tried as keywords).
TTrackFile ReadTrackFile(const std::vector<std::string>& lines, const std::string& fileName, bool highDetail);
