#include "platform/render/TextureStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include "PngFiles.h"
#include "platform/log/Log.h"
#include "support/TempDir.h"

namespace halvory {
namespace {

class TextureStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_.Reset();
        budget_ = store_.BudgetBytes();
    }
    void TearDown() override {
        store_.SetBudgetBytes(budget_);
        store_.Reset();
    }
    // A 64 x 64 picture filled with `c` (16 KiB decoded).
    std::filesystem::path Square(const std::string& name, Color32 c) {
        const auto path = dir_ / name;
        EXPECT_TRUE(test::WritePng(path, 64, 64, [&](int, int) { return c; }));
        return path;
    }

    TextureStore& store_ = TextureStore::Instance();
    std::size_t budget_ = 0;
    test::TempDir dir_;
};

TEST_F(TextureStoreTest, DecodesLazilyIntoRgba) {
    const auto path = dir_ / "grid.png";
    ASSERT_TRUE(test::WritePng(path, 3, 2, [](int x, int y) {
        return Color32{static_cast<std::uint8_t>(x * 100), static_cast<std::uint8_t>(y * 200), 7,
                       static_cast<std::uint8_t>(255 - x)};
    }));
    const TextureId id = store_.Load(path);
    EXPECT_EQ(store_.Load(dir_ / "." / "grid.png"), id);  // same file, same id
    const auto info = store_.GetInfo(id);
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(store_.DecodedBytes(), 0u);  // the size came from the header

    const PixelImage* img = store_.Pixels(id);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(store_.DecodedBytes(), 3u * 2 * 4);
    ASSERT_EQ(img->rgba.size(), 24u);
    const std::uint8_t* p = &img->rgba[(1 * 3 + 2) * 4];  // x 2, y 1
    EXPECT_EQ(p[0], 200);
    EXPECT_EQ(p[1], 200);
    EXPECT_EQ(p[2], 7);
    EXPECT_EQ(p[3], 253);
    EXPECT_TRUE(store_.IsFile(id));
    EXPECT_EQ(store_.PathOf(id).filename(), "grid.png");
}

TEST_F(TextureStoreTest, EvictsLeastRecentlyUsedOverBudgetAndDecodesAgain) {
    const TextureId red = store_.Load(Square("red.png", {255, 0, 0, 255}));
    const TextureId green = store_.Load(Square("green.png", {0, 255, 0, 255}));
    const TextureId blue = store_.Load(Square("blue.png", {0, 0, 255, 255}));
    const std::size_t one = 64 * 64 * 4;
    store_.SetBudgetBytes(2 * one + one / 2);
    ASSERT_NE(store_.Pixels(red), nullptr);
    ASSERT_NE(store_.Pixels(green), nullptr);
    ASSERT_NE(store_.Pixels(red), nullptr);  // red is now more recent than green
    ASSERT_NE(store_.Pixels(blue), nullptr);
    EXPECT_EQ(store_.DecodedBytes(), 2 * one);  // green went

    // Green comes back intact and pushes out the oldest again (red).
    const PixelImage* g = store_.Pixels(green);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->rgba[1], 255);
    EXPECT_EQ(g->rgba[0], 0);
    EXPECT_EQ(store_.DecodedBytes(), 2 * one);
    EXPECT_TRUE(store_.GetInfo(red).valid);  // evicted, not forgotten
    EXPECT_EQ(store_.GetInfo(red).width, 64);

    // A picture bigger than the whole budget still draws while in use.
    store_.SetBudgetBytes(one / 2);
    EXPECT_NE(store_.Pixels(red), nullptr);
    EXPECT_EQ(store_.DecodedBytes(), one);
}

TEST_F(TextureStoreTest, BrokenOrMissingFileIsInvalidAndLoggedOnce) {
    const auto broken = dir_ / "broken.png";
    std::ofstream(broken) << "this is not a picture";
    const auto truncated = dir_ / "truncated.png";
    {
        const auto good = Square("good.png", {1, 2, 3, 255});
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, 40);
    }
    // A header claiming 100000 x 100000 pixels: refused before a decoder allocates 40 GB.
    const auto huge = dir_ / "huge.png";
    {
        const unsigned char head[] = {0x89, 'P', 'N',  'G',  '\r', '\n', 0x1A, '\n', 0,    0,
                                      0,    13,  'I',  'H',  'D',  'R',  0,    1,    0x86, 0xA0,
                                      0,    1,   0x86, 0xA0, 8,    6,    0,    0,    0};
        std::ofstream(huge, std::ios::binary).write(reinterpret_cast<const char*>(head), sizeof head);
    }
    int errors = 0;
    auto token = Log::OnMessage().Subscribe([&](LogType type, const std::string&, const std::string&) {
        if (type == LogType::Error)
            ++errors;
    });
    Log::SetEchoToStderr(false);
    for (const auto& path : {broken, dir_ / "missing.png", huge}) {
        const TextureId id = store_.Load(path);
        EXPECT_FALSE(store_.GetInfo(id).valid) << path;
        EXPECT_EQ(store_.Pixels(id), nullptr) << path;
        EXPECT_EQ(store_.Pixels(id), nullptr) << path;
    }
    // The header is fine, the pixels are not: valid until decoded, then invalid.
    const TextureId cut = store_.Load(truncated);
    EXPECT_EQ(store_.Pixels(cut), nullptr);
    EXPECT_FALSE(store_.GetInfo(cut).valid);
    EXPECT_EQ(store_.Pixels(0), nullptr);
    Log::SetEchoToStderr(true);
    Log::OnMessage().Unsubscribe(token);
    EXPECT_EQ(errors, 4);
}

TEST_F(TextureStoreTest, GeneratedTexturesUpdateAndCountVersions) {
    const TextureId id = store_.Create(4, 4, "scratch");
    EXPECT_FALSE(store_.IsFile(id));
    const auto v1 = store_.Version(id);
    const std::uint8_t white[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                           255, 255, 255, 255, 255, 255, 255, 255};
    store_.Update(id, 3, 3, 2, 2, white);  // only the corner pixel is inside
    EXPECT_EQ(store_.Version(id), v1 + 1);
    const PixelImage* img = store_.Pixels(id);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->rgba[(3 * 4 + 3) * 4 + 3], 255);
    EXPECT_EQ(img->rgba[(2 * 4 + 3) * 4 + 3], 0);
    store_.Update(id, 10, 10, 2, 2, white);  // wholly outside: nothing changes
    EXPECT_EQ(store_.Version(id), v1 + 1);

    // A holder of an older version learns which rows to upload again, as long as the writes
    // since are all known.
    store_.Update(id, 0, 0, 2, 2, white);
    const auto rowsSince = [&](std::uint64_t v) {
        const auto rows = store_.RowsChangedSince(id, v);
        return rows ? std::pair(rows->top, rows->bottom) : std::pair(-1, -1);
    };
    EXPECT_EQ(rowsSince(v1), std::pair(0, 4));
    EXPECT_EQ(rowsSince(v1 + 1), std::pair(0, 2));
    EXPECT_EQ(rowsSince(v1 + 2), std::pair(0, 0));
    for (int i = 0; i < 40; ++i)
        store_.Update(id, 0, 1, 1, 1, white);
    EXPECT_EQ(rowsSince(v1), std::pair(-1, -1));  // too many writes ago: all of it
    EXPECT_EQ(rowsSince(store_.Version(id) - 1), std::pair(1, 2));

    // Generated textures never count against the picture budget.
    store_.SetBudgetBytes(0);
    EXPECT_NE(store_.Pixels(id), nullptr);
    EXPECT_EQ(store_.DecodedBytes(), 0u);

    const auto gen = store_.Generation();
    store_.Reset();
    EXPECT_GT(store_.Generation(), gen);
    EXPECT_EQ(store_.Pixels(id), nullptr);
    EXPECT_GT(store_.Create(1, 1), id);  // ids are not reused
}

TEST_F(TextureStoreTest, PaintedTexturesArePaintedAgainAfterRelease) {
    int painted = 0;
    const auto paint = [&] {
        ++painted;
        PixelImage image{2, 2, std::vector<std::uint8_t>(2 * 2 * 4, 200)};
        return image;
    };
    const TextureId id = store_.CreatePainted(2, 2, paint, "painted");
    EXPECT_EQ(painted, 1);  // at once, as a plain generated texture would be
    EXPECT_FALSE(store_.IsFile(id));
    EXPECT_EQ(store_.GetInfo(id).width, 2);
    ASSERT_NE(store_.Pixels(id), nullptr);
    EXPECT_EQ(painted, 1);

    store_.Release(id);
    EXPECT_EQ(store_.GetInfo(id).height, 2);  // still known without pixels
    const PixelImage* again = store_.Pixels(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(painted, 2);
    EXPECT_EQ(again->rgba[5], 200);
    const std::uint8_t black[4] = {0, 0, 0, 255};
    store_.Update(id, 0, 0, 1, 1, black);  // never changes: painting again must give the same
    EXPECT_EQ(store_.Pixels(id)->rgba[0], 200);

    // A plain generated texture keeps its pixels: nothing could make them again.
    const TextureId plain = store_.Create(2, 2, "plain");
    store_.Release(plain);
    EXPECT_NE(store_.Pixels(plain), nullptr);

    Log::SetEchoToStderr(false);
    const TextureId wrong = store_.CreatePainted(3, 3, paint, "wrong size");
    Log::SetEchoToStderr(true);
    EXPECT_FALSE(store_.GetInfo(wrong).valid);
    EXPECT_EQ(store_.Pixels(wrong), nullptr);
}

TEST_F(TextureStoreTest, AStreamedTextureHoldsItsWritesOnlyUntilARendererTakesThem) {
    int repainted = 0;
    const TextureId id = store_.CreateStreamed(
        8, 8,
        [&] {
            ++repainted;
            return PixelImage{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 7)};
        },
        "page");
    EXPECT_TRUE(store_.IsStreamed(id));
    EXPECT_FALSE(store_.IsStreamed(store_.Create(2, 2)));
    EXPECT_EQ(store_.GetInfo(id).width, 8);
    const std::uint64_t created = store_.Version(id);
    const std::vector<std::uint8_t> pixels(3 * 2 * 4, 200);
    store_.Update(id, 6, 1, 3, 2, pixels.data());  // clipped to two columns
    store_.Update(id, 0, 0, 1, 1, pixels.data());
    store_.Update(id, 20, 20, 3, 2, pixels.data());  // wholly outside: no write
    EXPECT_EQ(store_.Version(id), created + 2);
    EXPECT_EQ(repainted, 0);

    std::vector<TextureStore::Block> blocks;
    ASSERT_TRUE(store_.TakeWrites(id, created + 1, &blocks));  // a renderer with the first
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(std::tuple(blocks[0].x, blocks[0].y, blocks[0].width, blocks[0].height),
              std::tuple(0, 0, 1, 1));
    EXPECT_TRUE(store_.TakeWrites(id, store_.Version(id), &blocks));
    EXPECT_TRUE(blocks.empty());
    // Taken means gone: a renderer that missed them gets the whole picture, painted again.
    EXPECT_FALSE(store_.TakeWrites(id, created, &blocks));
    const PixelImage* whole = store_.Pixels(id);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(repainted, 1);
    EXPECT_EQ(whole->rgba[0], 7);
    store_.Release(id);

    // A clear reaches a renderer that is up to date as one block without pixels.
    const std::uint64_t before = store_.Version(id);
    store_.Clear(id);
    ASSERT_TRUE(store_.TakeWrites(id, before, &blocks));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(blocks[0].rgba.empty());
    EXPECT_EQ(std::tuple(blocks[0].width, blocks[0].height), std::tuple(8, 8));

    // With nobody taking them (no window), writes stop piling up past a quarter of the size.
    const std::uint64_t idle = store_.Version(id);
    for (int i = 0; i < 20; ++i)
        store_.Update(id, 0, 0, 1, 1, pixels.data());
    EXPECT_FALSE(store_.TakeWrites(id, idle, &blocks));
    EXPECT_TRUE(store_.TakeWrites(id, store_.Version(id), &blocks));
}

}  // namespace
}  // namespace halvory
