#pragma once
// The 3D shots: a scene drawn offscreen into a game area, as the racing game's view shows it.
#include "tools/gallery/Gallery.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TMeshData;
class TSceneCamera;
class TSceneNode;
class TSceneViewer;

namespace gallery {

// Throws, naming What, where this machine has no offscreen GL for the scene's view.
void RequireOffscreenGl(const std::string& what);

// A unit cube about the origin, faces outwards.
std::shared_ptr<const TMeshData> UnitCube();

// One shot of Root seen from Camera: a scene viewer on the gallery's clock draws offscreen into
// a game area that fills the form; Prepare sets the viewer's frame up (background, fog). The
// viewer goes after the shot.
void SceneShot(Gallery& g, const std::string& name, std::int32_t width, std::int32_t height, TSceneNode& root,
               TSceneCamera& camera, const std::function<void(TSceneViewer&)>& prepare = {});

}  // namespace gallery
