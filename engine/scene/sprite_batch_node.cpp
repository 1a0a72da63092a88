/*
 * Groups children that share one texture under a node marked as a batch for the renderer. Both
 * ways of creating it pass through initWithTexture, so a batch is handed out only with a texture
 * set.
 */
#include "engine/scene/sprite_batch_node.h"

#include "engine/base/log.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/sprite.h"

namespace eng {

RefPtr<SpriteBatchNode> SpriteBatchNode::create(const std::string& file, int capacity) {
    Texture2D* texture = TextureCache::shared().addImage(file);
    if (!texture) {
        logWarning("SpriteBatchNode: can't load texture %s", file.c_str());
        return nullptr;
    }
    return createWithTexture(texture, capacity);
}

RefPtr<SpriteBatchNode> SpriteBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    auto batch = RefPtr<SpriteBatchNode>::adopt(new SpriteBatchNode());
    if (!batch->initWithTexture(texture, capacity)) return nullptr;
    return batch;
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, int capacity) {
    if (!texture) {
        logWarning("SpriteBatchNode: null texture");
        return false;
    }
    texture_ = texture;
    // A zero or negative capacity falls back to the default, which also keeps the growth formula
    // in addChild above zero.
    capacity_ = capacity > 0 ? capacity : 29;
    return true;
}

void SpriteBatchNode::addChild(Node* child, int z, int tag) {
    if (!child) return;
    // Only direct sprite children are compared, and only at this moment; a sprite with no frame
    // has a null texture and is logged too.
    if (auto* sprite = dynamic_cast<Sprite*>(child)) {
        if (sprite->texture() != texture_.get())
            logWarning("SpriteBatchNode: child %s uses another texture than %s",
                       sprite->frameName().c_str(), texture_->key().c_str());
    }
    // Comes first so that the count below includes the new child. The 30th child exceeds a
    // capacity of 29, which becomes 29 * 4 / 3 + 1 = 39.
    Node::addChild(child, z, tag);
    // The capacity only grows, as the children need.
    if (static_cast<int>(childrenCount()) > capacity_) capacity_ = capacity_ * 4 / 3 + 1;
}

void SpriteBatchNode::dumpFields(Json::Value& out) const {
    if (texture_) out["texture"] = texture_->key();
}

}  // namespace eng
