#pragma once

#include "engine/scene/node.h"

namespace eng {

// The root of what the Director runs. It covers the design area (content size = design size),
// and its position is its bottom-left corner.
class Scene : public Node {
  public:
    static RefPtr<Scene> create();
    const char* className() const override { return "Scene"; }

  protected:
    Scene();
    ~Scene() override = default;
};

}  // namespace eng
