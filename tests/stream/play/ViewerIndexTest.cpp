/*
 * Adds 5000 viewers to a string-keyed index and checks that each is found, that near misses are
 * not, and that a clear empties it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "stream/play/ViewerIndex.h"
#include "stream/play/ViewerInfo.h"

namespace halvory {
namespace {

TEST(ViewerIndex, FindsEveryViewerAcrossGrowthAndNothingElse) {
    std::vector<std::unique_ptr<ViewerInfo>> viewers;
    ViewerIndex index;
    EXPECT_EQ(index.Find("ANYONE"), nullptr);
    for (int i = 0; i < 5000; ++i) {
        viewers.push_back(std::make_unique<ViewerInfo>("VIEWER" + std::to_string(i), ""));
        // The index gets a raw pointer; the viewer stays at its address while the vector
        // reallocates.
        index.Add(viewers.back().get());
    }
    EXPECT_EQ(index.size(), viewers.size());
    for (const auto& viewer : viewers)
        ASSERT_EQ(index.Find(viewer->key), viewer.get()) << viewer->key;
    // Added numbers end at 4999; the others differ by case, length or a blank.
    for (const char* absent : {"", "VIEWER", "VIEWER5000", "viewer1", "VIEWER1 "})
        EXPECT_EQ(index.Find(absent), nullptr) << absent;
    index.Clear();
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.Find("VIEWER1"), nullptr);
}

}  // namespace
}  // namespace halvory
