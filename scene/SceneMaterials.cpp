/*
 * Converts pictures into RGBA8 textures and resolves materials by name. A material caches its
 * converted image and rebuilds it once revision_ has moved past the revision of the cached image.
 */
#include "scene/SceneMaterials.h"

TImageRGBA MakeTextureImage(const TPicture& picture, TImageAlpha alpha) {
    TImageRGBA out;
    out.Width = picture.Width;
    out.Height = picture.Height;
    out.Pixels.resize(picture.Pixels.size() * 4);
    std::uint8_t* dst = out.Pixels.data();
    for (const std::uint32_t p : picture.Pixels) {
        const auto b = static_cast<std::uint8_t>(p), g = static_cast<std::uint8_t>(p >> 8),
                   r = static_cast<std::uint8_t>(p >> 16);
        std::uint8_t a = 255;
        switch (alpha) {
            case TImageAlpha::None: break;
            // Only the three colour bytes are tested; the fourth byte is ignored.
            case TImageAlpha::SuperBlackTransparent: a = (p & 0xFFFFFFu) == 0 ? 0 : 255; break;
            // The weights sum to 256 and the 128 rounds, so white gives (256 × 255 + 128) >> 8 =
            // 255 and black gives 0.
            case TImageAlpha::Luminance: a = static_cast<std::uint8_t>((77u * r + 150u * g + 29u * b + 128u) >> 8); break;
        }
        dst[0] = r;
        dst[1] = g;
        dst[2] = b;
        dst[3] = a;
        dst += 4;
    }
    return out;
}

void TSceneMaterial::SetPicture(std::shared_ptr<const TPicture> picture) {
    picture_ = std::move(picture);
    // The revision counts up even when the same picture is set again; SetImageAlpha counts only a
    // real change.
    ++revision_;
}

void TSceneMaterial::SetImageAlpha(TImageAlpha alpha) {
    if (alpha == imageAlpha_) return;
    imageAlpha_ = alpha;
    ++revision_;
}

const TImageRGBA* TSceneMaterial::TextureImage() const {
    if (!picture_) return nullptr;
    // The image is rebuilt when none is cached or it was made at an older revision; the first call
    // always builds, since image_ starts empty.
    if (!image_ || imageRevision_ != revision_) {
        image_ = std::make_shared<const TImageRGBA>(MakeTextureImage(*picture_, imageAlpha_));
        imageRevision_ = revision_;
    }
    return image_.get();
}

bool TSceneMaterial::HasTexture() const {
    if (Mapping == TTextureMapping::Uv) return picture_ != nullptr;
    // Cube mapping needs all six faces; one missing face means no texture.
    for (const auto& face : Cube)
        if (!face) return false;
    return true;
}

TSceneMaterial* TMaterialLibrary::Find(std::string_view name) {
    for (const auto& m : materials_)
        if (m->Name == name) return m.get();
    return nullptr;
}

const TSceneMaterial* TMaterialLibrary::Find(std::string_view name) const {
    return const_cast<TMaterialLibrary*>(this)->Find(name);
}

TSceneMaterial& TMaterialLibrary::Add(std::string name) {
    // An existing name returns that material unchanged. Each material is held by unique_ptr, so
    // its address stays put while the vector grows.
    if (TSceneMaterial* m = Find(name)) return *m;
    materials_.push_back(std::make_unique<TSceneMaterial>(std::move(name)));
    return *materials_.back();
}

const TSceneMaterial& TMaterialRef::Resolve() const {
    // Falls back to Own when there is no library, the name is empty, or the library lacks the
    // name.
    if (Library && !LibMaterialName.empty())
        if (const TSceneMaterial* m = Library->Find(LibMaterialName)) return *m;
    return Own;
}
