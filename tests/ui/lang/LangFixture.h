/*
 * Lets a language test run without real time, a real device or saved settings. A test builds
 * sheets with SheetText, hands them to Make, and moves on with Frame, which advances the manual
 * clock before it steps the loop; the log messages sent meanwhile are collected for Logged to
 * search.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"
#include "ui/lang/LanguageManager.h"

namespace halvory::test {

// One sheet row: id and the five texts in the column order of the header below.
struct Row {
    std::string id, en, es, pt, it, fr;
};

// Cells are joined with tabs and not escaped, so a text must hold no tab or line break.
inline std::string SheetText(const std::vector<Row>& rows,
                             std::string header = "|\tID\tEnglish\tSpanish\tPortuguese\tItalian\tFrench\n") {
    std::string text = std::move(header);
    for (const Row& r : rows)
        text += "|\t" + r.id + "\t" + r.en + "\t" + r.es + "\t" + r.pt + "\t" + r.it + "\t" + r.fr + "\n";
    return text;
}

// A fresh scene, an empty store, a fake device and the log lines of the test.
class LangTest : public ::testing::Test {
protected:
    LangTest() {
        loop.SetFrameCap(0);
        // The store is shared by the whole process, so a language saved by an earlier test would
        // otherwise carry over.
        Prefs::DeleteAll();
        DeviceInfo::Install(&device);
        Log::SetEchoToStderr(false);
    }
    ~LangTest() override {
        // The installed pointer is to a member, so it is withdrawn while device still exists.
        DeviceInfo::Install(nullptr);
        Log::SetEchoToStderr(true);
    }

    LanguageManager* Make(std::vector<std::string> sheetTexts) {
        return scene.CreateNode("LanguageManager")
            ->AddComponent<LanguageManager>(LanguageManager::SheetsFromTexts(std::move(sheetTexts)));
    }

    bool Logged(const std::string& line) const {
        for (const auto& l : logs) {
            if (l == line)
                return true;
        }
        return false;
    }

    FixedDeviceInfo device{"test-device"};
    std::vector<std::string> logs;
    // Its handler writes to logs, so it is declared after logs and destroyed before it.
    Subscription logSubscription{Log::OnMessage(), [this](LogType, const std::string& message,
                                                          const std::string&) { logs.push_back(message); }};
    Scene scene;
    ManualClock clock;
    FrameLoop loop{scene, clock};

    void Frame(double dt = 0.1) {
        clock.Advance(dt);
        loop.Step();
    }
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }
};

}  // namespace halvory::test
