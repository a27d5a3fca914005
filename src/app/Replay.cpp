/*
 * Writes a session to a text file line by line and later turns that text back into frames to play.
 * Recording starts with Open, which writes the header and installs listeners; Frame then writes a
 * frame's length, and whatever the listeners write next belongs to that frame. Playback checks the
 * whole text in LoadText and fills frames_, from which NextFrame hands out one entry per call. The
 * two sides share only the line format, so a value's position in an array must change in both
 * together.
 */
#include "src/app/Replay.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>

#include "engine/core/App.h"
#include "engine/core/MainQueue.h"
#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/render/Graphics.h"

using Json = nlohmann::json;

namespace {

// A missing save is written as null and an empty one as "", so the reader can tell the two apart.
// LoadText refuses a header whose "replay" is not 1.
Json HeaderJson(const ReplayHeader& h) {
  return Json{{"replay", 1},          {"version", h.version},     {"seed", h.seed},
              {"size", {h.width, h.height}}, {"ads", h.ads},      {"mode", h.mode},
              {"clock", h.clockLocal}, {"utcOffset", h.clockOffset}, {"save", h.hadSave ? Json(h.save) : Json()}};
}

}  // namespace

// Negative lengths become 0. For example 0.0166667 s rounds to 16667 microseconds and returns
// 0.016667, the same division LoadText does, so both runs get an identical double.
double ReplayQuantize(double seconds) { return std::llround(std::max(0.0, seconds) * 1e6) / 1e6; }

bool ReplayRecorder::Open(const std::string& path, const ReplayHeader& header, std::string& error) {
  out_.open(path, std::ios::trunc);
  if (!out_) {
    error = "cannot write the recording " + path;
    return false;
  }
  Line(HeaderJson(header));
  // Starting from the header's size means an "s" line is written only once the output differs from
  // it.
  width_ = header.width;
  height_ = header.height;
  // The listeners capture this, so the recorder must stay at its address until Close removes them.
  engine::Input::SetRecorder([this](const engine::InputEvent& e) {
    Line(Json::array({"i", int(e.kind), int(e.from), e.source, e.pos.x, e.pos.y, e.key, e.down, e.button, e.wheel,
                      e.text}));
  });
  engine::Http::SetRecorder([this](const std::string& key, const engine::HttpRequest& r) {
    Line(Json::array({"h", key, int(r.Error()), r.Status(), r.ErrorText(), r.Body()}));
  });
  // Right after the size is taken for the frame: a change is written before the frame's inputs.
  hook_ = engine::App::AddHook(engine::FramePhase::Input, -5, [this] {
    const int w = engine::Graphics::OutputWidth(), h = engine::Graphics::OutputHeight();
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    Line(Json::array({"s", w, h}));
  });
  return true;
}

double ReplayRecorder::Frame(double measured) {
  const double d = ReplayQuantize(measured);
  // The product can fall just beside a whole number, so it is rounded again rather than cut. This
  // line has to come before the frame's other lines, as LoadText refuses any that precede the
  // first "f".
  Line(Json::array({"f", std::llround(d * 1e6)}));
  // Often enough that a crash leaves nearly all of it, seldom enough to cost nothing.
  if (++frames_ % 60 == 0) out_.flush();
  return d;
}

void ReplayRecorder::Line(const Json& j) {
  // The dump has no indentation and escapes line breaks inside strings, so each entry stays on one
  // line. Invalid UTF-8 in a reply or typed text is replaced; the default handler would throw in
  // the middle of a session.
  if (out_) out_ << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void ReplayRecorder::Close() {
  // The destructor calls Close again after an explicit one; zeroing hook_ keeps the hook from
  // being removed twice.
  if (hook_) engine::App::RemoveHook(hook_);
  hook_ = 0;
  engine::Input::SetRecorder(nullptr);
  engine::Http::SetRecorder(nullptr);
  if (out_.is_open()) out_.close();
}

ReplayRecorder::~ReplayRecorder() { Close(); }

bool ReplayPlayer::Load(const std::string& path, const char* version, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the replay " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return LoadText(text.str(), path, version, error);
}

namespace {

// A recording's values, read only when they hold the kind and the range the game can use; each
// throws naming what it found wrong.
struct LineReader {
  // Only a reference, so the parsed value must be a named variable that outlives the reader.
  const Json& j;
  std::string where;

  const Json& At(size_t i) const {
    if (!j.is_array() || i >= j.size()) throw std::runtime_error(where + " is damaged");
    return j[i];
  }
  long long Whole(size_t i, long long min, long long max) const {
    const Json& v = At(i);
    // An unsigned value past the signed range reads as out of range, never converted.
    if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<unsigned long long>() > (unsigned long long)max))
      throw std::runtime_error(where + " holds no whole number from " + std::to_string(min) + " to " + std::to_string(max));
    const long long n = v.get<long long>();
    if (n < min || n > max)
      throw std::runtime_error(where + " holds no whole number from " + std::to_string(min) + " to " + std::to_string(max));
    return n;
  }
  float Number(size_t i, double limit) const {
    const Json& v = At(i);
    // Anything that is not a number becomes NAN, which fails every comparison; the negated test
    // below therefore refuses it along with values past the limit.
    const double d = v.is_number() ? v.get<double>() : NAN;
    if (!(std::fabs(d) <= limit)) throw std::runtime_error(where + " holds a number out of range");
    return float(d);
  }
  std::string String(size_t i) const {
    if (!At(i).is_string()) throw std::runtime_error(where + " holds no text where one belongs");
    return At(i).get<std::string>();
  }
  bool Bool(size_t i) const {
    if (!At(i).is_boolean()) throw std::runtime_error(where + " holds no true or false where one belongs");
    return At(i).get<bool>();
  }
};

constexpr int MAX_SIZE = 16384;
constexpr double MAX_PIXELS = 1e6;  // far beyond any screen, small enough for every conversion
constexpr long long MAX_FRAME_MICROSECONDS = 24LL * 3600 * 1000000;

}  // namespace

bool ReplayPlayer::LoadText(const std::string& text, const std::string& label, const char* version,
                            std::string& error) {
  header_ = {};
  frames_.clear();
  next_ = 0;
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line)) {
    error = label + " is empty, not a replay";
    return false;
  }
  // With exceptions off, bad JSON yields a discarded value, which is no object and is refused
  // below.
  Json head = Json::parse(line, nullptr, false);
  if (!head.is_object() || !head.contains("replay") || head["replay"] != 1 || !head.contains("version") ||
      !head["version"].is_string()) {
    error = label + " is not a replay of polestrike";
    return false;
  }
  try {
    header_.version = head["version"].get<std::string>();
    if (header_.version != version) {
      error = label + " was recorded by polestrike " + header_.version + "; this is " + version +
              ", which cannot play it back exactly";
      return false;
    }
    auto field = [&](const char* key) -> const Json& {
      if (!head.contains(key)) throw std::runtime_error(std::string("the first line has no \"") + key + "\"");
      return head[key];
    };
    const Json one = Json::array({field("seed"), field("clock"), field("utcOffset"), field("ads"), field("mode")});
    const LineReader first{one, "the first line"};
    // Read apart from Whole, whose signed range would refuse a seed with its top bit set.
    if (!one[0].is_number_unsigned()) throw std::runtime_error("the first line holds no seed");
    header_.seed = one[0].get<std::uint64_t>();
    header_.clockLocal = first.Whole(1, LLONG_MIN, LLONG_MAX);
    header_.clockOffset = int(first.Whole(2, -24 * 3600, 24 * 3600));
    header_.ads = first.String(3);
    header_.mode = first.String(4);
    const LineReader size{field("size"), "the first line's size"};
    header_.width = int(size.Whole(0, 64, MAX_SIZE));
    header_.height = int(size.Whole(1, 64, MAX_SIZE));
    header_.hadSave = field("save").is_string();
    if (header_.hadSave) header_.save = head["save"].get<std::string>();
    else if (!head["save"].is_null()) throw std::runtime_error("the first line's save is no text");
    maxW_ = header_.width;
    maxH_ = header_.height;
    int number = 1;
    while (std::getline(in, line)) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      const Json j = Json::parse(line, nullptr, false);
      const LineReader r{j, "line " + std::to_string(number)};
      // A line that did not parse, or has no leading text, gets an empty kind and is refused as
      // damaged below.
      const std::string k = j.is_array() && !j.empty() && j[0].is_string() ? j[0].get<std::string>() : "";
      if (k == "f") {
        frames_.push_back({double(r.Whole(1, 0, MAX_FRAME_MICROSECONDS)) / 1e6, {}});
        continue;
      }
      // The check for a first frame also guards the frames_.back() calls below.
      if (frames_.empty() || (k != "s" && k != "i" && k != "h")) throw std::runtime_error(r.where + " is damaged");
      if (k == "s") {
        const Resize s{int(r.Whole(1, 1, MAX_SIZE)), int(r.Whole(2, 1, MAX_SIZE))};
        maxW_ = std::max(maxW_, s.width);
        maxH_ = std::max(maxH_, s.height);
        frames_.back().lines.emplace_back(s);
      } else if (k == "i") {
        using Kind = engine::InputEvent::Kind;
        engine::InputEvent e;
        // The upper bounds name the last accepted enumerator, so a kind added after Quit is
        // refused until this changes.
        e.kind = Kind(r.Whole(1, 0, int(Kind::Quit)));
        e.from = engine::InputEvent::From(r.Whole(2, 0, int(engine::InputEvent::From::Injected)));
        e.source = r.Whole(3, LLONG_MIN, LLONG_MAX);
        e.pos = {r.Number(4, MAX_PIXELS), r.Number(5, MAX_PIXELS)};
        e.key = SDL_Keycode(r.Whole(6, INT32_MIN, INT32_MAX));
        e.down = r.Bool(7);
        // A mouse button is 0 to 2 and a pad's one a PadButton; other kinds do not read theirs.
        if (e.kind == Kind::Button)
          e.button = int(r.Whole(8, 0, 2));
        else if (e.kind == Kind::Pad)
          e.button = int(r.Whole(8, 0, int(engine::PadButton::Count) - 1));
        else
          e.button = int(r.Whole(8, INT_MIN, INT_MAX));
        e.wheel = r.Number(9, MAX_PIXELS);
        e.text = r.String(10);
        frames_.back().lines.emplace_back(std::move(e));
      } else {
        Reply h{r.String(1), int(r.Whole(2, 0, int(engine::HttpError::Other))), int(r.Whole(3, 0, 999)),
                r.String(4), r.String(5)};
        frames_.back().lines.emplace_back(std::move(h));
      }
    }
  } catch (const std::exception& e) {
    error = label + ": " + e.what();
    return false;
  }
  return true;
}

bool ReplayPlayer::NextFrame(double& delta) {
  // At the end delta keeps the caller's value.
  if (next_ >= frames_.size()) return false;
  const Frame& f = frames_[next_++];
  delta = f.delta;
  for (const Line& line : f.lines) {
    if (const Resize* s = std::get_if<Resize>(&line)) {
      // Sizes and inputs take effect during this call, in recorded order; only replies are queued
      // for later.
      engine::Graphics::ForceSize(s->width, s->height);
    } else if (const engine::InputEvent* e = std::get_if<engine::InputEvent>(&line)) {
      engine::Input::Inject(*e);
    } else if (const Reply* h = std::get_if<Reply>(&line)) {
      // Delivered where the frame hands out replies, in the order they came.
      engine::MainQueue::Post([h = *h]() mutable {
        // The lambda owns a copy of the reply, and mutable lets it move the strings out while the
        // stored frame stays intact. LoadText has already checked the range of the error number
        // cast here.
        engine::Http::Deliver(h.key, engine::HttpError(h.error), h.status, std::move(h.errorText), std::move(h.body));
      });
    }
  }
  return true;
}
