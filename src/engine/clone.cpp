// Deep copy of an object tree: fields are copied through each type's declaration, and references
// into the copied tree are pointed at the copies.
#include <unordered_map>

#include "engine/world.h"
#include "platform/reflect.h"

namespace jl {
namespace {

// Maps originals to their copies; anything outside the cloned tree, null included, maps to itself,
// so outside references stay shared.
class TreeClone final : public CloneContext {
public:
    GameObject* Map(GameObject* o) const override {
        auto it = objects.find(o);
        return it == objects.end() ? o : it->second;
    }
    Component* Map(Component* c) const override {
        auto it = components.find(c);
        return it == components.end() ? c : it->second;
    }
    std::unordered_map<GameObject*, GameObject*> objects;
    std::unordered_map<Component*, Component*> components;
};

void CopyFields(const TypeInfo* type, Component& src, Component& dst, const CloneContext& ctx) {
    // Each type lists its own fields, so the walk goes up the base chain, and cast gives the
    // pointer that level's copy functions expect.
    for (const TypeInfo* t = type; t; t = t->base)
        for (const FieldInfo& f : t->fields) f.copy(t->cast(&src), t->cast(&dst), ctx);
}

}  // namespace

// Works in two passes. copyTree first creates the objects and components and records the pairs;
// fields are copied only then, since a field may point at something later in the tree, such as a
// parent's component naming a child's, which has no copy yet during the first pass.
GameObject* World::Clone(const GameObject& original, Transform* parent) {
    TreeClone ctx;
    std::vector<std::pair<Component*, Component*>> pairs;
    auto copyTree = [&](auto& self, const GameObject& src, Transform* under) -> GameObject* {
        GameObject* dst = NewObject(src.name(), under);
        dst->m_tag = src.m_tag;
        dst->m_layer = src.m_layer;
        dst->m_activeSelf = src.m_activeSelf;
        dst->m_transform.m_localPosition = src.m_transform.m_localPosition;
        dst->m_transform.m_localRotation = src.m_transform.m_localRotation;
        dst->m_transform.m_localScale = src.m_transform.m_localScale;
        dst->m_transform.MarkDirty();
        ctx.objects[const_cast<GameObject*>(&src)] = dst;
        for (const auto& c : src.m_components) {
            // A skipped component has no entry in ctx, so a reference to it in the copy still
            // names the original.
            if (c->m_destroyed) continue;
            Component* copy = NewComponent(*dst, c->type());
            if (!copy) continue;
            copy->m_enabled = c->m_enabled;
            ctx.components[c.get()] = copy;
            pairs.emplace_back(c.get(), copy);
        }
        for (const Transform* child : src.m_transform.m_children)
            if (!child->m_object->m_destroyed) self(self, *child->m_object, &dst->m_transform);
        return dst;
    };
    GameObject* root = copyTree(copyTree, original, parent);
    for (auto& [src, dst] : pairs) CopyFields(&src->type(), *src, *dst, ctx);
    return root;
}

}  // namespace jl
