/*
 * Supplies what the model tests share: a recorder for log lines, builders that turn short pack
 * lists into a ContentSet, and a test base that installs a fixed device and an in-memory
 * preference store. A test adds its modes with AddMode, then calls ListEverywhere once, then moves
 * the content into Build, which puts GameData into a fresh scene.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/ContentSet.h"
#include "content/GameData.h"
#include "content/ProjectConfig.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/device/IDeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Scene.h"

namespace halvory::test {

// Log lines written while alive.
class LogLines {
public:
    LogLines() {
        // The handler captures this, which is why copying is deleted and the destructor
        // unsubscribes.
        token_ = Log::OnMessage().Subscribe(
            [this](LogType, const std::string& message, const std::string&) { lines.push_back(message); });
    }
    ~LogLines() { Log::OnMessage().Unsubscribe(token_); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // Counts lines equal to the whole text, unlike Contains, which accepts a part of a line.
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& line : lines)
            n += line == text;
        return n;
    }
    bool Contains(const std::string& part) const {
        for (const auto& line : lines) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<std::string> lines;

private:
    Event<LogType, const std::string&, const std::string&>::Token token_;
};

// Picture names "<prefix>NNN_<prefix>NNN [Df=d]" for `count` levels, difficulty by `difficultyOf`.
inline std::vector<std::string> LevelNames(const std::string& prefix, int count,
                                           const std::function<int(int)>& difficultyOf = {}) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        // Padding to three digits keeps the ids equally long: index 7 with prefix A gives
        // "007_A007 [Df=1]", whose first 8 characters are the id.
        std::string n = std::to_string(i);
        while (n.size() < 3)
            n = "0" + n;
        const int d = difficultyOf ? difficultyOf(i) : 1;
        names.push_back(n + "_" + prefix + n + " [Df=" + std::to_string(d) + "]");
    }
    return names;
}

// The tests fill this by position, as in {names, true}, so the field order matters.
struct PackSpec {
    std::vector<std::string> pictures;  // names without folder or extension
    bool secret = false;
    std::string packId = "pack";
};

inline PackSpawner* AddMode(ContentSet& content, const std::string& name,
                            const std::vector<PackSpec>& packs) {
    PackSpawner* mode = content.AddRecord(name);
    for (const auto& spec : packs) {
        NuevoPack pack;
        pack.packId = spec.packId;
        pack.isSecret = spec.secret;
        for (const auto& picture : spec.pictures)
            pack.imagenesPack.emplace_back("pictures/" + picture + ".png");
        mode->listaPacks.push_back(std::move(pack));
    }
    return mode;
}

// Every mode in both device lists, in order.
inline void ListEverywhere(ContentSet& content) {
    // Lists only the records present now, and a second call would list them twice.
    for (const auto& record : content.records) {
        content.pcGamemodes.push_back(record.get());
        content.mobileGamemodes.push_back(record.get());
    }
}

// A device, a store and a scene holding GameData; every test starts from nothing.
class ModelTest : public ::testing::Test {
protected:
    ModelTest() {
        DeviceInfo::Install(&device);
        ProjectConfig::currentDevice = Device::PC;
        memoryStore.OpenInMemory();
        Prefs::Install(&memoryStore);
    }
    ~ModelTest() override {
        // The scene goes first, while the hooks GameData may use are still installed; as a member
        // it would otherwise outlive them.
        scene.reset();
        Prefs::Install(nullptr);
        DeviceInfo::Install(nullptr);
        ProjectConfig::currentDevice = Device::PC;
    }

    // A fresh scene with a GameData built from `content`.
    GameData& Build(ContentSet content) {
        // The old scene is destroyed before the new one is made, so two GameData objects do not
        // overlap. References taken from an earlier Build are dead from here on.
        scene.reset();
        scene = std::make_unique<Scene>();
        Node* node = scene->CreateNode("GameData");
        return *node->AddComponent<GameData>(std::move(content));
    }

    // The id seeds the level shuffle, so a test that changes it must do so before Build.
    FixedDeviceInfo device{"device-A"};
    PrefsStore memoryStore;
    std::unique_ptr<Scene> scene;
};

}  // namespace halvory::test
