// Models: glTF 2.0 binary files (".glb" under assets/) made by the generators in tools/. A model
// holds named meshes, materials and pictures and the node tree that places them. Scene files use
// it two ways:
//   - a part by name: "mesh": "models/cars/sedan#Body" (the mesh "Body"; a mesh with several
//     primitives gives one part per material, "Body/Glass"), "materials": ["models/shop#Sign"];
//   - the whole model as a template: {"template": "models/shop", "position": [...]}, one object
//     per node (named as the node) with a MeshFilter and MeshRenderer per primitive.
// glTF is right-handed with +Z the model's front; meshes arrive in the game's left-handed space
// (+X right, +Y up, +Z forward, clockwise fronts), so a model's front still faces +Z and its
// right side +X.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render.h"

namespace jl {

class Model : public Asset {
public:
    struct Primitive {
        Mesh* mesh;
        Material* material;
    };
    struct Node {
        std::string name;
        int parent = -1;  // index into nodes; parents come before their children
        Vec3 position{0};
        Quat rotation{kIdentity};
        Vec3 scale{1};
        std::vector<Primitive> primitives;
    };
    template <class T>
    struct Named {
        std::string name;
        std::unique_ptr<T> asset;
    };

    std::vector<Node> nodes;
    std::vector<Named<Mesh>> meshes;
    std::vector<Named<Material>> materials;
    std::vector<Named<Texture>> textures;

    Asset* Part(std::type_index kind, std::string_view name) const override;
};

}  // namespace jl
