#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenFixture.h"
#include "platform/log/Log.h"
#include "platform/tween/Animator.h"

namespace halvory::test {
namespace {

using Strings = std::vector<std::string>;

// States whose clips write the state's time into the node: x = normalized, y = seconds,
// and the scale tells which state posed it.
class AnimatorTest : public TweenTest {
protected:
    AnimatorTest() {
        node = scene.CreateNode("star");
        anim = node->AddComponent<Animator>();
        anim->AddState("Idle", 1.0f, Mark(1.0f), true);
        anim->AddState("Won", 0.5f, Mark(2.0f)).next = "Idle";
        anim->AddState("Pop", 0.2f, Mark(3.0f));
        anim->OnStateEnd.Subscribe([this](const std::string& s) { ended.push_back(s); });
    }
    static AnimatorClip Mark(float scale) {
        return [scale](Node& n, ClipTime t) {
            n.rect().anchoredPosition = {t.normalized, t.seconds};
            n.rect().localScale = {scale, scale, scale};
        };
    }
    float Normalized() const { return node->rect().anchoredPosition.x; }
    float Scale() const { return node->rect().localScale.x; }

    Node* node = nullptr;
    Animator* anim = nullptr;
    Strings ended;
};

TEST_F(AnimatorTest, DefaultStateLoopsAndAClampedStateEndsOnceThenMovesOn) {
    Frame(0.1);  // the first step enters the default state at its start
    EXPECT_EQ(anim->GetCurrentStateName(), "Idle");
    Frames(14, 0.1);
    EXPECT_NEAR(Normalized(), 0.4f, 1e-4f);  // 1.4 s into a 1 s loop
    EXPECT_NEAR(anim->NormalizedTime(), 1.4f, 1e-4f);
    EXPECT_TRUE(ended.empty());

    anim->Play("Won");  // poses at once
    EXPECT_TRUE(anim->IsInState("Won"));
    EXPECT_EQ(Scale(), 2.0f);
    EXPECT_EQ(Normalized(), 0.0f);
    Frames(3, 0.1);
    EXPECT_NEAR(Normalized(), 0.6f, 1e-4f);
    Frames(2, 0.1);
    EXPECT_EQ(ended, (Strings{"Won"}));
    EXPECT_TRUE(anim->IsInState("Idle"));
    Frames(10, 0.1);
    EXPECT_EQ(ended, (Strings{"Won"}));

    // A clamped state with nowhere to go holds its last pose and reports its end once.
    anim->Play("Pop", 0.5f);
    EXPECT_NEAR(Normalized(), 0.5f, 1e-4f);
    Frames(5, 0.1);
    EXPECT_EQ(Normalized(), 1.0f);
    EXPECT_EQ(anim->NormalizedTime(), 1.0f);
    EXPECT_EQ(ended, (Strings{"Won", "Pop"}));
    anim->Play("Pop");  // playing it again restarts it
    Frames(2, 0.1);
    EXPECT_EQ(ended, (Strings{"Won", "Pop", "Pop"}));
}

TEST_F(AnimatorTest, TriggersFollowTransitionsFromTheStateOrFromAny) {
    anim->AddTransition("Idle", "Win", "Won");
    anim->AddTransition(std::string(Animator::kAnyState), "PopUp", "Pop");
    Frame();
    anim->SetTrigger("Win");
    EXPECT_TRUE(anim->IsInState("Idle"));  // taken on the next step
    Frame();
    EXPECT_TRUE(anim->IsInState("Won"));
    EXPECT_EQ(Normalized(), 0.0f);
    EXPECT_FALSE(anim->IsTriggerSet("Win"));

    anim->SetTrigger("Win");  // no transition from Won: waits until one can take it
    Frame();
    EXPECT_TRUE(anim->IsInState("Won"));
    EXPECT_TRUE(anim->IsTriggerSet("Win"));
    anim->ResetTrigger("Win");
    Frames(5);  // Won ends and goes back to Idle; the dropped trigger does nothing
    EXPECT_TRUE(anim->IsInState("Idle"));

    anim->SetTrigger("PopUp");
    Frame();
    EXPECT_TRUE(anim->IsInState("Pop"));
    Frame();
    anim->SetTrigger("PopUp");  // from any state, itself included: restarts
    Frame();
    EXPECT_TRUE(anim->IsInState("Pop"));
    EXPECT_EQ(Normalized(), 0.0f);
    EXPECT_EQ(ended, (Strings{"Won"}));
}

TEST_F(AnimatorTest, CrossFadeBlendsTheTransformAndSwitchesAtOnce) {
    Frame();
    anim->CrossFade("Pop", 0.2f);
    EXPECT_TRUE(anim->IsInState("Pop"));
    EXPECT_TRUE(anim->IsInTransition());
    EXPECT_EQ(Scale(), 1.0f);  // still all of the old pose
    Frame(0.1);
    EXPECT_NEAR(Scale(), 2.0f, 1e-4f);  // halfway between 1 and 3
    Frame(0.1);
    EXPECT_EQ(Scale(), 3.0f);
    EXPECT_FALSE(anim->IsInTransition());
}

TEST_F(AnimatorTest, ReEnablingReturnsToTheDefaultUnlessAStateWasPlayedMeanwhile) {
    anim->AddTransition("", "PopUp", "Pop");
    Frame();
    anim->Play("Won");
    node->SetActive(false);
    anim->SetTrigger("PopUp");  // dropped with the reset
    node->SetActive(true);
    EXPECT_EQ(anim->GetCurrentStateName(), "Idle");
    Frame();
    EXPECT_TRUE(anim->IsInState("Idle"));

    node->SetActive(false);
    anim->Play("Pop");
    node->SetActive(true);
    EXPECT_TRUE(anim->IsInState("Pop"));
}

TEST_F(AnimatorTest, UnknownStateIsLoggedAndChangesNothing) {
    Strings warnings;
    auto sub = Subscription(Log::OnMessage(), [&](LogType type, const std::string& m, const std::string&) {
        if (type == LogType::Warning)
            warnings.push_back(m);
    });
    Frame();
    anim->Play("Nope");
    anim->CrossFade("Nope", 0.1f);
    EXPECT_TRUE(anim->IsInState("Idle"));
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("'star' has no state 'Nope'"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace halvory::test
