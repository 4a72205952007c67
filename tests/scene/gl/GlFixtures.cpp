/*
 * Builds small meshes and pictures for GL scene tests: a two-triangle square, a picture of one
 * colour, and an opaque 2 x 2 RGBA cube face.
 */
#include "tests/scene/gl/GlFixtures.h"

namespace scenegltest {

std::shared_ptr<const TMeshData> Square(float half) {
    auto mesh = std::make_shared<TMeshData>();
    mesh->Positions = {{-half, -half, 0, 1}, {half, -half, 0, 1}, {half, half, 0, 1}, {-half, half, 0, 1}};
    mesh->TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Both triangles run counterclockwise as seen from +z.
    mesh->Triangles = {{0, 1, 2}, {0, 2, 3}};
    mesh->Finish();
    return mesh;
}

std::shared_ptr<const TPicture> Solid(int w, int h, std::uint32_t rgb) {
    auto p = std::make_shared<TPicture>();
    p->Width = w;
    p->Height = h;
    p->Pixels.assign(static_cast<std::size_t>(w) * h, rgb);
    return p;
}

std::shared_ptr<const TImageRGBA> Face(std::uint32_t rgb) {
    auto f = std::make_shared<TImageRGBA>();
    f->Width = f->Height = 2;
    // Splits 0x00RRGGBB into R, G and B bytes with alpha 255, once for each of the four pixels.
    for (int i = 0; i < 4; ++i)
        f->Pixels.insert(f->Pixels.end(), {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                           static_cast<std::uint8_t>(rgb), 255});
    return f;
}

}  // namespace scenegltest
