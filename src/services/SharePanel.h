#pragma once
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Button;
class Image;
class Prefab;
class PopupView;
class Text;
}  // namespace engine

// The desktop's share sheet: a small panel over everything with the shared picture, offering to
// open it, to open its folder, or to save a copy in the player's pictures folder. One at a time:
// sharing again while it is up shows the new picture in the same panel.
class SharePanel : public engine::Component {
 public:
  engine::PopupView* popup = nullptr;
  engine::Image* preview = nullptr;
  engine::Button* openButton = nullptr;
  engine::Button* folderButton = nullptr;
  engine::Button* saveButton = nullptr;
  engine::Button* closeButton = nullptr;
  engine::Text* status = nullptr;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnDestroy() override;

  // Opens the panel of `prefab` (or the one already up) with the picture at `path`.
  static SharePanel* Open(engine::Prefab* prefab, const std::string& path);
  static SharePanel* Current();

  void Present(const std::string& path);
  const std::string& Picture() const { return path_; }
  // What the buttons do; each says how it went in the status line.
  bool OpenPicture();
  bool OpenFolder();
  // The copy's path, or "" when it could not be made.
  std::string SaveCopy();

 private:
  std::string path_;
};
