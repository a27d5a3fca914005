#pragma once
#include <optional>
#include <string>
#include <vector>

// A headless script: one command per line, '#' starts a comment. Times are seconds of the
// headless clock; positions are screen pixels with the origin at the top-left, as in screenshots.
//   wait 1.5            let time pass
//   frames 30           let that many frames pass
//   tap X Y             press and release at a point (one frame apart)
//   press X Y / move X Y / release
//   swipe DX DY         press at the screen centre, move by (DX, DY) over 3 frames, release
//   key NAME            press and release a key (left, right, up, down, space, escape, return, a-z)
//   keydown NAME / keyup NAME
//   click PATH          click the UI button at that node path of the active scene
//   until PATH SECONDS  let time pass until the view at PATH is shown; fails after SECONDS
//   await SECONDS       let frames pass until every web request has had its reply; fails after
//                       SECONDS of real time (replies come in real time, the clock is headless)
//   uievent NAME        send a named UI event
//   type TEXT           text into the focused input field
//   dump                print the state as one JSON line
//   check               print the labels shown that do not fit or stand out too little, as JSON
//   screenshot FILE     save a PNG of the current frame
//   resize W H          a window: the player drags it to W x H window units (a headless screen
//                       keeps its size)
struct ScriptCommand {
  enum class Kind { Wait, Frames, Tap, Press, Move, Release, Swipe, Key, KeyDown, KeyUp, Click, UiEvent, Type, Dump, Check, Screenshot, Until, Await, Resize };
  Kind kind = Kind::Wait;
  double seconds = 0;
  long long count = 0;
  float x = 0, y = 0;
  std::string text;
  int line = 0;
};

struct Script {
  std::vector<ScriptCommand> commands;
  // Returns nothing and sets `error` ("FILE:LINE: ...") on the first bad line.
  static std::optional<Script> Parse(const std::string& text, const std::string& fileLabel, std::string& error);
  static std::optional<Script> Load(const std::string& path, std::string& error);
  static bool IsKnownKey(const std::string& name);
};
