// Fewer draw calls for big scenes, in two ways:
//   - static batching: the renderers under a StaticBatching object that keep still relative to
//     it are merged, at its start, into one mesh per material in each square chunk of its space
//     (the town's ground; a car's body, which moves as one). Materials that differ only in
//     colour, and have no glow, share a mesh: their colours go into its vertex colours. A
//     merged piece is drawn and culled
//     as one; a source renderer switched off or given another material has its chunk merged
//     again (lamps that switch at dusk stay batched); one that moves relative to the root
//     leaves its batch for good and is drawn on its own.
//   - instancing: after culling, the objects that draw the same mesh with the same material
//     (traffic of one kind, walkers, trees) are drawn in one call for each set of lights
//     reaching them, so each gets the lights it would get drawn alone.
// Culling, visibility and shadows see batches like renderers; the GL renderer only draws them.
#pragma once

#include <memory>
#include <vector>

#include "gl/backend.h"

namespace jl::backend {

struct StaticBatch {
    const Material* material = nullptr;
    std::unique_ptr<Material> look;  // white, when material colours are in the vertices
    std::unique_ptr<Mesh> mesh;  // in the space of root
    const Transform* root = nullptr;
    Vec3 centre{0};  // of the mesh's bounding sphere, in root's space
    float radius = 0;
    int layer = 0;
    bool castShadows = true;
    std::vector<Renderer*> sources;  // marked visible when the batch is drawn
};

// Before culling: merges new StaticBatching roots and the chunks whose sources changed.
void RefreshStaticBatches();
// Every merged piece of every chunk (none while static batching is switched off).
const std::vector<const StaticBatch*>& StaticBatches();
// The merged piece a batched renderer is drawn in, or null.
const StaticBatch* BatchOf(const Renderer& r);
// A merged piece as what culling and drawing take: placed by its root, bounds in the world.
DrawItem BatchItem(const StaticBatch& b);
// A renderer being destroyed leaves its batch.
void ForgetBatched(const Renderer& r);

// Switches for tests and benchmarks that compare batched and plain drawing.
struct BatchingSwitches {
    bool staticBatching = true;
    bool instancing = true;
    bool mergeColours = true;  // read as chunks are merged: set it before the scene starts
};
BatchingSwitches& Batching();

// A run of opaque items [begin, end) that can be drawn as instances of one mesh and material,
// all reached by the same lights (DrawItem::lights) and with the same handedness.
struct InstanceRun {
    size_t begin, end;
};
// Reorders the items (which come sorted by material and mesh) so that each run is contiguous,
// and lists the runs of two or more; everything else is drawn one by one.
void GroupInstances(std::vector<DrawItem>& opaque, std::vector<InstanceRun>& runs);

}  // namespace jl::backend
