#pragma once
// The sky: six pictures on the inside of a cube round the eye, drawn before everything else and
// leaving the depth buffer alone, so the world covers it wherever it stands. The cube turns with
// the node (its Direction and Up) but never moves: it is always centred on the eye and lies far
// beyond the world however the camera moves. Faces light and fog leave alone.
//
// The faces, in the node's own space, seen from inside the cube (x right, y up, the node's
// Direction +z):
//   back   at -z: what an eye looking along -z (the way things face) sees ahead;
//   bottom at -y, its top edge along the back face's bottom edge;
//   front  at +z: behind such an eye;
//   left   at -x, right at +x: upright, joining back and front;
//   top    at +y, its bottom edge along the back face's top edge.
#include "scene/SceneNode.h"

#include <array>
#include <string>

class TSkyBox : public TSceneNode {
public:
    enum TFace { Back, Bottom, Front, Left, Right, Top };
    static constexpr int kFaceCount = 6;

    // A face's corners on the unit cube (-1..1), as its picture's top-left, top-right,
    // bottom-right and bottom-left appear from inside.
    struct TFaceCorners {
        TFace Face;
        std::array<TVector, 4> Corners;
    };
    // The faces in the order they are drawn: back, bottom, front, left, right, top.
    static const std::array<TFaceCorners, kFaceCount>& Faces();

    TNodeKind Kind() const override { return TNodeKind::SkyBox; }

    // Each face takes the library material of its name; a face whose material the library lacks
    // is not drawn, and the background shows there.
    TMaterialLibrary* Library = nullptr;
    std::array<std::string, kFaceCount> MaterialNames;  // by TFace

    std::string& MatName(TFace face) { return MaterialNames[face]; }
    const TSceneMaterial* FaceMaterial(TFace face) const;

    TDrawPass DrawPass() const override { return TDrawPass::Sky; }
};
