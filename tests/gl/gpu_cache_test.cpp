// The GPU copies of meshes: made when a mesh is first drawn, freed after frames unseen, and made
// again when it comes back, from the entry an evicted mesh left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/heap.h"
#include "gl/gpu.h"
#include "gl_fixture.h"

using namespace jl;
using namespace jl::testing;

namespace {

class GpuCopies : public GlTest {};

TEST_F(GpuCopies, AMeshComingBackAfterItsCopyWasFreedGetsItsOwnCopyWithoutAllocating) {
    Start();
    gl::GpuCache gpu;
    const std::unique_ptr<Mesh> box = Mesh::Box();
    const std::unique_ptr<Mesh> quad = Mesh::Quad();
    const auto count = [](const Mesh& m) { return static_cast<GLsizei>(m.indices.size()); };

    int frame = 0;
    uint64_t worst = 0;
    for (int round = 0; round < 6; ++round) {
        // Each round draws one mesh, then lets enough frames pass for its copy to be freed.
        const Mesh& drawn = round % 2 ? *quad : *box;
        const uint64_t before = HeapAllocations();
        const gl::MeshBuffers& copy = gpu.MeshOf(drawn);
        EXPECT_NE(copy.vao, 0u);
        EXPECT_EQ(copy.count, count(drawn)) << "round " << round;
        EXPECT_EQ(&gpu.MeshOf(drawn), &copy) << "drawn again in the frame: the same copy";
        frame += 1000;
        gpu.EndFrame(frame);
        if (round >= 2) worst = std::max(worst, HeapAllocations() - before);
    }
    if (HeapCounting()) {
        EXPECT_EQ(worst, 0u) << "allocations for a mesh's copy made again";
    }
}

}  // namespace
