#pragma once
// Rectangle packing for sprite atlases (MaxRects, bottom-left rule).
#include <optional>
#include <vector>

namespace polestrike::atlaspack {

struct Size {
  int w = 0;
  int h = 0;
};

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

bool overlaps(const Rect& a, const Rect& b);
bool contains(const Rect& outer, const Rect& inner);

// Places every size inside a binW x binH bin without overlap; result[i] belongs to sizes[i].
// Returns nothing when they do not all fit.
std::optional<std::vector<Rect>> packInBin(const std::vector<Size>& sizes, int binW, int binH);

struct Packing {
  int width = 0;
  int height = 0;
  std::vector<Rect> rects;  // rects[i] belongs to sizes[i]
};

// Tries a range of bin widths and keeps the packing with the smallest area whose sides are
// both at most maxSide. Deterministic: same input, same output.
std::optional<Packing> packSmallest(const std::vector<Size>& sizes, int maxSide = 4096);

}  // namespace polestrike::atlaspack
