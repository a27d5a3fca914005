#pragma once
#include <SDL2/SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/DataError.h"
#include "engine/render/Sprite.h"

namespace engine {

// Sprite atlases: a JSON description beside its PNG,
//   { "image": "<atlas>.png", "pixelsPerUnit": 200,
//     "frames": { "name": { "x": 0, "y": 0, "w": 180, "h": 190, "pivot": [0.5, 0.5],
//                           "border": [l, b, r, t] } } }
// x, y, w, h are atlas pixels from the top-left; the pivot is a fraction of the frame from its
// bottom-left ([0.5, 0.5] when left out); the border (optional) is the nine-slice in pixels.
// Every frame becomes a Sprite asset found by its name. Without a drawing surface the atlas is
// still checked, and its sprites have no texture.
class Atlases {
 public:
  // Loads one atlas; throws DataError naming the file, the frame and the field. Returns its
  // sprites in name order.
  static std::vector<Sprite*> Load(const std::string& jsonPath);
  // The same from the description's text, named `label` in messages, its picture in `folder`.
  static std::vector<Sprite*> LoadText(std::string_view json, const std::string& label, const std::string& folder);
  // Loads every *.json of a folder in name order; returns how many sprites were added.
  static int LoadAll(const std::string& dir);

  // LoadAll in steps, so that the pictures decode while the program does other work:
  // Prefetch starts decoding every atlas picture of a folder on threads of its own (it needs no
  // drawing surface yet); BeginLoadAll checks every atlas and adds its sprites, checking the
  // frames against the size the picture's header gives, and returns how many were added;
  // FinishLoading waits for the pictures and gives the sprites their textures, and throws the
  // DataError of a picture that turned out broken. Sprites have no texture in between.
  // `format` is the texture format the renderer to come takes fastest (Graphics::TextureFormat:
  // ARGB8888 on a software renderer, ABGR8888 on a GPU); another is converted when it comes.
  static void Prefetch(const std::string& dir, Uint32 format);
  static int BeginLoadAll(const std::string& dir);
  static void FinishLoading();
  // Drops what BeginLoadAll left (pictures decoding or decoded, atlases waiting for them): for a
  // start that stopped before FinishLoading.
  static void Abandon();
};

}  // namespace engine
