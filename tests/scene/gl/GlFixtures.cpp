#include "tests/scene/gl/GlFixtures.h"

namespace scenegltest {

std::shared_ptr<const TMeshData> Square(float half) {
    auto mesh = std::make_shared<TMeshData>();
    mesh->Positions = {{-half, -half, 0, 1}, {half, -half, 0, 1}, {half, half, 0, 1}, {-half, half, 0, 1}};
    mesh->TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh->Triangles = {{0, 1, 2}, {0, 2, 3}};
    mesh->Finish();
    return mesh;
}

}  // namespace scenegltest
