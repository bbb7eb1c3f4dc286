/*
 * Turns scene markers into gates and tests whether a step between two positions goes through one.
 * CollectGates copies each marker's numbers through Gate::From, and Cross then works from those
 * copies alone.
 */
#include "race/checkpoint.h"

#include <cmath>

#include "platform/reflect.h"

void Checkpoint::Reflect(jl::TypeBuilder<Checkpoint>& b) {
    b.Field("halfWidth", &Checkpoint::halfWidth).Field("halfHeight", &Checkpoint::halfHeight);
}
JL_REGISTER(Checkpoint)

Gate Gate::From(const jl::Transform& marker) {
    Gate g;
    g.position = marker.position();
    const jl::Vec3 f = marker.forward();
    const jl::Vec3 flat = jl::Normalized(jl::Vec3(f.x, 0, f.z));
    // When nothing horizontal is left of the marker's direction, the gate keeps its default
    // forward, +z.
    if (flat != jl::Vec3(0)) g.forward = flat;
    if (const auto* c = marker.gameObject().GetComponent<Checkpoint>()) {
        g.halfWidth = c->halfWidth;
        g.halfHeight = c->halfHeight;
    }
    return g;
}

Gate::Pass Gate::Cross(jl::Vec3 a, jl::Vec3 b) const {
    const float da = jl::Dot(a - position, forward);
    const float db = jl::Dot(b - position, forward);
    Pass pass;
    // The plane itself belongs to the front side, so a step that ends exactly on it crosses and
    // the next one, starting there, does not cross again.
    if (da < 0 && db >= 0)
        pass.crossing = Crossing::Forward;
    else if (da >= 0 && db < 0)
        pass.crossing = Crossing::Backward;
    else
        return pass;
    // With da = -2 and db = 6 this is -2 / -8 = 0.25, a quarter of the way from a to b.
    pass.fraction = da == db ? 0 : da / (da - db);
    const jl::Vec3 at = a + (b - a) * pass.fraction;
    const jl::Vec3 right = jl::Cross(jl::kUp, forward);
    if (std::fabs(jl::Dot(at - position, right)) > halfWidth ||
        std::fabs(at.y - position.y) > halfHeight)
        pass.crossing = Crossing::None;
    return pass;
}

std::vector<Gate> CollectGates(const jl::Transform* finishLine, const jl::Transform* checkpoints) {
    std::vector<Gate> gates;
    if (finishLine) gates.push_back(Gate::From(*finishLine));
    if (!checkpoints) return gates;
    for (int i = 0; i < checkpoints->childCount(); ++i) {
        const jl::Transform* child = checkpoints->GetChild(i);
        if (child->gameObject().activeSelf() && child->gameObject().GetComponent<Checkpoint>())
            gates.push_back(Gate::From(*child));
    }
    return gates;
}
