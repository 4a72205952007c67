#pragma once
// The 3DS model reader. It reads the main, editor, object and triangle-mesh chunks (positions,
// texture coordinates, triangles with their material groups) and the materials (name, diffuse
// colour, first texture map's file name); every other chunk is skipped. Positions stay as stored,
// y up. All mesh objects of a file go into one mesh, in file order.
//
// The reader is pure and checked: a chunk longer than its parent or the file, a chunk shorter
// than its header, a count the bytes cannot hold, a triangle naming a missing position, a group
// naming a missing triangle, texture coordinates that do not match the positions, a text without
// its end and data cut short raise ESceneFileError naming the file; nothing is allocated before
// the bytes it describes are there.
#include "scene/ByteCursor.h"
#include "scene/MeshData.h"

#include <cstdint>
#include <span>
#include <string>

// The mesh of a 3DS file, finished (see TMeshData::Finish) without an octree.
TMeshData Read3ds(std::span<const std::uint8_t> bytes, const std::string& fileName);
