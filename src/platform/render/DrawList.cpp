/*
 * Collects a frame's triangles into batches and numbers their contents, so a reader can tell
 * whether two lists match. Both AddQuad forms end in AddTriangles, which extends the last batch or
 * opens another. Batches that Clear or copy assignment no longer need move to spare_ with their
 * vertex storage, and later batches are built from them. Changes only mark the list stale;
 * revision() draws the number when it is next asked for.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace halvory {

RectF RectF::Intersect(const RectF& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

namespace {
std::atomic<std::uint64_t> g_lastRevision{0};
}  // namespace

std::uint64_t DrawList::revision() const {
    if (stale_) {
        // The + 1 makes the first number handed out 1, which leaves 0 to lists never touched.
        // Relaxed order is enough, because the number only has to be unique.
        revision_ = g_lastRevision.fetch_add(1, std::memory_order_relaxed) + 1;
        stale_ = false;
    }
    return revision_;
}

DrawList::DrawList(DrawList&& other) noexcept
    : batches_(std::move(other.batches_)), spare_(std::move(other.spare_)), revision_(other.revision()) {
    other.batches_.clear();
    // The number travels with the moved batches. The emptied source must draw another one, or it
    // would share a revision with batches it no longer holds.
    other.Touch();
}

DrawList& DrawList::operator=(DrawList&& other) noexcept {
    if (this != &other) {
        batches_ = std::move(other.batches_);
        spare_ = std::move(other.spare_);
        revision_ = other.revision();
        stale_ = false;
        other.batches_.clear();
        other.Touch();
    }
    return *this;
}

DrawList& DrawList::operator=(const DrawList& other) {
    if (this == &other)
        return *this;
    // Asking the source settles its number first if it is stale, so both lists end up with the
    // same one.
    revision_ = other.revision();
    stale_ = false;
    // Element-wise, so the vertex storage of the batches already here is reused.
    if (batches_.size() > other.batches_.size()) {
        for (std::size_t i = other.batches_.size(); i < batches_.size(); ++i) {
            batches_[i].vertices.clear();
            spare_.push_back(std::move(batches_[i]));
        }
        batches_.resize(other.batches_.size());
    }
    for (std::size_t i = 0; i < other.batches_.size(); ++i) {
        if (i < batches_.size()) {
            batches_[i] = other.batches_[i];
        } else if (!spare_.empty()) {
            batches_.push_back(std::move(spare_.back()));
            spare_.pop_back();
            batches_.back() = other.batches_[i];
        } else {
            batches_.push_back(other.batches_[i]);
        }
    }
    return *this;
}

void DrawList::Clear() {
    Touch();
    for (DrawBatch& b : batches_) {
        b.vertices.clear();
        spare_.push_back(std::move(b));
    }
    batches_.clear();
}

void DrawList::AddTriangles(TextureId texture, bool greyscale, const RectF* clip, const Vertex* vertices,
                            std::size_t count) {
    Touch();
    const bool clipped = clip != nullptr;
    // Only the last batch is tried: joining an earlier one would change the drawing order.
    if (batches_.empty() || batches_.back().texture != texture || batches_.back().greyscale != greyscale ||
        batches_.back().clipped != clipped || (clipped && !(batches_.back().clip == *clip))) {
        DrawBatch batch;
        if (!spare_.empty()) {
            batch = std::move(spare_.back());
            spare_.pop_back();
        }
        // A spare batch still carries its old fields, so texture and flags are set again. An old
        // clip may remain, which is why clip means nothing unless clipped is set.
        batch.texture = texture;
        batch.greyscale = greyscale;
        batch.clipped = clipped;
        if (clip)
            batch.clip = *clip;
        batches_.push_back(std::move(batch));
    }
    auto& out = batches_.back().vertices;
    out.insert(out.end(), vertices, vertices + count);
}

void DrawList::AddQuad(TextureId texture, bool greyscale, const RectF* clip, const RectF& r, const RectF& uv,
                       Color32 color) {
    const Vertex corners[4] = {
        {r.x, r.y, uv.x, uv.y, color},
        {r.x + r.w, r.y, uv.x + uv.w, uv.y, color},
        {r.x + r.w, r.y + r.h, uv.x + uv.w, uv.y + uv.h, color},
        {r.x, r.y + r.h, uv.x, uv.y + uv.h, color},
    };
    AddQuad(texture, greyscale, clip, corners);
}

void DrawList::AddQuad(TextureId texture, bool greyscale, const RectF* clip, const Vertex c[4]) {
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const Vertex tris[6] = {c[0], c[1], c[2], c[0], c[2], c[3]};
    AddTriangles(texture, greyscale, clip, tris, 6);
}

std::size_t DrawList::TriangleCount() const {
    std::size_t n = 0;
    for (const auto& b : batches_)
        n += b.vertices.size() / 3;
    return n;
}

}  // namespace halvory
