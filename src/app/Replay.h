#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"

// A session's recording: everything from outside that shaped it, so that playing it back gives
// the same session frame by frame. The first line (JSON) names the game's version and holds the
// seed, the screen size, the advert service, the run mode asked for, the clock at the start and the
// save file as it was; then one JSON array a line, frame by frame:
//   ["f", MICROSECONDS]                       a frame and its length
//   ["s", WIDTH, HEIGHT]                      the output size from this frame on
//   ["i", KIND, FROM, SOURCE, X, Y, KEY, DOWN, BUTTON, WHEEL, TEXT]   an input of the desktop
//   ["h", KEY, ERROR, STATUS, ERRORTEXT, BODY]  a reply of the online services, as delivered
// The request a reply answers is told by its method, origin and first path part only, so no code
// or id of the services is written.
struct ReplayHeader {
  std::string version;
  std::uint64_t seed = 0;
  int width = 540, height = 960;
  std::string ads;   // the advert service's kind
  std::string mode;  // --mode of the session, or ""
  std::int64_t clockLocal = 0;  // local date-time at the start, seconds since 1970 read plainly
  int clockOffset = 0;          // local minus UTC, seconds
  std::string save;             // the save file's text at the start ("" for none)
  bool hadSave = false;
};

// Writes a session as it goes (a crash still leaves what came before it).
class ReplayRecorder {
 public:
  // Opens the file and starts listening to the desktop's inputs and the services' replies.
  bool Open(const std::string& path, const ReplayHeader& header, std::string& error);
  // The frame about to run: its length, rounded to the microsecond that the frame then uses.
  double Frame(double measured);
  void Close();
  ~ReplayRecorder();

 private:
  void Line(const nlohmann::json& j);
  std::ofstream out_;
  long long frames_ = 0;
  int width_ = 0, height_ = 0;
  int hook_ = 0;
};

// Reads a recording and feeds it back frame by frame.
class ReplayPlayer {
 public:
  // Reads the whole file; a file of another version, or a broken one, is refused with a message.
  // Every line is read and checked here, so that playing back cannot meet a value it cannot use.
  bool Load(const std::string& path, const char* version, std::string& error);
  // The same from a recording's text, named `label` in messages.
  bool LoadText(const std::string& text, const std::string& label, const char* version, std::string& error);
  const ReplayHeader& Header() const { return header_; }
  long long FrameCount() const { return static_cast<long long>(frames_.size()); }
  // The largest output size of the recording (a headless replay's surface).
  int MaxWidth() const { return maxW_; }
  int MaxHeight() const { return maxH_; }
  // Hands the next frame's inputs, size and replies to the engine and gives its length; false at
  // the end.
  bool NextFrame(double& delta);

 private:
  struct Resize {
    int width = 0, height = 0;
  };
  struct Reply {
    std::string key;
    int error = 0, status = 0;
    std::string errorText, body;
  };
  using Line = std::variant<Resize, engine::InputEvent, Reply>;
  struct Frame {
    double delta = 0;
    std::vector<Line> lines;
  };
  ReplayHeader header_;
  std::vector<Frame> frames_;
  size_t next_ = 0;
  int maxW_ = 0, maxH_ = 0;
};

// Seconds of a frame as a recording keeps them (whole microseconds).
double ReplayQuantize(double seconds);
