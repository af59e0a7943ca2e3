#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/render/DrawList.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Vec.h"
#include "platform/scene/Image.h"

namespace halvory::test {

// A child placed by its top-left corner inside the parent's top-left corner.
inline Node* Box(Node* parent, const std::string& name, float x, float y, float w, float h) {
    Node* n = parent->AddChild(name);
    RectTransform& rt = n->rect();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0, 0};
    rt.anchoredPosition = {x, y};
    rt.sizeDelta = {w, h};
    return n;
}

// A box with a plain-colour image that catches the pointer.
inline Node* Panel(Node* parent, const std::string& name, float x, float y, float w, float h) {
    Node* n = Box(parent, name, x, y, w, h);
    n->AddComponent<Image>();
    return n;
}

inline void ExpectRect(const RectF& r, float x, float y, float w, float h, float tolerance = 1e-3f) {
    EXPECT_NEAR(r.x, x, tolerance);
    EXPECT_NEAR(r.y, y, tolerance);
    EXPECT_NEAR(r.w, w, tolerance);
    EXPECT_NEAR(r.h, h, tolerance);
}

}  // namespace halvory::test
