/*
 * Checks what the device layer does when a platform feature does not apply: objects meant for the
 * other kind of device are hidden, and achievements without a store client are dropped quietly.
 * Both tests build nodes under the fixture's headless screen and let the components act on
 * activation or on a step. The first changes the global ProjectConfig::currentDevice, which the
 * fixture's destructor puts back to PC.
 */
#include "DeviceFixture.h"
#include "content/ContentSet.h"
#include "content/GameData.h"
#include "device/DeviceServices.h"
#include "device/EnableDependingPlatform.h"
#include "device/NotificationController.h"
#include "device/SteamBridge.h"
#include "device/SteamManager.h"
#include "platform/runtime/Node.h"

namespace halvory::test {
namespace {

using SwitchesTest = DeviceTest;

TEST_F(SwitchesTest, ObjectsShowOnlyOnTheirPlatform) {
    struct Case {
        Device device;
        bool pcShown, mobileShown;
    };
    for (const Case& c : {Case{Device::PC, true, false}, Case{Device::Mobile, false, true}}) {
        SCOPED_TRACE(c.device == Device::PC ? "desktop" : "phone");
        ProjectConfig::currentDevice = c.device;
        Node* holder = screen->root()->AddChild("Holder");
        // Kept inactive until the children and the component are in place, so that activation
        // happens once with everything set up.
        holder->SetActive(false);
        Node* pcOnly = holder->AddChild("PcOnly");
        Node* phoneOnly = holder->AddChild("PhoneOnly");
        Node* bothPhone = holder->AddChild("AlsoPhone");
        // Starting from the opposite state means a component that does nothing fails. For
        // Device::Mobile, PcOnly starts active and must end inactive.
        pcOnly->SetActive(!c.pcShown);  // authored the wrong way round
        phoneOnly->SetActive(!c.mobileShown);
        // The nullptr stands for an empty slot in the list, which must be skipped without harm.
        holder->AddComponent<EnableDependingPlatform>(std::vector<Node*>{pcOnly, nullptr},
                                                      std::vector<Node*>{phoneOnly, bothPhone});
        holder->SetActive(true);
        EXPECT_EQ(pcOnly->activeSelf(), c.pcShown);
        EXPECT_EQ(phoneOnly->activeSelf(), c.mobileShown);
        EXPECT_EQ(bothPhone->activeSelf(), c.mobileShown);
        // The old holder is gone before the second case adds its own under the same name.
        holder->Destroy();
        screen->Step();
    }
}

TEST_F(SwitchesTest, NoStoreClientNoNotificationAndAchievementsDroppedWithOneLogLine) {
    ContentSet content;
    auto* data = screen->scene().CreateNode("GameData")->AddComponent<GameData>(std::move(content));
    DeviceServices::Create(screen->root());
    auto* bridge = screen->root()->AddChild("SteamBridge")->AddComponent<SteamBridge>();
    screen->Step();

    EXPECT_FALSE(SteamManager::Initialized());
    EXPECT_EQ(SteamBridge::SharedInstance, nullptr);
    EXPECT_FALSE(bridge->Accomplished("achievement_250levels"));
    ASSERT_NE(NotificationController::instance, nullptr);
    EXPECT_FALSE(NotificationController::instance->IsOpenThroughNotification());

    // Start-up lines are thrown away so that only what the three achievements cause is counted.
    logs.clear();
    data->onAchievement.Invoke("achievement_250levels");
    data->onAchievement.Invoke("achievement_250levels");
    // A different id shows that the line is logged once in all. Three calls give one line, where
    // once per id would give two.
    data->onAchievement.Invoke("achievement_1stream");
    int storeLines = 0;
    for (const auto& line : logs)
        storeLines += line.find("store client") != std::string::npos;
    EXPECT_EQ(storeLines, 1);
}

}  // namespace
}  // namespace halvory::test
