/*
 * Tests for the scene materials: how a packed program picture becomes RGBA bytes under each alpha
 * rule, how a material rebuilds its texture image and bumps its revision when that rule changes
 * after the picture, when a cube map counts as textured, which blending modes blend, and how a
 * material library and a material reference pick a material by name.
 */
#include "scene/SceneMaterials.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace scene_materials_test {

namespace {

using RGBA = std::array<int, 4>;

// Each pixel takes four consecutive bytes, so pixel i starts at byte i * 4 and is read as red,
// green, blue, alpha.
RGBA PixelOf(const TImageRGBA& image, std::size_t i) {
    return {image.Pixels[i * 4], image.Pixels[i * 4 + 1], image.Pixels[i * 4 + 2], image.Pixels[i * 4 + 3]};
}

TEST(SceneMaterials, PicturesBecomeRgbaByTheAlphaRule) {
    // Program pixels: blue low, red in bits 16..23; the fourth byte never reaches the alpha.
    const TPicture picture{5, 1, {0x000000, 0xFFFFFF, 0x00FF0000, 0x00000001, 0xAB808080}};
    struct Case {
        TImageAlpha alpha;
        std::array<int, 5> alphas;
    };
    // SuperBlackTransparent clears alpha only for exact zero, so 0x000001 keeps 255. Under
    // Luminance, pure red gives 77 and mid grey 128, so alpha follows brightness rather than one
    // channel.
    for (const Case c : {Case{TImageAlpha::None, {255, 255, 255, 255, 255}},
                         {TImageAlpha::SuperBlackTransparent, {0, 255, 255, 255, 255}},
                         {TImageAlpha::Luminance, {0, 255, 77, 0, 128}}}) {
        SCOPED_TRACE(static_cast<int>(c.alpha));
        const TImageRGBA image = MakeTextureImage(picture, c.alpha);
        // Five pixels of four bytes each gives 20.
        ASSERT_EQ(image.Pixels.size(), 20u);
        EXPECT_EQ(PixelOf(image, 0), (RGBA{0, 0, 0, c.alphas[0]}));
        EXPECT_EQ(PixelOf(image, 1), (RGBA{255, 255, 255, c.alphas[1]}));
        EXPECT_EQ(PixelOf(image, 2), (RGBA{255, 0, 0, c.alphas[2]}));
        EXPECT_EQ(PixelOf(image, 3), (RGBA{0, 0, 1, c.alphas[3]}));  // nearly black is not black
        EXPECT_EQ(PixelOf(image, 4), (RGBA{128, 128, 128, c.alphas[4]}));
    }
}

TEST(SceneMaterials, TheAlphaRuleMayComeAfterThePicture) {
    TSceneMaterial m("tree");
    EXPECT_EQ(m.TextureImage(), nullptr);
    EXPECT_FALSE(m.HasTexture());
    m.SetPicture(std::make_shared<TPicture>(TPicture{1, 1, {0}}));
    // The revision is taken after the picture is set, so the later comparison shows that changing
    // the alpha rule alone raises it.
    const std::uint32_t afterPicture = m.Revision();
    EXPECT_EQ(m.TextureImage()->Pixels[3], 255);
    m.SetImageAlpha(TImageAlpha::SuperBlackTransparent);
    EXPECT_GT(m.Revision(), afterPicture);  // a renderer knows to upload again
    EXPECT_EQ(m.TextureImage()->Pixels[3], 0);
    EXPECT_TRUE(m.HasTexture());
}

TEST(SceneMaterials, ACubeNeedsAllSixFaces) {
    TSceneMaterial m("MATcubemap");
    m.Mapping = TTextureMapping::CubeReflection;
    const auto face = std::make_shared<const TImageRGBA>(MakeTextureImage(TPicture{1, 1, {7}}, TImageAlpha::None));
    // Only faces 0 to 4 are filled here, so one empty face is enough to make HasTexture false.
    for (int i = 0; i < 5; ++i) m.Cube[static_cast<std::size_t>(i)] = face;
    EXPECT_FALSE(m.HasTexture());
    m.Cube[5] = face;
    EXPECT_TRUE(m.HasTexture());
}

TEST(SceneMaterials, OnlyTransparencyAndAdditiveBlend) {
    struct Case {
        TBlendingMode mode;
        bool blends;
    };
    for (const Case c : {Case{TBlendingMode::Opaque, false}, {TBlendingMode::AlphaTest50, false},
                         {TBlendingMode::Transparency, true}, {TBlendingMode::Additive, true}}) {
        TSceneMaterial m;
        m.Blending = c.mode;
        EXPECT_EQ(m.Blends(), c.blends) << static_cast<int>(c.mode);
    }
}

TEST(TMaterialLibrary, NamesAreUniqueAndANamedMaterialWinsOverTheOwnOne) {
    TMaterialLibrary lib;
    TSceneMaterial& grass = lib.Add("grass.bmp");
    grass.Diffuse = {0, 1, 0, 1};
    // Adding a name that already exists returns the stored material and leaves its fields as they
    // were.
    EXPECT_EQ(&lib.Add("grass.bmp"), &grass);  // the existing one, unchanged
    EXPECT_EQ(grass.Diffuse.Y, 1);
    EXPECT_EQ(lib.Find("Grass.bmp"), nullptr);  // names are case-sensitive
    EXPECT_EQ(lib.Count(), 1u);

    // Resolve falls back to Own when there is no library, when the name is missing from it, and
    // after the library is cleared.
    TMaterialRef ref;
    ref.Own.Diffuse = {1, 0, 0, 1};
    EXPECT_EQ(&ref.Resolve(), &ref.Own);
    ref.Library = &lib;
    ref.LibMaterialName = "grass.bmp";
    EXPECT_EQ(&ref.Resolve(), &grass);
    ref.LibMaterialName = "sand.bmp";  // not there: the own material
    EXPECT_EQ(&ref.Resolve(), &ref.Own);
    lib.Clear();
    ref.LibMaterialName = "grass.bmp";
    EXPECT_EQ(&ref.Resolve(), &ref.Own);
}

}  // namespace

}  // namespace scene_materials_test
