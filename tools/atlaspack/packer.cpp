/*
 * Places rectangles by keeping a list of free areas that may overlap one another. packInBin takes
 * the items from tall to short, picks a spot for each, and has splitFree cut that spot out of the
 * list before the next item looks. packSmallest repeats this for several bin widths at full height
 * and keeps the best result, cut down to the part in use.
 */
#include "packer.hpp"

#include <algorithm>
#include <climits>
#include <numeric>

namespace polestrike::atlaspack {

// The comparisons are strict, so rectangles that merely share an edge do not overlap: x 0 to 10
// and x 10 to 15 are neighbours.
bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool contains(const Rect& o, const Rect& i) {
  return i.x >= o.x && i.y >= o.y && i.x + i.w <= o.x + o.w && i.y + i.h <= o.y + o.h;
}

namespace {

// Splits every free rectangle that the placed one cuts into up to four maximal pieces.
void splitFree(std::vector<Rect>& free, const Rect& used) {
  std::vector<Rect> out;
  out.reserve(free.size() + 8);
  for (const Rect& f : free) {
    if (!overlaps(f, used)) {
      out.push_back(f);
      continue;
    }
    // The pieces keep the full height or width of f and so overlap at the corners. A 30x20 item in
    // the corner of a 100x100 area leaves {30, 0, 70, 100} and {0, 20, 100, 80}.
    if (used.x > f.x) out.push_back({f.x, f.y, used.x - f.x, f.h});
    if (used.x + used.w < f.x + f.w) out.push_back({used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
    if (used.y > f.y) out.push_back({f.x, f.y, f.w, used.y - f.y});
    if (used.y + used.h < f.y + f.h) out.push_back({f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
  }
  // Drop rectangles contained in another; keep the first of identical ones.
  std::vector<Rect> pruned;
  pruned.reserve(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    bool redundant = false;
    for (size_t j = 0; j < out.size() && !redundant; ++j) {
      if (i == j || !contains(out[j], out[i])) continue;
      const bool same = contains(out[i], out[j]);
      // Identical rectangles contain each other; without the index test both would be dropped and
      // the space lost.
      redundant = !same || j < i;
    }
    if (!redundant) pruned.push_back(out[i]);
  }
  free.swap(pruned);
}

}  // namespace

std::optional<std::vector<Rect>> packInBin(const std::vector<Size>& sizes, int binW, int binH) {
  // Big items first: tallest, then widest, then input order so the result is stable.
  std::vector<size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (sizes[a].h != sizes[b].h) return sizes[a].h > sizes[b].h;
    return sizes[a].w > sizes[b].w;
  });

  std::vector<Rect> result(sizes.size());
  std::vector<Rect> free{{0, 0, binW, binH}};
  for (size_t idx : order) {
    const Size s = sizes[idx];
    // An item without area fails the whole bin, not just itself.
    if (s.w <= 0 || s.h <= 0) return std::nullopt;
    int bestBottom = INT_MAX;
    int bestX = INT_MAX;
    Rect best{};
    for (const Rect& f : free) {
      if (f.w < s.w || f.h < s.h) continue;
      // y counts down, so the smallest bottom edge is the spot nearest the top; ties go to the
      // leftmost.
      const int bottom = f.y + s.h;
      if (bottom < bestBottom || (bottom == bestBottom && f.x < bestX)) {
        bestBottom = bottom;
        bestX = f.x;
        best = {f.x, f.y, s.w, s.h};
      }
    }
    if (bestBottom == INT_MAX) return std::nullopt;
    result[idx] = best;
    splitFree(free, best);
  }
  return result;
}

std::optional<Packing> packSmallest(const std::vector<Size>& sizes, int maxSide) {
  int widest = 1;
  long long area = 0;
  for (const Size& s : sizes) {
    widest = std::max(widest, s.w);
    area += static_cast<long long>(s.w) * s.h;
  }
  if (widest > maxSide) return std::nullopt;

  std::optional<Packing> best;
  long long bestArea = LLONG_MAX;
  int bestSkew = INT_MAX;
  constexpr int kStep = 32;
  // The first width is the widest item rounded up to a multiple of 32, so 70 starts at 96.
  for (int w = (widest + kStep - 1) / kStep * kStep; w <= maxSide; w += kStep) {
    // Even a perfect packing could not fit this width, so the costly attempt is skipped.
    if (static_cast<long long>(w) * maxSide < area) continue;
    auto rects = packInBin(sizes, w, maxSide);
    if (!rects) continue;
    int usedW = 0;
    int usedH = 0;
    for (const Rect& r : *rects) {
      usedW = std::max(usedW, r.x + r.w);
      usedH = std::max(usedH, r.y + r.h);
    }
    const long long a = static_cast<long long>(usedW) * usedH;
    const int skew = std::abs(usedW - usedH);
    // Prefer less area, then a squarer sheet.
    if (a < bestArea || (a == bestArea && skew < bestSkew)) {
      bestArea = a;
      bestSkew = skew;
      // The used size has to be measured before this line, because the rectangles are moved away
      // here.
      best = Packing{usedW, usedH, std::move(*rects)};
    }
    // Once the sheet is much wider than tall, wider bins only add empty columns.
    if (w > 2 * usedH + kStep) break;
  }
  return best;
}

}  // namespace polestrike::atlaspack
