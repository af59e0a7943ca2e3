/*
 * Checks that a coin image follows the current game mode. The component under test subscribes to
 * OnGamemodeChange when the scene runs its starts, sets the picture at once and again after a
 * change, and gives up the subscription when its node is destroyed. The fixture gives two modes an
 * icon and leaves the third without one. Pictures are compared by texture id, which relies on a
 * path loading to the same id each time.
 */
#include <gtest/gtest.h>

#include "ModelFixture.h"
#include "content/AutoSetCoinIcon.h"
#include "platform/render/TextureStore.h"
#include "platform/scene/Image.h"

namespace halvory {
namespace {

using test::AddMode;
using test::LevelNames;

class CoinIcon : public test::ModelTest {
protected:
    GameData& BuildWithIcons() {
        ContentSet content;
        AddMode(content, "Classic", {{LevelNames("A", 2)}})->coinIcon =
            Picture("/assets/pictures/icons/coin_a.png");
        AddMode(content, "Emojis", {{LevelNames("E", 2)}})->coinIcon =
            Picture("/assets/pictures/icons/coin_e.png");
        AddMode(content, "Bare", {{LevelNames("B", 2)}});
        test::ListEverywhere(content);
        return Build(std::move(content));
    }
    static TextureId Texture(const char* path) { return TextureStore::Instance().Load(path); }
};

TEST_F(CoinIcon, FollowsTheCurrentModeUntilDestroyed) {
    GameData& data = BuildWithIcons();
    Node* coin = scene->CreateNode("Coin");
    Image* image = coin->AddComponent<Image>();
    coin->AddComponent<AutoSetCoinIcon>();
    // Other listeners may be there already, so the later counts are compared with this base.
    const std::size_t before = data.OnGamemodeChange.Count();

    scene->RunStarts();
    EXPECT_EQ(image->picture, Texture("/assets/pictures/icons/coin_a.png"));  // no mode chosen: the first
    EXPECT_EQ(data.OnGamemodeChange.Count(), before + 1);
    data.ChangeToGamemode(1);
    EXPECT_EQ(image->picture, Texture("/assets/pictures/icons/coin_e.png"));
    data.ChangeToGamemode(2);
    // Bare has no icon, so the picture of the mode before must be cleared; 0 stands for no
    // texture.
    EXPECT_EQ(image->picture, 0u);

    coin->Destroy();
    scene->FlushDestroyed();
    EXPECT_EQ(data.OnGamemodeChange.Count(), before);
    data.ChangeToGamemode(0);  // nothing left listening
}

TEST_F(CoinIcon, WithoutAnImageOrGameDataNothingFails) {
    {
        scene = std::make_unique<Scene>();
        test::LogLines log;
        scene->CreateNode("Coin")->AddComponent<AutoSetCoinIcon>();
        scene->RunStarts();
        EXPECT_TRUE(log.Contains("no GameData"));
    }
    GameData& data = BuildWithIcons();
    scene->CreateNode("Coin")->AddComponent<AutoSetCoinIcon>();
    scene->RunStarts();
    // No Image sits beside the component here, so the change finds no picture to set.
    data.ChangeToGamemode(1);
    // Torn down in either order: GameData goes first here.
    scene->root()->GetChild(0)->Destroy();
    scene->FlushDestroyed();
    // The coin is destroyed after the GameData it had subscribed to.
    scene.reset();
}

}  // namespace
}  // namespace halvory
