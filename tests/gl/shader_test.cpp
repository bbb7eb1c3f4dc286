// Every shader program for both of its contexts: glslangValidator checks each prepared source as
// GLSL 3.30 and as GLSL ES 3.00, and Mesa compiles and links each program on a desktop OpenGL 3.3
// and on an OpenGL ES 3.0 context. (The pixel tests run once more on ES: ctest's Gles.PixelTests.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "engine/screen.h"
#include "gl/gpu.h"
#include "gl/shaders.h"
#include "gl_fixture.h"
#include "support/temp_dir.h"

namespace {

using jl::gl::PrepareShader;
using jl::gl::ShaderStage;

struct Dialect {
    const char* name;
    bool es;
};
constexpr Dialect kDialects[] = {{"GLSL 3.30", false}, {"GLSL ES 3.00", true}};

// glslangValidator's verdict on one source ("" when it is valid).
std::string Validate(const jl::test::TempDir& dir, const std::string& file,
                     const std::string& source) {
    const std::string path = dir.Write(file, source);
    const std::string out = path + ".out";
    const int rc = std::system(("glslangValidator '" + path + "' > '" + out + "' 2>&1").c_str());
    if (rc == 0) return "";
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Shaders, EveryProgramIsValidGlsl330AndGlslEs300) {
    ASSERT_EQ(std::system("glslangValidator --version > /dev/null 2>&1"), 0)
        << "glslangValidator (Debian glslang-tools) is not installed";
    jl::test::TempDir dir;
    for (const auto& program : jl::gl::shaders::kPrograms)
        for (const Dialect& d : kDialects) {
            const std::string base = std::string(program.name) + (d.es ? "_es" : "_core");
            EXPECT_EQ(Validate(dir, base + ".vert",
                               PrepareShader(program.vertex, ShaderStage::Vertex, d.es)),
                      "")
                << program.name << " vertex shader, " << d.name;
            EXPECT_EQ(Validate(dir, base + ".frag",
                               PrepareShader(program.fragment, ShaderStage::Fragment, d.es)),
                      "")
                << program.name << " fragment shader, " << d.name;
        }
}

TEST(Shaders, PreparationSwapsTheVersionLineAndSetsPrecisions) {
    const std::string source = "#version 330 core\nvoid main() {}\n";
    EXPECT_EQ(PrepareShader(source, ShaderStage::Fragment, true),
              "#version 300 es\nprecision mediump float;\nprecision mediump int;\n"
              "precision highp sampler2DShadow;\nvoid main() {}\n");
    EXPECT_EQ(PrepareShader(source, ShaderStage::Vertex, false),
              "#version 330 core\nprecision highp float;\nprecision highp int;\nvoid main() {}\n");
    // World-space values stay highp in fragment shaders, whatever the default.
    for (const char* fragment : {jl::gl::shaders::kLitFragment, jl::gl::shaders::kUnlitFragment})
        EXPECT_NE(std::string(fragment).find("in highp vec3 vWorld;"), std::string::npos);
}

// The driver's own compiler on each kind of context.
class ShaderContexts : public ::testing::TestWithParam<Dialect> {};

TEST_P(ShaderContexts, MesaBuildsEveryProgram) {
    jl::EngineOptions o = jl::testing::WindowOptions();
    o.gles = GetParam().es;
    jl::HeadlessRunner run(1.0f / 60, o);
    if (!jl::ScreenInfo().glContext) GTEST_SKIP() << "no OpenGL context";
    EXPECT_EQ(jl::gl::IsGles(), GetParam().es);
    for (const auto& program : jl::gl::shaders::kPrograms) {
        const GLuint id = jl::gl::BuildProgram(program);
        EXPECT_NE(id, 0u) << program.name << " on " << GetParam().name;
        glDeleteProgram(id);
    }
}

INSTANTIATE_TEST_SUITE_P(Both, ShaderContexts, ::testing::ValuesIn(kDialects),
                         [](const auto& info) { return info.param.es ? "Gles3" : "Gl33"; });

}  // namespace
