#pragma once

#include "engine/base/types.h"

namespace eng {

// How the design area maps onto the window.
//   ShowAll: one scale for both axes, the whole design area visible and centred, spare edges
//            left empty. ExactFit: each axis stretched to the frame. NoBorder: one scale that
//            fills the frame, the overflow cut off (centred).
enum class ResolutionPolicy { ShowAll, ExactFit, NoBorder };

// The window (frame, in pixels) and the design resolution (points) drawn into it.
class View {
  public:
    View() = default;

    void setFrameSize(Size pixels);
    Size frameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size designResolutionSize() const { return design_; }
    ResolutionPolicy resolutionPolicy() const { return policy_; }

    // Pixels per design point along each axis.
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Where the design area lands, in pixels, origin at the frame's top left (may overflow
    // the frame under NoBorder).
    Rect viewportRect() const;
    // A frame pixel (origin top left, y down) to a design point (origin bottom left, y up).
    Vec2 frameToDesign(Vec2 pixel) const;
    // The inverse of frameToDesign.
    Vec2 designToFrame(Vec2 point) const;
    // The part of the design area that is visible (all of it except under NoBorder).
    Rect visibleDesignRect() const;

  private:
    void update();
    Size frame_{320, 512}, design_{320, 512};
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    float scaleX_ = 1, scaleY_ = 1;
};

}  // namespace eng
