#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/CallbackList.h"

namespace engine {

class Text;

// Typewriter: shows the label on the same node letter by letter. The label is rendered once;
// only the number of characters drawn grows.
class TextTyper : public Component {
 public:
  float speed = 30;          // characters per second
  bool unscaledTime = true;  // keeps typing while the game is paused

  void Fields(FieldVisitor& f) override {
    f("speed", speed);
    f("unscaledTime", unscaledTime);
  }
  void Update() override;

  // Sets the label's text and starts revealing it from the first character.
  void Play(std::string text);
  // Shows everything at once (and notifies completion if it was typing).
  void Complete();
  bool IsPlaying() const { return playing_; }
  int VisibleCharacters() const;

  int AddCompleteListener(std::function<void()> fn) { return completed_.Add(std::move(fn)); }
  void RemoveCompleteListener(int id) { completed_.Remove(id); }

 private:
  Text* Label() const;
  bool playing_ = false;
  double shown_ = 0;
  int total_ = 0;
  CallbackList<> completed_;
};

}  // namespace engine
