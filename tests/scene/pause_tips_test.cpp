// The pause screen of a drive shows a tip card drawn at random from the packaged set, beside the
// menu card and whole on the screen, and the menu still answers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "drive_test_util.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "scene/pause_menu.h"
#include "world/props.h"

using namespace drive_test;
using jl::InputEvent;
using jl::InputEvents;

namespace {

// Names under "hud/tips/". A card showing a picture that isn't listed here leaves `which` empty
// and fails the test, so a new tip needs its entry too.
const char* const kTips[] = {"wipers", "lamps", "camera", "indicators", "crossing", "teleport"};

class PauseTips : public ::testing::Test {
protected:
    // Loads a new drive and pauses it with Escape, pressed in one frame and released in the next.
    // The seed is set after the reset and before the load, so a draw made from loading onwards
    // follows it.
    void Start(unsigned seed) {
        ResetGameState();
        jl::Random::InitState(seed);
        ASSERT_TRUE(run.LoadScene("Drive"));
        run.Step(2);
        InputEvents::Push(InputEvent::Key("escape", true));
        run.Step(1);
        InputEvents::Push(InputEvent::Key("escape", false));
        run.Step(1);
        // The caller reads screen rectangles without another step, so the layout is brought up to
        // date here.
        jl::Canvas::ForceUpdateCanvases();
    }
    static jl::Rect RectOf(const jl::Transform& t) {
        return t.gameObject().GetComponent<jl::RectTransform>()->screenRect();
    }

    jl::HeadlessRunner run{1.0f / 50};
};

// The comparisons are strict, so rectangles that only share an edge don't overlap: with a.x = 0,
// a.w = 10 and b.x = 10, the test 10 < 10 fails.
bool Overlap(const jl::Rect& a, const jl::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

TEST_F(PauseTips, ACardFromTheSetBesideTheMenuOnScreen) {
    std::set<std::string> shown;
    // Fixed seeds keep the draws repeatable. Every pass loads the scene again on the same runner.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        Start(seed);
        auto* pause = Named("PauseMenu")->GetComponent<PauseMenu>();
        ASSERT_TRUE(pause->paused());
        jl::GameObject* card = Named("TipCard");
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->activeInHierarchy()) << "shown with the pause screen";
        ASSERT_NE(card->GetComponent<RandomImage>(), nullptr);
        const jl::Texture* sprite = card->GetComponent<jl::Image>()->sprite;
        std::string which;
        // Matched by pointer, which relies on Load returning the same texture for the same name.
        for (const char* tip : kTips)
            if (sprite == jl::Assets::Load<jl::Texture>(std::string("hud/tips/") + tip)) which = tip;
        ASSERT_FALSE(which.empty()) << "a picture of the set";
        shown.insert(which);

        const jl::Rect tip = RectOf(card->transform());
        const jl::Transform* menu = Named("PausePanel")->transform().Find("Card");
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(Overlap(tip, RectOf(*menu))) << "beside the menu card, not over it";
        EXPECT_TRUE(tip.x >= 0 && tip.y >= 0 && tip.x + tip.w <= jl::Screen::width() &&
                    tip.y + tip.h <= jl::Screen::height())
            << "whole on the screen";

        jl::Canvas::ForceUpdateCanvases();
        const jl::Rect resume = RectOf(*menu->Find("Resume"));
        const jl::Vec2 centre{resume.x + resume.w / 2, resume.y + resume.h / 2};
        // A tap: finger 0 goes down and up at one point, with a frame for each event.
        InputEvents::Push(InputEvent::Touch(InputEvent::Type::TouchDown, 0, centre));
        run.Step(1);
        InputEvents::Push(InputEvent::Touch(InputEvent::Type::TouchUp, 0, centre));
        run.Step(1);
        EXPECT_FALSE(pause->paused()) << "Resume still answers";
        EXPECT_FALSE(card->activeInHierarchy());
    }
    // A card stuck on one picture would leave a single name in the set.
    EXPECT_GT(shown.size(), 1u) << "the card changes from drive to drive";
}
