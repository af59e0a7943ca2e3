#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/PackSpawner.h"

namespace halvory {

// The authored content of a run: every game-mode record, the device lists that name them,
// and the localisation sheets in loading order. The records are owned here; the lists
// point into them, so a record may sit in several lists.
struct ContentSet {
    std::filesystem::path assetsRoot;
    std::vector<std::filesystem::path> languageSheets;  // resolved, in order
    std::vector<std::unique_ptr<PackSpawner>> records;
    std::vector<PackSpawner*> pcGamemodes;
    std::vector<PackSpawner*> mobileGamemodes;
    std::vector<PackSpawner*> pcAfkGamemodes;
    std::vector<PackSpawner*> mobileAfkGamemodes;
    std::vector<PackSpawner*> onlyEmojisAfkGamemode;
    // Why the content cannot be played at all (missing, unreadable, empty, not JSON, no game
    // mode), naming the file; empty when it can. The game shows it instead of empty screens.
    std::string unusable;

    PackSpawner* AddRecord(std::string name) {
        records.push_back(std::make_unique<PackSpawner>());
        records.back()->name = std::move(name);
        return records.back().get();
    }
    PackSpawner* FindRecord(const std::string& name) const {
        for (const auto& record : records) {
            if (record->name == name)
                return record.get();
        }
        return nullptr;
    }
};

}  // namespace halvory
