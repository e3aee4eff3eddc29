// Paragraphs kept from one frame to the next while the shaping faces are
// still being registered (the script fonts load beside the first frames):
// a paragraph kept before its script's face came must not stay unshaped.
// A process of its own, as the face registry is the process's.
#include <gtest/gtest.h>

#include <string>

#include "shape/display_paragraph.h"
#include "shape/shaping.h"
#include "shape_fixtures.h"

namespace bw {
namespace {

using namespace bw::test;

std::string drawn(const FlowParagraph& para) {
    std::string out;
    for (const FlowRun& r : para.runs) out += r.text;
    return out;
}

TEST(DisplayParagraphFaces, AFaceRegisteredLaterReshapesKeptParagraphs) {
    char32_t cursor = PUA_PLANE15_START;
    const TestFace arabic = make_test_face("truetype/noto/NotoSansArabic-Regular.ttf", {Script::Arabic}, cursor);
    const TestFace devanagari =
        make_test_face("truetype/noto/NotoSansDevanagari-Regular.ttf", {Script::Devanagari}, cursor);
    const std::string hindi = "नमस्ते क्षत्रिय";
    FlowRun run;
    run.text = hindi;
    const FlowRun runs[] = {run};

    register_shape_face(arabic.face);
    EXPECT_EQ(drawn(display_paragraph(runs, flow::BaseDirection::Auto)), hindi);  // no face for it yet

    register_shape_face(devanagari.face);
    const std::string shaped = shape_one_direction(hindi, false);
    ASSERT_NE(shaped, hindi);
    EXPECT_EQ(drawn(display_paragraph(runs, flow::BaseDirection::Auto)), shaped);
}

}  // namespace
}  // namespace bw
