// Job zones: a trigger volume on a marker object whose sibling at child index 1 of their common
// parent is the job object (a stop's passenger group, a pick-up point's cargo, a ferry's door).
#pragma once

#include "platform/scene.h"

namespace jobs {

inline jl::GameObject* ParentOf(const jl::GameObject& o) {
    jl::Transform* p = o.transform().parent();
    return p ? &p->gameObject() : nullptr;
}

// The job object of a zone: the marker's parent's child at index 1, or null when the marker has
// no parent or the parent has fewer than two children.
inline jl::GameObject* JobObjectOf(const jl::GameObject* parent) {
    const jl::Transform* child = parent ? parent->transform().GetChild(1) : nullptr;
    return child ? &child->gameObject() : nullptr;
}

// A used marker is moved this far along its own downward axis, out of every vehicle's reach.
inline void LowerMarker(jl::GameObject* marker) {
    if (marker) marker->transform().Translate(jl::Vec3(0, -10, 0), jl::Space::Self);
}

}  // namespace jobs
