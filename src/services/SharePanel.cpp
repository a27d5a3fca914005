/*
 * Shows a shared picture in a panel cloned from a prefab and carries out its buttons. Open reuses
 * the live panel or clones a new one, then hands the path to Present, which stores it in path_ for
 * the button actions to work on. Hiding the popup destroys the node, and OnDestroy frees the slot
 * that Current reads. The button actions report through the status text, which may be absent.
 */
#include "src/services/SharePanel.h"

#include <cstdio>
#include <filesystem>

#include "engine/assets/AssetLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Platform.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "src/util/GameTool.h"

namespace fs = std::filesystem;

namespace {

constexpr int TEXT_SAVED = 614;
constexpr int TEXT_NOT_SAVED = 615;
constexpr int TEXT_NOT_OPENED = 616;

// A weak reference, so the slot itself does not keep a panel alive.
engine::Weak<SharePanel>& CurrentPanel() {
  static engine::Weak<SharePanel> panel;
  return panel;
}

void Say(engine::Text* status, const std::string& text) {
  if (status) status->SetText(text);
}

// "polestrike 2025-12-25 10-30-00.png" in `dir`, with " (2)", " (3)"... when taken.
fs::path FreeName(const fs::path& dir) {
  const engine::DateTime now = engine::Clock::LocalNow();
  char stem[64];
  std::snprintf(stem, sizeof stem, "polestrike %04d-%02d-%02d %02d-%02d-%02d", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
  fs::path p = dir / (std::string(stem) + ".png");
  std::error_code ec;
  // Tries " (2)" up to " (999)" and then gives up, returning the last name even if it is taken;
  // SaveCopy then fails on it instead of overwriting.
  for (int n = 2; fs::exists(p, ec) && n < 1000; ++n) p = dir / (std::string(stem) + " (" + std::to_string(n) + ").png");
  return p;
}

}  // namespace

void SharePanel::Fields(engine::FieldVisitor& f) {
  f("popup", popup);
  f("preview", preview);
  f("openButton", openButton);
  f("folderButton", folderButton);
  f("saveButton", saveButton);
  f("closeButton", closeButton);
  f("status", status);
}

void SharePanel::Awake() {
  if (openButton) openButton->AddClickHandler([this] { OpenPicture(); });
  if (folderButton) folderButton->AddClickHandler([this] { OpenFolder(); });
  if (saveButton) saveButton->AddClickHandler([this] { SaveCopy(); });
  if (closeButton) closeButton->AddClickHandler([this] {
      if (popup) popup->Hide();
    });
  // Gone once hidden, whichever way it was closed (close button, backdrop, back key).
  if (popup) Own(popup->Subscribe(engine::View::Event::HideFinished, [this] { engine::Node::Destroy(GetNode()); }));
}

void SharePanel::OnDestroy() {
  // Clears the slot only if it is still this panel's: Open may already have put a new panel there
  // while this one was waiting to be destroyed.
  if (CurrentPanel().Is(this)) CurrentPanel().Reset();
}

SharePanel* SharePanel::Current() { return CurrentPanel().Get(); }

SharePanel* SharePanel::Open(engine::Prefab* prefab, const std::string& path) {
  SharePanel* panel = Current();
  // A panel that has finished hiding can still be in the slot until its node is really gone. It
  // must not be reused, or the new picture would vanish with it.
  if (!panel || panel->GetNode()->IsDestroying()) {
    if (!prefab || !prefab->root) {
      engine::Log::Warning("share: no share panel is authored");
      return nullptr;
    }
    engine::Node* node = engine::Node::Clone(prefab->root.get());
    // Keeps the panel up when the scene changes underneath it.
    node->DontDestroyOnLoad();
    panel = node->GetComponent<SharePanel>();
    if (!panel) return nullptr;
    CurrentPanel() = panel;
  }
  panel->Present(path);
  return panel;
}

void SharePanel::Present(const std::string& path) {
  path_ = path;
  // Clears the message about the previous picture, since the panel may be reused.
  Say(status, "");
  if (preview) {
    if (engine::TexturePtr texture = engine::Graphics::LoadTexture(path)) {
      int w = 0, h = 0;
      SDL_QueryTexture(texture.get(), nullptr, nullptr, &w, &h);
      preview->SetTexture(texture, w, h);
    }
  }
  if (popup && !popup->IsShown()) popup->Show();
}

bool SharePanel::OpenPicture() {
  const bool ok = engine::Platform::OpenPath(path_);
  if (!ok) Say(status, GameTool::GetLanguage(TEXT_NOT_OPENED));
  return ok;
}

bool SharePanel::OpenFolder() {
  const bool ok = engine::Platform::OpenPath(fs::path(path_).parent_path().string());
  if (!ok) Say(status, GameTool::GetLanguage(TEXT_NOT_OPENED));
  return ok;
}

std::string SharePanel::SaveCopy() {
  std::error_code ec;
  fs::path target;
  try {
    target = FreeName(engine::Platform::PicturesDir());
    // With copy_options::none an existing target is an error reported in ec, so no earlier picture
    // is replaced.
    fs::copy_file(path_, target, fs::copy_options::none, ec);
  } catch (const std::exception& e) {
    // Turns the exception into an error code so that both kinds of failure leave through the same
    // branch below.
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
    engine::Log::Warning("share: no pictures folder (%s)", e.what());
  }
  if (ec) {
    engine::Log::Warning("share: the picture could not be saved (%s)", ec.message().c_str());
    Say(status, GameTool::GetLanguage(TEXT_NOT_SAVED));
    return "";
  }
  // The name alone: the folder is the player's own pictures folder, which the button names.
  Say(status, GameTool::GetLanguage(TEXT_SAVED, {target.filename().string()}));
  return target.string();
}
