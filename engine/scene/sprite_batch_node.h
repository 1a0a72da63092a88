#pragma once

#include <string>

#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace eng {

// A node whose children (and their children) all draw from one texture, so the renderer can
// draw the whole subtree in one batch. It sits at (0, 0) with no content of its own; a child
// with another texture still draws, with a log line.
class SpriteBatchNode : public Node {
  public:
    // From a picture file (through the texture cache); null and a log line on failure.
    static RefPtr<SpriteBatchNode> create(const std::string& file, int capacity = 29);
    static RefPtr<SpriteBatchNode> createWithTexture(Texture2D* texture, int capacity = 29);
    static RefPtr<SpriteBatchNode> create(Texture2D* texture, int capacity = 29) {
        return createWithTexture(texture, capacity);
    }

    Texture2D* texture() const { return texture_.get(); }
    int capacity() const { return capacity_; }

    void addChild(Node* child, int z, int tag) override;
    using Node::addChild;
    const char* className() const override { return "SpriteBatchNode"; }
    void dumpFields(Json::Value& out) const override;

  protected:
    SpriteBatchNode() { markAsBatchNode(); }
    bool initWithTexture(Texture2D* texture, int capacity);

  private:
    RefPtr<Texture2D> texture_;
    int capacity_ = 0;
};

}  // namespace eng
