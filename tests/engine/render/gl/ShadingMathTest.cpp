#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/ShadingMath.h"
#include "support/GlWindowFixture.h"

using namespace engine;

namespace {

// Draws one row of pixels whose colour is a shared shading function of the pixel's column and
// reads them back, to hold the shader's cheap forms against the exact curves.
class ShadingMathTest : public GlWindowFixture {
protected:
    static constexpr int kWidth = 256, kHeight = 4;

    void SetUp() override { OpenWindow(kWidth, kHeight); }

    // pBody: the GLSL of main()'s output for x, 0..1 across the row.
    std::vector<unsigned char> Row(const std::string& pName, const std::string& pBody) {
        const char* vertex = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
        std::string fragment = std::string(ShadingMathSource()) +
                               "out vec4 fragColor;\nuniform float uWidth;\nvoid main() {\n"
                               "    float x = (floor(gl_FragCoord.x) + 0.5) / uWidth;\n" +
                               pBody + "}\n";
        GlProgram program;
        EXPECT_TRUE(program.Build(pName, vertex, fragment));
        std::vector<unsigned char> pixels(size_t(kWidth) * 4);
        if (!program.Valid()) return pixels;
        GLuint vao = 0;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE}) glDisable(cap);
        program.Use();
        program.SetFloat("uWidth", float(kWidth));
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glReadPixels(0, 0, kWidth, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vao);
        return pixels;
    }

    // The largest difference in 8-bit steps between channel pChannel of pPixels and pExact(x).
    template <typename F>
    static int WorstStep(const std::vector<unsigned char>& pPixels, int pChannel, F pExact) {
        int worst = 0;
        for (int i = 0; i < kWidth; ++i) {
            double x = (i + 0.5) / kWidth;
            int want = int(std::lround(std::clamp(pExact(x), 0.0, 1.0) * 255.0));
            worst = std::max(worst, std::abs(int(pPixels[size_t(i) * 4 + size_t(pChannel)]) - want));
        }
        return worst;
    }
};

// The shoulder and the power as first written: exp and pow.
double ExactDisplay(double pC) {
    double shoulder = 1.0 - std::exp(-pC * 1.15);
    double t = std::clamp((pC - 0.55) / (1.6 - 0.55), 0.0, 1.0);
    double c = pC + (shoulder - pC) * t * t * (3.0 - 2.0 * t);
    return std::pow(std::clamp(c, 0.0, 1.0), 1.0 / 2.2);
}

}  // namespace

// Dark values (where a power's curve is steepest), the shoulder's range and beyond it: the
// colour and the brightness forms both stay within a step of the exact curve.
TEST_F(ShadingMathTest, DisplayConversionFollowsThePowerAndShoulder) {
    if (IsSkipped()) GTEST_SKIP();
    auto colour = Row("shading math display", "    fragColor = vec4(toDisplay(vec3(x * x * 0.05, x * x, x * 2.5)), 1.0);\n");
    auto brightness = Row("shading math brightness",
                          "    fragColor = vec4(toDisplay(x * x * 0.05), toDisplay(x * x), toDisplay(x * 2.5), 1.0);\n");
    for (const auto* pixels : {&colour, &brightness}) {
        EXPECT_LE(WorstStep(*pixels, 0, [](double x) { return ExactDisplay(x * x * 0.05); }), 1);
        EXPECT_LE(WorstStep(*pixels, 1, [](double x) { return ExactDisplay(x * x); }), 1);
        EXPECT_LE(WorstStep(*pixels, 2, [](double x) { return ExactDisplay(x * 2.5); }), 1);
    }
}

// Phases over several turns either side of zero and far from it, as the waves' clock runs on:
// the sine and, a quarter turn on, the cosine.
TEST_F(ShadingMathTest, SineInTurnsMatchesTheSineOverManyTurns) {
    if (IsSkipped()) GTEST_SKIP();
    auto pixels = Row("shading math sine",
                      "    fragColor = vec4(0.5 + 0.5 * sinTurns(x * 7.0 - 3.3), 0.5 + 0.5 * sinTurns(x * 7.0 - 3.3 + 0.25),\n"
                      "                     0.5 + 0.5 * sinTurns(x * 3.0 + 517.0), 1.0);\n");
    const double turn = 2.0 * M_PI;
    EXPECT_LE(WorstStep(pixels, 0, [&](double x) { return 0.5 + 0.5 * std::sin((x * 7.0 - 3.3) * turn); }), 1);
    EXPECT_LE(WorstStep(pixels, 1, [&](double x) { return 0.5 + 0.5 * std::cos((x * 7.0 - 3.3) * turn); }), 1);
    EXPECT_LE(WorstStep(pixels, 2, [&](double x) { return 0.5 + 0.5 * std::sin((x * 3.0 + 517.0) * turn); }), 1);
}

// The sine and cosine from one wrap, and the coarse sine, over phases either side of zero and far
// from it: the cosine's sign flips each half turn, where a wrong half would show as a mirror.
TEST_F(ShadingMathTest, SineAndCosineFromOneWrapAndTheCoarseSineMatch) {
    if (IsSkipped()) GTEST_SKIP();
    auto pixels = Row("shading math sincos",
                      "    float s, c;\n"
                      "    sinCosTurns(x * 7.0 - 3.3, s, c);\n"
                      "    fragColor = vec4(0.5 + 0.5 * s, 0.5 + 0.5 * c, 0.5 + 0.5 * sinTurnsCoarse(x * 5.0 + 731.1), 1.0);\n");
    const double turn = 2.0 * M_PI;
    EXPECT_LE(WorstStep(pixels, 0, [&](double x) { return 0.5 + 0.5 * std::sin((x * 7.0 - 3.3) * turn); }), 1);
    EXPECT_LE(WorstStep(pixels, 1, [&](double x) { return 0.5 + 0.5 * std::cos((x * 7.0 - 3.3) * turn); }), 1);
    EXPECT_LE(WorstStep(pixels, 2, [&](double x) { return 0.5 + 0.5 * std::sin((x * 5.0 + 731.1) * turn); }), 1);
}
