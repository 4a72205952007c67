/*
 * Turns the lines of a track file into a TTrackFile record. ReadTrackFile looks at one line at a
 * time. A line that matches a keyword opens a TBlock cursor on the lines after it, and the cursor
 * reads the block's values in the order the record needs. When a value is missing or is not a
 * number, the cursor raises with the file, the keyword and the line. The outer index jumps past a
 * block only once all its values were read, so a block that is dropped leaves the index just after
 * its keyword. The result must hold at least two checkpoints.
 */
#include "games/racing/UnitEngineTrackFile.h"

#include "games/racing/UnitEngineCore.h"

#include <cstddef>
#include <string_view>

namespace {

// The value lines of one block, from the line after its keyword.
class TBlock {
public:
    // The cursor holds the lines, the keyword and the file name by reference, so it can live only
    // as long as the caller's values do. first is the index of the block's first value line.
    TBlock(const std::vector<std::string>& lines, std::size_t first, const std::string& keyword,
           const std::string& file)
        : lines_(lines), next_(first), keyword_(keyword), file_(file) {}

    std::size_t Next() const { return next_; }
    // Counts the lines not read yet. Text never moves next_ past the end, so this subtraction
    // cannot wrap.
    std::size_t Left() const { return lines_.size() - next_; }

    // Each call hands out the next line and moves on. At the end of the lines it raises instead,
    // naming the file's line count.
    const std::string& Text() {
        if (next_ >= lines_.size())
            throw ETrackFileError(file_ + ": the file ends inside " + keyword_ + " (line " +
                                  std::to_string(lines_.size()) + ")");
        return lines_[next_++];
    }
    // A conversion fault is raised again through Fault, which adds the file, the line and the
    // keyword to the library's message.
    float Float() {
        const std::string& text = Text();
        try {
            return RaceFloat(text);
        } catch (const EConvertError& e) {
            throw Fault(e);
        }
    }
    std::int32_t Int() {
        const std::string& text = Text();
        try {
            return RaceInt(text);
        } catch (const EConvertError& e) {
            throw Fault(e);
        }
    }
    // The three reads are sequenced in declaration order, so x, y and z come from consecutive
    // lines in that order. A w of 1 marks a position, where Size's w of 0 marks a scale.
    TVector Point() {
        const float x = Float(), y = Float(), z = Float();
        return {x, y, z, 1};
    }
    TVector Size() {
        const float x = Float(), y = Float(), z = Float();
        return {x, y, z, 0};
    }
    // Reads the placement lines in file order: name, the three scale lines only when scaled,
    // position, then turn. That is 5 lines unscaled (START_POINT) and 8 scaled (COLL_BOX).
    TTrackPlacement Placement(bool scaled) {
        TTrackPlacement p;
        p.Name = Text();
        if (scaled) p.Scale = Size();
        p.Position = Point();
        p.Turn = Float();
        return p;
    }

private:
    EConvertError Fault(const EConvertError& e) const {
        return EConvertError(file_ + " line " + std::to_string(next_) + " (" + keyword_ + "): " + e.what());
    }

    const std::vector<std::string>& lines_;
    std::size_t next_;
    const std::string& keyword_;
    const std::string& file_;
};

// Which of the three components a keyword's last word names: 0, 1, 2 or -1.
int Component(std::string_view key, std::string_view prefix, bool colour) {
    // For example, key "SUN_DIFFUSE_GREEN" with prefix "SUN_DIFFUSE_" and colour gives 1. "FOG_X"
    // with colour gives -1, so the caller's next branch is tried.
    if (!key.starts_with(prefix)) return -1;
    const std::string_view rest = key.substr(prefix.size());
    if (colour) return rest == "RED" ? 0 : rest == "GREEN" ? 1 : rest == "BLUE" ? 2 : -1;
    return rest == "X" ? 0 : rest == "Y" ? 1 : rest == "Z" ? 2 : -1;
}

// Any i other than 0 or 1 selects Z. The callers pass only the 0, 1 or 2 that Component found.
float& Axis(TVector& v, int i) { return i == 0 ? v.X : i == 1 ? v.Y : v.Z; }

}  // namespace

TTrackFile ReadTrackFile(const std::vector<std::string>& lines, const std::string& fileName, bool highDetail) {
    TTrackFile t;
    std::size_t at = 0;
    while (at < lines.size()) {
        const std::string& key = lines[at++];
        // The cursor starts on the line after the keyword. A line that is no keyword falls through
        // every branch, and reading goes on with the next line.
        TBlock in(lines, at, key, fileName);
        // The block is taken: reading goes on after its last value line.
        const auto taken = [&] { at = in.Next(); };
        const auto text = [&](std::string& into) {
            into = in.Text();
            taken();
        };
        const auto number = [&](float& into) {
            into = in.Float();
            taken();
        };
        // c is assigned inside each condition, so each branch sees the component that its own
        // Component call found.
        int c = -1;
        if (key == "TRACK_NAME") text(t.TrackName);
        else if (key == "TRACK_DESCRIPTION") text(t.Description);
        else if (key == "TRACK_MAP") text(t.MapName);
        else if (key == "GROUND_FILE") text(t.GroundFile);
        else if (key == "GROUND_TEXTURE") text(t.GroundTexture);
        else if (key == "CUBEMAPS") text(t.CubeMaps);
        else if ((c = Component(key, "SUN_POS_", false)) >= 0) {
            Axis(t.SunPosition, c) = in.Float();
            // Only the components named in the file are flagged; the others keep the values the
            // scene already has.
            t.SunPositionSet[static_cast<std::size_t>(c)] = true;
            taken();
        } else if ((c = Component(key, "SUN_DIFFUSE_", true)) >= 0) {
            Axis(t.SunDiffuse, c) = in.Float();
            t.SunDiffuseSet[static_cast<std::size_t>(c)] = true;
            taken();
        } else if ((c = Component(key, "SUN_AMBIENT_", true)) >= 0) {
            Axis(t.SunAmbient, c) = in.Float();
            t.SunAmbientSet[static_cast<std::size_t>(c)] = true;
            taken();
        } else if ((c = Component(key, "FOG_", true)) >= 0) {
            t.Fog[static_cast<std::size_t>(c)] = in.Int();
            t.FogSet[static_cast<std::size_t>(c)] = true;
            taken();
        } else if (key == "WATER_LEVEL") number(t.WaterLevel);
        else if ((c = Component(key, "WATER_", true)) >= 0) number(Axis(t.WaterColour, c));
        else if (key == "GRAVITY") number(t.Gravity);
        else if (key == "BOUNCE_FACTOR") number(t.BounceFactor);
        else if (key == "START_POINT") {
            t.StartPoints.push_back(in.Placement(false));
            taken();
        }
        else if (key == "CHECKPOINT") {
            TTrackCheckpoint cp;
            cp.Place = in.Placement(true);
            cp.Camera = in.Point();
            cp.AiCanGoNitro = in.Text() == "AI_CAN_GO_NITRO";
            t.Checkpoints.push_back(std::move(cp));
            taken();
        } else if (key == "OBJECT") {
            TTrackObject o;
            o.Name = in.Text();
            o.Texture = in.Text();
            // A flag line that is not exactly its word reads as false rather than raising, and it
            // is still consumed.
            o.Master = in.Text() == "IS_MASTER";
            o.HighDetail = in.Text() == "HIGH_DETAIL";
            o.Opaque = in.Text() == "OPAQUE";
            const std::string& animation = in.Text();
            o.Animation = animation == "ANIMATED" ? TTrackAnimation::Animated
                          : animation == "LOOPED" ? TTrackAnimation::Looped
                                                  : TTrackAnimation::None;
            if (o.HighDetail && !highDetail) continue;  // its lines are tried as keywords
            t.Objects.push_back(std::move(o));
            taken();
        } else if (key == "PROXY") {
            TTrackProxy p;
            p.Place.Name = in.Text();
            p.ObjectName = in.Text();
            p.Place.Scale = in.Size();
            p.Place.Position = in.Point();
            p.Place.Turn = in.Float();
            p.HighDetail = in.Text() == "HIGH_DETAIL";
            if (p.HighDetail && !highDetail) continue;
            // The first object of that name read so far wins. An object that comes later in the
            // file is not found, and Object stays -1.
            for (std::size_t i = 0; i < t.Objects.size(); ++i)
                if (t.Objects[i].Name == p.ObjectName) {
                    p.Object = static_cast<std::int32_t>(i);
                    break;
                }
            t.Proxies.push_back(std::move(p));
            taken();
        } else if (key == "COLL_BOX") {
            t.CollisionBoxes.push_back(in.Placement(true));
            taken();
        }
        else if (key == "NITRO") {
            TTrackNitro n;
            n.Place = in.Placement(true);
            n.Respawn = in.Float();
            t.Nitros.push_back(std::move(n));
            taken();
        } else if (key == "AIPATH") {
            const std::int32_t last = in.Int();
            // Checked before anything is made for it: a count from the file never sizes memory
            // the file's own lines cannot fill.
            if (last < 0 || last > TTrackFile::kMaxPathIndex)
                throw ETrackFileError(fileName + ": AIPATH with the last index " + std::to_string(last) +
                                      " (0.." + std::to_string(TTrackFile::kMaxPathIndex) + ")");
            const std::size_t count = static_cast<std::size_t>(last) + 1;
            // The count is compared with the whole points left. For example, last 2 means 3 points
            // in 9 lines; with 8 lines left, 3 > 8 / 3 = 2, so the read raises before anything is
            // reserved.
            if (count > in.Left() / 3)
                throw ETrackFileError(fileName + ": AIPATH of " + std::to_string(count) +
                                      " points runs beyond the end of the file");
            std::vector<TVector>& path = t.Paths.emplace_back();
            path.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                const TVector p = in.Point();
                // Path points keep x, y and z, but the w of 1 that Point gives is replaced by 0.
                path.push_back({p.X, p.Y, p.Z, 0});
            }
            taken();
        } else if (key == "VIEW_POSITION") {
            TTrackView v;
            v.PositionName = in.Text();
            v.Position = in.Point();
            v.TargetName = in.Text();
            v.Target = in.Point();
            t.Views.push_back(std::move(v));
            taken();
        }
    }
    // A lap is a round of every checkpoint, the last one ending it: with one, every step
    // would count a lap; with none, nothing could.
    if (t.Checkpoints.size() < 2)
        throw ETrackFileError(fileName + ": CHECKPOINT given " + std::to_string(t.Checkpoints.size()) +
                              " times, a track needs at least two");
    return t;
}
