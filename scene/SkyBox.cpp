/*
 * Holds the fixed corner table of the six sky faces and looks up each face's material by name in
 * the library.
 */
#include "scene/SkyBox.h"

const std::array<TSkyBox::TFaceCorners, TSkyBox::kFaceCount>& TSkyBox::Faces() {
    // Built on the first call and shared by every sky box.
    static const std::array<TFaceCorners, kFaceCount> faces{{
        {Back, {TVector(-1, 1, -1), TVector(1, 1, -1), TVector(1, -1, -1), TVector(-1, -1, -1)}},
        {Bottom, {TVector(-1, -1, -1), TVector(1, -1, -1), TVector(1, -1, 1), TVector(-1, -1, 1)}},
        {Front, {TVector(1, 1, 1), TVector(-1, 1, 1), TVector(-1, -1, 1), TVector(1, -1, 1)}},
        {Left, {TVector(-1, 1, 1), TVector(-1, 1, -1), TVector(-1, -1, -1), TVector(-1, -1, 1)}},
        {Right, {TVector(1, 1, -1), TVector(1, 1, 1), TVector(1, -1, 1), TVector(1, -1, -1)}},
        {Top, {TVector(-1, 1, 1), TVector(1, 1, 1), TVector(1, 1, -1), TVector(-1, 1, -1)}},
    }};
    return faces;
}

const TSceneMaterial* TSkyBox::FaceMaterial(TFace face) const {
    const std::string& name = MaterialNames[face];
    // A missing library or an empty name gives null without a lookup.
    if (!Library || name.empty()) return nullptr;
    return Library->Find(name);
}
