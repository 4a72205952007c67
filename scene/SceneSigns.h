#pragma once
// The car formulas and the scene's axes do not agree on every sign. Each place where a formula's
// value goes into the scene the other way round is written here once, so the car step reads as
// its formulas and the scene stays right-handed throughout.
//
//   quantity                         formula says         scene does
//   nose, right                      -                    nose along -z, right along +x
//   turn angle (absolute)            + turns left         the same: right-handed about up
//   Steer (key 2 raises it)          + steers left        wheels take it as their turn angle
//   Speed                            - drives forward     Move(Speed x Dt) goes forward
//   relative turn of the car step    + turns right        Turn(-value)
//   relative slide of the car step   + goes left          Slide(-value)
//   body and driver pitch            + dips the nose      pitch angle -value
//   body and driver roll             + leans left         roll angle as it is
//   up from the wheel probes         (B - A) x (C - A)    +y on level ground (A front-left,
//                                                         B rear-left, C rear-right)
//   heading atan2(x, z) of a local   ahead +-180,         as atan2 gives it
//   direction                        right +90
//   HUD rotation                     + counter-clockwise  the same on the screen
//
// Wheels spin by the car step's relative turns about their up axis (the axle), so a car driving
// forward rolls its wheels forward on both sides.
#include "scene/SceneNode.h"

#include <cmath>

namespace SceneSigns {

// A relative turn of the car step: positive turns the nose to the right.
inline void TurnBy(TSceneNode& node, float value) { node.Turn(-value); }

// A relative slide of the car step: positive moves to the left, so a hit on the left side
// (a negative slide) moves the car away to the right.
inline void SlideBy(TSceneNode& node, float value) { node.Slide(-value); }

// A pitch of the car step: positive dips the nose, so speeding up (the speed falling, as
// forward is negative) lifts it and a nitro's negative pitch leans the driver back.
inline void SetPitch(TSceneNode& node, float value) { node.SetPitchAngle(-value); }

// A roll of the car step: positive leans the top to the left.
inline void SetRoll(TSceneNode& node, float value) { node.SetRollAngle(value); }

// atan2(x, z) of a direction in a car's own space, in degrees -180..180: a point straight ahead
// gives +-180, one to the right +90, one to the left -90, one behind 0.
inline float HeadingDegrees(const TVector& localDirection) {
    return RadToDeg(std::atan2(localDirection.X, localDirection.Z));
}

// The up of a car standing on its probes A (front-left), B (rear-left) and C (rear-right):
// the unit vector of (B - A) x (C - A); a degenerate triangle keeps the up there was.
inline TVector ProbeUp(const TVector& a, const TVector& b, const TVector& c, const TVector& lastUp) {
    return UnitOr(Cross3(b - a, c - a), lastUp);
}

}  // namespace SceneSigns
