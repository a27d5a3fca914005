/*
 * Reveals a label by raising its maxVisibleCharacters: Play resets the count, Update adds elapsed
 * time times speed, and Complete lifts the limit with -1 and calls the listeners.
 */
#include "engine/ui/TextTyper.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/Text.h"

namespace engine {

Text* TextTyper::Label() const { return GetComponent<Text>(); }

void TextTyper::Play(std::string text) {
  Text* t = Label();
  if (!t) return;
  t->SetText(std::move(text));
  total_ = t->CharacterCount();
  shown_ = 0;
  playing_ = total_ > 0;
  t->maxVisibleCharacters = playing_ ? 0 : -1;
  if (!playing_) completed_.Invoke();
}

void TextTyper::Complete() {
  Text* t = Label();
  if (t) t->maxVisibleCharacters = -1;
  if (!playing_) return;
  // Cleared before the listeners run, so one that calls Play for the next text is not stopped
  // again here.
  playing_ = false;
  completed_.Invoke();
}

int TextTyper::VisibleCharacters() const {
  Text* t = Label();
  if (!t) return 0;
  return t->maxVisibleCharacters < 0 ? t->CharacterCount() : t->maxVisibleCharacters;
}

void TextTyper::Update() {
  if (!playing_) return;
  Text* t = Label();
  if (!t) return;
  shown_ += double(unscaledTime ? Time::UnscaledDeltaTime : Time::DeltaTime) * double(speed);
  // Rounding guards against 0.1 * 10 landing just below 1.
  int n = int(std::floor(shown_ + 1e-6));
  if (n >= total_) {
    Complete();
    return;
  }
  t->maxVisibleCharacters = n;
}

}  // namespace engine
