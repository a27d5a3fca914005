#pragma once
#include "engine/core/Math.h"

namespace engine {

class Node;
class Canvas;

// The transform of a UI node as drawn: its local rotation and scale, with a turn about the x or y
// axis seen edge-on (a card flip: 90 degrees about x flattens it vertically).
Affine UiLocalMatrix(const Node* n);
// Local space of the node to its canvas's world space.
Affine UiWorldMatrix(const Node* n);

// Whether the node and its ancestors are all active and the canvas groups above let it act.
bool UiGroupsInteractable(const Node* n);
// The product of the canvas group alphas above (and on) the node.
float UiGroupAlpha(const Node* n);

// A screen point (pixels, origin bottom-left) in the node's local space; false when the node has
// no canvas above it or its matrix is degenerate.
bool UiScreenToLocal(const Node* n, Vec2 screen, Vec2& local);
// The node's local point on the screen (pixels, origin bottom-left).
Vec2 UiLocalToScreen(const Node* n, Vec2 local);
// The world point (the canvas's world space) under a screen point, on the node's plane: where a
// UI element must be put to appear at that screen point.
Vec3 UiScreenToWorldPoint(const Node* n, Vec2 screen);

}  // namespace engine
