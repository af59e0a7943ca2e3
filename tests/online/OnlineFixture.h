#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ReportServer.h"
#include "content/ContentSet.h"
#include "content/GameData.h"
#include "content/ProjectConfig.h"
#include "content/Settings.h"
#include "content/URLs.h"
#include "online/LocalTime.h"
#include "online/OnlineServices.h"
#include "online/StreamFigures.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Node.h"
#include "support/TempDir.h"
#include "support/TestScreen.h"

namespace halvory::test {

// One request the server stored: its path and its fields as they arrived, in order.
struct Received {
    std::string path;
    server::Form form;

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& [name, value] : form)
            names.push_back(name);
        return names;
    }
    std::string Value(const std::string& name) const {
        for (const auto& [field, value] : form) {
            if (field == name)
                return value;
        }
        return "<missing>";
    }
};

// A headless scene on a manual clock, the real maker's server on a free port of 127.0.0.1
// with its own database, the endpoint table pointed at it, an in-memory store, a fixed
// device and a small game (one mode of two levels).
class OnlineTest : public ::testing::Test {
protected:
    OnlineTest() {
        Log::SetEchoToStderr(false);
        DeviceInfo::Install(&device);
        ProjectConfig::currentDevice = Device::PC;
        store.OpenInMemory();
        Prefs::Install(&store);
        server::ServerOptions options;
        options.port = 0;
        options.db = dir / "server.sqlite";
        options.ratePerMinute = 0;
        server = std::make_unique<server::ReportServer>(options);
        std::string error;
        EXPECT_TRUE(server->Open(&error)) << error;
        server->onAccepted = [this](const std::string& path, const server::Form& form) {
            std::lock_guard lock(mutex_);
            received_.push_back({path, form});
        };
        EXPECT_TRUE(server->Start(&error)) << error;
        PointAt("http://127.0.0.1:" + std::to_string(server->Port()));
        Settings::InstallActive(&settings);
        LocalTime::override = [this] { return today; };
    }

    ~OnlineTest() override {
        managers_ = nullptr;
        screen.reset();
        server->Stop();
        StreamFigures::source = nullptr;
        LocalTime::override = nullptr;
        Settings::InstallActive(nullptr);
        URLs::SetRawValues();
        Prefs::Install(nullptr);
        DeviceInfo::Install(nullptr);
        ProjectConfig::currentDevice = Device::PC;
        Log::SetEchoToStderr(true);
    }

    // The endpoint table deciphered and pointed at `origin`.
    void PointAt(const std::string& origin) {
        URLs::DecryptAllEntries(settings.GetString("local_encryption_key"));
        ASSERT_TRUE(URLs::SetServerOrigin(origin));
    }

    // An origin where nothing listens: connections are refused at once.
    static std::string ClosedOrigin() {
        const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(sock);
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }

    // The game model (one mode, `levels` levels, `stars` of them solved) and the online client.
    GameData& BuildGame(int levels = 2, int stars = 0) {
        ContentSet content;
        PackSpawner* mode = content.AddRecord("Main");
        NuevoPack pack;
        pack.packId = "pack";
        for (int i = 0; i < levels; ++i)
            pack.imagenesPack.emplace_back("pictures/0" + std::to_string(i) + "_L" + std::to_string(i) +
                                           ".png");
        mode->listaPacks.push_back(std::move(pack));
        content.pcGamemodes.push_back(mode);
        content.mobileGamemodes.push_back(mode);
        Node* node = screen->root()->AddChild("GameData");
        GameData* data = node->AddComponent<GameData>(std::move(content));
        data->ChangeToGamemode(0);
        for (int i = 0; i < stars; ++i)
            data->AddStarToGamemode(0);
        managers_ = screen->root()->AddChild("Managers");
        managers_->AddComponent<OnlineServices>();
        return *data;
    }

    template <class T>
    T* Add() {
        return managers_->AddChild(typeid(T).name())->template AddComponent<T>();
    }

    // Frames until `done`, for at most 10 s of real time. Game time stands still meanwhile,
    // so waiting for the network counts no play minutes and fires no timer.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            screen->Step(0.0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // Frames until no request is in flight (the answers are in).
    bool Settle() {
        screen->Steps(2, 0.0);  // new behaviours start and send first
        return RunUntil([] {
                   return !OnlineServices::instance || OnlineServices::instance->http().InFlight() == 0;
               }) &&
               (screen->Steps(2, 0.0), true);
    }

    std::vector<Received> ReceivedAt(const std::string& pathEnd) {
        std::lock_guard lock(mutex_);
        std::vector<Received> out;
        for (const Received& r : received_) {
            if (r.path.ends_with(pathEnd))
                out.push_back(r);
        }
        return out;
    }

    TempDir dir;
    FixedDeviceInfo device{"device-A"};
    PrefsStore store;
    Settings settings;
    DateTime today{2026, 12, 25, 10, 30, 0};
    std::unique_ptr<server::ReportServer> server;
    std::unique_ptr<TestScreen> screen = std::make_unique<TestScreen>();

private:
    Node* managers_ = nullptr;
    std::mutex mutex_;
    std::vector<Received> received_;
};

}  // namespace halvory::test
