// Component-wise comparison of vectors with a tolerance, for tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/math.h"

inline void ExpectVec(jl::Vec3 a, jl::Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
