#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace engine {
class Animator;
class Button;
class Node;
class SoundData;
class TextTyper;
class View;
}  // namespace engine

// The guide: the first Classic run of a new player teaches the moves before its level begins. A
// list of steps, each a line of text typed out and an object that waits for the player to do what
// it says; after the last one the guide closes, which stores that the tutorial was seen and
// begins the level.
class GuildCanvas : public engine::Component {
 public:
  static inline GuildCanvas* Instance = nullptr;

  engine::View* view = nullptr;
  std::vector<int> guildText;             // text id of each step
  std::vector<engine::Node*> stepList;    // the object of each step, in the same order
  int nowIndex = 0;
  engine::Animator* ani = nullptr;        // the panel: states "ShowText" and "Success"
  engine::TextTyper* textAni = nullptr;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnDestroy() override;

  void OnShow();
  void Begin();
  // A step is done: a second later the next one begins, or the guide closes after the last.
  void Success();
  void OnHide();

 private:
  engine::Tween next_;
};

// What a guide step shares: the sound and the green praise on the field when part of it is done.
class GuildStep : public engine::Component {
 public:
  engine::SoundData* rightSound = nullptr;

 protected:
  void Praise();
};

// A step of two moves, done in either order: each is praised once, and the second one ends it.
class GuildMovePair : public GuildStep {
 public:
  bool finishStep1 = false, finishStep2 = false;

 protected:
  void Done(bool& part);
};

// Move left once and right once, in either order.
class Guild1 : public GuildMovePair {
 public:
  void Fields(engine::FieldVisitor& f) override;
  void OnEnable() override;
  void Left();
  void Right();
};

// Jump up once and dive down once, in either order.
class Guild2 : public GuildMovePair {
 public:
  void Fields(engine::FieldVisitor& f) override;
  void OnEnable() override;
  void Up();
  void Down();
};

// Shows its pointer and waits for Success, which its layout binds (a button).
class Guild3 : public GuildStep {
 public:
  engine::Node* guild = nullptr;
  engine::Button* successButton = nullptr;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnEnable() override;
  void Success();
};

// Brings in the items it introduces one after another and waits for Success, which is ignored
// for the first 1.5 s of real time so that a hasty tap does not skip it.
class Guild4 : public GuildStep {
 public:
  engine::Node* handleList = nullptr;
  engine::Button* successButton = nullptr;
  float saveTime = 0;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnEnable() override;
  void Success();

  static constexpr float MIN_TIME = 1.5f;
};
