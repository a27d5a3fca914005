#pragma once
// Pictures of the screen as the visual tests compare them: RGB, reduced by whole factors so the
// references stay small, compared with a tolerance, and a difference picture for people to look at.
#include <cstdint>
#include <string>
#include <vector>

namespace visual {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3, rows top to bottom

  bool Empty() const { return width == 0 || height == 0; }
  static Picture Load(const std::string& pngFile);  // empty when it cannot be read
  bool Save(const std::string& pngFile) const;
  // Each block of factor x factor pixels becomes their average.
  Picture Reduced(int factor) const;
};

struct Difference {
  bool sameSize = false;
  double changedShare = 0;  // pixels whose colour moved by more than the pixel tolerance
  double meanChange = 0;    // the mean move of a channel, 0..255
  Picture picture;          // the reference faded to grey, changed pixels in red
};

// A channel moving by at most `pixelTolerance` (0..255) counts as unchanged.
Difference Compare(const Picture& reference, const Picture& now, int pixelTolerance);

}  // namespace visual
