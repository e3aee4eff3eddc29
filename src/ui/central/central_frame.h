#pragma once
// The frame the central lists draw in (the card grid, the search results):
// their content starts 18 × 14 points in from the panel's corner, ends as far
// from its right and bottom edges, and has no item spacing of its own.
//
//   {
//       CentralFrame frame;                    // at the central panel's top-left corner
//       header(app);
//       begin_scroll_area("bw-…-scroll", frame.right(), frame.bottom());
//       …
//       end_scroll_area();
//   }                                          // spacing and width restored
#include <optional>

#include "ui/widgets/screen_layout.h"

namespace bw {

class CentralFrame {
public:
    CentralFrame();
    ~CentralFrame();
    CentralFrame(const CentralFrame&) = delete;
    CentralFrame& operator=(const CentralFrame&) = delete;

    // The content's right and bottom edges (screen).
    float right() const { return right_; }
    float bottom() const { return bottom_; }

private:
    float right_ = 0, bottom_ = 0;
    std::optional<ContentRight> narrow_;
};

}  // namespace bw
