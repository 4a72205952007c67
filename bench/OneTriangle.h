#pragma once
// The least a frame draws, for a benchmark to set a scene's frame beside: a camera looking
// down -z and one unlit triangle ten units ahead of it.
#include "scene/MeshData.h"
#include "scene/SceneNode.h"

#include <memory>

// Adds the camera and the triangle to Root; the camera.
inline TSceneCamera& AddOneTriangle(TSceneNode& root) {
    auto& camera = root.Add<TSceneCamera>();
    camera.SetDirection({0, 0, -1});
    auto& triangle = root.Add<TMeshNode>();
    auto mesh = std::make_shared<TMeshData>();
    mesh->Positions = {{-1, -1, 0, 1}, {1, -1, 0, 1}, {0, 1, 0, 1}};
    mesh->Triangles = {{0, 1, 2}};
    mesh->Finish();
    triangle.Mesh = mesh;
    triangle.Material.Own.NoLighting = true;
    triangle.SetPosition(0, 0, -10);
    return camera;
}
