/*
 * Turns a loaded model into a Prefab. TemplateFromModel builds a tree in World::Templates(): a
 * root with the given name, then one object per node, which gets its mesh and material through
 * AddDrawing. The Prefab is made from the root once the tree is complete.
 */
#include "engine/loader.h"
#include "engine/world.h"
#include "platform/model.h"

namespace jl {
namespace {

void AddDrawing(World& world, GameObject& o, const Model::Primitive& p) {
    world.NewComponent(o, MeshFilter::StaticType());
    world.NewComponent(o, MeshRenderer::StaticType());
    o.GetComponent<MeshFilter>()->mesh = p.mesh;
    o.GetComponent<MeshRenderer>()->SetSharedMaterial(p.material);
}

const std::string& MaterialName(const Model& model, const Material& m, const std::string& other) {
    for (const auto& named : model.materials)
        if (named.asset.get() == &m && !named.name.empty()) return named.name;
    return other;
}

}  // namespace

std::unique_ptr<Prefab> TemplateFromModel(const Model& model, const std::string& name) {
    World& world = World::Templates();
    GameObject* root = world.NewObject(name, nullptr);
    std::vector<GameObject*> made;
    made.reserve(model.nodes.size());
    for (const Model::Node& n : model.nodes) {
        // made[i] is the object of node i, so a node's parent must come earlier in model.nodes; a
        // negative index hangs the node under root.
        GameObject* parent = n.parent >= 0 ? made[static_cast<size_t>(n.parent)] : root;
        GameObject* o = world.NewObject(n.name, &parent->transform());
        o->transform().SetLocalPosition(n.position);
        o->transform().SetLocalRotation(n.rotation);
        o->transform().SetLocalScale(n.scale);
        if (n.primitives.size() == 1) {
            AddDrawing(world, *o, n.primitives[0]);
        } else {
            // No primitives adds nothing; with several, each gets its own child, and its material
            // must not be null.
            for (const Model::Primitive& p : n.primitives) {
                GameObject* c =
                    world.NewObject(MaterialName(model, *p.material, n.name), &o->transform());
                AddDrawing(world, *c, p);
            }
        }
        made.push_back(o);
    }
    return std::make_unique<Prefab>(root);
}

}  // namespace jl
