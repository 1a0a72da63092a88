// The demonstration shown until the game's own screens exist: a scene built with the engine
// alone that uses a sheet, batch and plain sprites, both kinds of label, a menu of image
// items, touches, the back key and one action of every kind.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "desktop/app_factory.h"
#include "desktop/demo/demo_assets.h"
#include "engine/actions/action_manager.h"
#include "engine/actions/actions.h"
#include "engine/actions/animate.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/input/menu.h"
#include "engine/input/menu_item.h"
#include "engine/platform/director.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/label_bmfont.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_batch_node.h"

namespace {

using namespace eng;

// The game's face if the built resources have it, else a system face with Latin and CJK.
std::string pickFont() {
    FileUtils& files = FileUtils::shared();
    std::string built = files.resourceRoot() + "/config/FrLt DFGirl.ttf";
    std::error_code ec;
    if (std::filesystem::exists(built, ec)) return built;
    for (const char* f : {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(f, ec)) return f;
    // An empty path is a valid answer: build then makes no TrueType labels and writeDemoAssets no
    // bitmap font.
    return {};
}

// Holds the whole picture. Its node members are bare pointers into the tree, set while building
// and left null when a picture, frame or font could not be loaded, so each use tests them first.
// The tree keeps the nodes alive once the local RefPtrs in build are gone.
class DemoLayer : public Layer {
  public:
    static RefPtr<DemoLayer> create(const std::string& font,
                                    const std::vector<std::string>& builtFrames) {
        auto layer = RefPtr<DemoLayer>::adopt(new DemoLayer());
        layer->build(font);
        layer->showBuiltFrames(builtFrames);
        return layer;
    }
    const char* className() const override { return "DemoLayer"; }
    void dumpFields(Json::Value& out) const override {
        out["taps"] = taps_;
        out["paused"] = paused_;
        out["backKeys"] = backKeys_;
    }

    bool onTouchBegan(Touch* touch) override {
        moveFinger(touch->location());
        return true;
    }
    void onTouchMoved(Touch* touch) override { moveFinger(touch->location()); }
    void onTouchEnded(Touch* touch) override {
        if (finger_) finger_->runAction(FadeTo::create(0.3f, 0));
    }
    void keyBackClicked() override {
        ++backKeys_;
        if (status_) status_->setString("back key x" + std::to_string(backKeys_));
    }

  private:
    DemoLayer() = default;

    void moveFinger(Vec2 p) {
        if (!finger_) return;
        // Without this an earlier MoveTo would pull towards an old point and the fade from
        // onTouchEnded would keep lowering the opacity set below.
        finger_->stopAllActions();
        finger_->setOpacity(255);
        finger_->runAction(MoveTo::create(0.08f, p));
    }

    // Adds a sheet frame to `parent` and lists it in animated_, which is how togglePause finds it.
    // Returns null, with nothing added, if the frame is not in the cache; the callers then skip
    // its actions.
    Sprite* frameSprite(Node* parent, const std::string& frame, Vec2 at) {
        RefPtr<Sprite> s = Sprite::createWithSpriteFrameName(frame);
        if (!s) return nullptr;
        s->setPosition(at);
        parent->addChild(s.get());
        animated_.push_back(s.get());
        return s.get();
    }

    RefPtr<Animation> ballAnimation() {
        std::vector<RefPtr<SpriteFrame>> frames;
        // A frame missing from the cache is left out and the rest still play; all four at 0.15 s
        // each give a run of 0.6 s.
        for (int i = 0; i < 4; ++i)
            if (SpriteFrame* f = SpriteFrameCache::shared().spriteFrameByName(
                    "ball_" + std::to_string(i) + ".png"))
                frames.emplace_back(f);
        return Animation::create(frames, 0.15f);
    }

    // Each part stands alone: a picture or font that fails to load removes that part and the rest
    // is still built. The frames of demo_sheet.plist must be in the cache before this runs.
    void build(const std::string& font) {
        setTouchEnabled(true);
        setTouchMode(TouchMode::OneByOne);
        setKeypadEnabled(true);

        if (RefPtr<Sprite> back = Sprite::create("backdrop.png")) {
            back->setPosition(160, 256);
            addChild(back.get(), -10);
        }

        RefPtr<SpriteBatchNode> batch = SpriteBatchNode::create("demo_sheet.png", 16);
        if (batch) {
            addChild(batch.get(), 0, 1);
            Node* b = batch.get();
            // Moves, and a sequence of them back and forth for ever.
            if (Sprite* s = frameSprite(b, "ball_0.png", {40, 380}))
                s->runAction(RepeatForever::create(Sequence::create(
                    {MoveBy::create(1.0f, {80, 0}), MoveTo::create(1.0f, {40, 380})})));
            // Rotation by and to; scale to and by; all in one spawn, repeated three times.
            if (Sprite* s = frameSprite(b, "ball_1.png", {160, 380})) {
                s->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
                // Runs beside the endless turn as a second action. Each pass goes from 1 to 1.5,
                // is halved to 0.75 and returns to 1, so the next pass starts from the same size;
                // three passes take 3.9 s.
                s->runAction(Repeat::create(
                    Sequence::create({ScaleTo::create(0.5f, 1.5f), ScaleBy::create(0.5f, 0.5f),
                                      ScaleTo::create(0.3f, 1.0f, 1.0f)}),
                    3));
            }
            // Jumps, with a delay between, and a rotate-to at the end of each round.
            if (Sprite* s = frameSprite(b, "ball_2.png", {260, 380}))
                s->runAction(RepeatForever::create(
                    Sequence::create({JumpBy::create(0.8f, {0, 0}, 30, 2), DelayTime::create(0.3f),
                                      JumpTo::create(0.6f, {260, 380}, 15, 1),
                                      RotateTo::create(0.2f, 45), RotateTo::create(0.2f, 0)})));
            // Fades; a call-back with the node counts the rounds.
            if (Sprite* s = frameSprite(b, "ball_3.png", {40, 300}))
                s->runAction(RepeatForever::create(Sequence::create(
                    {FadeOut::create(0.6f), FadeIn::create(0.6f), FadeTo::create(0.4f, 128),
                     FadeTo::create(0.4f, 255), CallFuncN::create([this](Node* n) {
                         // One round of fades lasts 2 s. The count goes on without a label, and
                         // the test is made at call time because rounds_label_ is set further down
                         // in build, after this action was made.
                         ++rounds_;
                         if (rounds_label_)
                             rounds_label_->setString("rounds " + std::to_string(rounds_));
                     })})));
            // Frame animation, with the first frame restored after each run.
            if (Sprite* s = frameSprite(b, "ball_0.png", {160, 300}))
                if (RefPtr<Animation> anim = ballAnimation())
                    s->runAction(RepeatForever::create(Sequence::create(
                        {Animate::create(anim.get(), true), DelayTime::create(0.4f)})));
            // Hide, show and place: blinks in two spots.
            if (Sprite* s = frameSprite(b, "ring.png", {260, 300}))
                s->runAction(RepeatForever::create(Sequence::create(
                    {DelayTime::create(0.5f), Hide::create(), DelayTime::create(0.3f),
                     Place::create({230, 300}), Show::create(), DelayTime::create(0.5f),
                     Place::create({260, 300})})));
            // A frame stored rotated in the sheet, turning.
            if (Sprite* s = frameSprite(b, "bar.png", {290, 200}))
                s->runAction(RepeatForever::create(RotateBy::create(4.0f, -360)));
            // Set only here, so without a batch both shootStar and the second loop of togglePause
            // do nothing.
            batch_ = b;
        }
        // Stars shot across every 1.5 s that remove themselves at the end (CallFunc + RemoveSelf).
        runAction(RepeatForever::create(Sequence::create(
            {CallFunc::create([this] { shootStar(); }), DelayTime::create(1.5f)})));
        // The star timer runs on the layer itself, so the layer must be listed too or pausing
        // would go on launching stars.
        animated_.push_back(this);

        if (!font.empty()) {
            if (RefPtr<LabelTTF> title = LabelTTF::create("Zimble engine demo", font, 22)) {
                title->setPosition(160, 480);
                title->setColor({255, 240, 200});
                addChild(title.get(), 5);
            }
            if (RefPtr<LabelTTF> status = LabelTTF::create("tap, drag, Esc", font, 14)) {
                status->setPosition(160, 455);
                addChild(status.get(), 5);
                status_ = status.get();
            }
        }
        // The label's text changes later, so each character of "rounds " and the digits must be
        // among those writeBitmapFont draws.
        if (RefPtr<LabelBMFont> rounds = LabelBMFont::create("rounds 0", "demo_font.fnt")) {
            rounds->setPosition(160, 240);
            addChild(rounds.get(), 5);
            rounds_label_ = rounds.get();
        }

        RefPtr<MenuItemImage> pause = MenuItemImage::create(
            "button_normal.png", "button_pressed.png", [this](Node*) { togglePause(); });
        RefPtr<MenuItemImage> tap = MenuItemImage::create("button_normal.png", "button_pressed.png",
                                                          [this](Node*) { countTap(); });
        if (pause && tap) {
            pause->setPosition(100, 80);
            tap->setPosition(220, 80);
            if (!font.empty()) {
                pauseCaption_ = caption(pause.get(), "Pause", font);
                caption(tap.get(), "Tap", font);
            }
            RefPtr<Menu> menu = Menu::create({pause.get(), tap.get()});
            addChild(menu.get(), 10, 2);
        }

        if (RefPtr<Sprite> finger = Sprite::create("finger.png")) {
            finger->setOpacity(0);
            finger->setPosition(160, 160);
            addChild(finger.get(), 20);
            finger->setTag(7);
            finger_ = finger.get();
        }
    }

    // A row of frames from the built game art, when it exists, to look at.
    void showBuiltFrames(const std::vector<std::string>& names) {
        // Six fit: with steps of 50 from 35 the last one stands at 285, inside the width of 320.
        size_t count = std::min<size_t>(names.size(), 6);
        for (size_t i = 0; i < count; ++i) {
            RefPtr<Sprite> s = Sprite::createWithSpriteFrameName(names[i]);
            if (!s) continue;
            s->setPosition(35 + 50 * float(i), 140);
            Size size = s->contentSize();
            float longest = std::max(size.width, size.height);
            // Shrinks only: a frame 88 long gets scale 0.5, one of 44 or less keeps its own size.
            // With 50 between centres, 44 leaves a gap of 6.
            if (longest > 44) s->setScale(44 / longest);
            addChild(s.get(), 3);
        }
    }

    LabelTTF* caption(Node* item, const std::string& text, const std::string& font) {
        RefPtr<LabelTTF> label = LabelTTF::create(text, font, 14);
        if (!label) return nullptr;
        label->setPosition(item->contentSize().width / 2, item->contentSize().height / 2);
        item->addChild(label.get(), 1);
        return label.get();
    }

    // Called by the layer's endless timer. A star is not put in animated_: it removes itself after
    // 1.2 s, and a bare pointer kept there would then dangle.
    void shootStar() {
        if (!batch_) return;
        RefPtr<Sprite> star = Sprite::createWithSpriteFrameName("star.png");
        if (!star) return;
        // From x = -20 to 340, so a star 32 wide starts and ends wholly outside the 320 of the
        // backdrop.
        star->setPosition(-20, 150);
        batch_->addChild(star.get());
        star->runAction(Sequence::create(
            {Spawn::create({MoveTo::create(1.2f, {340, 200}), RotateBy::create(1.2f, 540)}),
             RemoveSelf::create()}));
    }

    // Pausing is per node, so the running ones are visited one by one. paused_ is flipped first
    // and decides for both loops, so sprites that are in animated_ and in the batch get the same
    // call twice rather than being switched back. finger_ is in neither, so the marker still
    // follows touches during a pause.
    void togglePause() {
        paused_ = !paused_;
        ActionManager& actions = Director::shared().actionManager();
        for (Node* n : animated_) {
            if (paused_)
                actions.pauseTarget(n);
            else
                actions.resumeTarget(n);
        }
        // This pass reaches the stars in flight, which animated_ does not hold.
        if (batch_)
            for (const auto& child : batch_->children()) {
                if (paused_)
                    actions.pauseTarget(child.get());
                else
                    actions.resumeTarget(child.get());
            }
        if (pauseCaption_) pauseCaption_->setString(paused_ ? "Resume" : "Pause");
        eng::log("Demo: animations %s", paused_ ? "paused" : "resumed");
    }

    void countTap() {
        ++taps_;
        AudioEngine::shared().playEffect("click.wav");
        if (status_) status_->setString("taps: " + std::to_string(taps_));
    }

    // Bare pointers with no removal from the list, so add only nodes that live as long as the
    // layer.
    std::vector<Node*> animated_;  // nodes with running actions (children of this layer)
    Node* batch_ = nullptr;
    Sprite* finger_ = nullptr;
    LabelTTF* status_ = nullptr;
    LabelTTF* pauseCaption_ = nullptr;
    LabelBMFont* rounds_label_ = nullptr;
    int taps_ = 0, rounds_ = 0, backKeys_ = 0;
    bool paused_ = false;
};

// Owns the temporary folder for the generated files, from launch to destruction, and sets up
// resources in the order the layer needs: files written, search paths set, frames loaded, scene
// run.
class DemoApplication : public Application {
  public:
    ~DemoApplication() override {
        std::error_code ec;
        // Empty when the launch never got a folder; then nothing is removed. A failed removal is
        // reported in ec instead of being thrown from the destructor.
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

    bool applicationDidFinishLaunching() override {
        // mkdtemp writes the folder's name over the six X, so this must be a writable array; the
        // result points into it and is copied to dir_ before the array goes.
        char pattern[] = "/tmp/zimble-demo-XXXXXX";
        const char* tmp = mkdtemp(pattern);
        if (!tmp) {
            logWarning("Demo: cannot make a folder for its pictures");
            return false;
        }
        dir_ = tmp;
        std::string font = pickFont();
        if (font.empty()) logWarning("Demo: no TrueType font found; the labels stay empty");
        // Must come before the sheet is loaded below. The result is not needed to go on, because
        // the layer leaves out what it cannot load.
        writeDemoAssets(dir_, font);
        // The demo's own pictures first, then the built resources.
        FileUtils::shared().setSearchPaths({dir_ + "/", "image/", "config/", ""});
        SpriteFrameCache& frames = SpriteFrameCache::shared();
        frames.addSpriteFramesWithFile("demo_sheet.plist");
        // The built game art too, when the resources hold it.
        std::vector<std::string> builtFrames;
        if (FileUtils::shared().isFileExist("game/images.plist")) {
            // Names known before the load are kept so that only the new ones go on show, not the
            // demo's own such as ball_0.png. binary_search below needs this list sorted.
            std::vector<std::string> before = frames.frameNames();
            if (frames.addSpriteFramesWithFile("game/images.plist"))
                for (const std::string& name : frames.frameNames())
                    if (!std::binary_search(before.begin(), before.end(), name))
                        builtFrames.push_back(name);
        }

        RefPtr<Scene> scene = Scene::create();
        RefPtr<DemoLayer> layer = DemoLayer::create(font, builtFrames);
        scene->addChild(layer.get(), 0, 0);
        Director::shared().runWithScene(scene.get());
        log("Demo: running");
        return true;
    }
    void applicationDidEnterBackground() override {
        Director::shared().stopAnimation();
        AudioEngine::shared().pauseBackgroundMusic();
        AudioEngine::shared().pauseAllEffects();
    }
    void applicationWillEnterForeground() override {
        Director::shared().startAnimation();
        AudioEngine::shared().resumeBackgroundMusic();
        AudioEngine::shared().resumeAllEffects();
    }

  private:
    // Without a slash at the end: the search path and the writers add their own.
    std::string dir_;
};

}  // namespace

std::unique_ptr<Application> createDemoApplication() { return std::make_unique<DemoApplication>(); }
