#include "src/app/Replay.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/core/MainQueue.h"
#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/render/Graphics.h"

using Json = nlohmann::json;

namespace {

Json HeaderJson(const ReplayHeader& h) {
  return Json{{"replay", 1},          {"version", h.version},     {"seed", h.seed},
              {"size", {h.width, h.height}}, {"ads", h.ads},      {"mode", h.mode},
              {"clock", h.clockLocal}, {"utcOffset", h.clockOffset}, {"save", h.hadSave ? Json(h.save) : Json()}};
}

}  // namespace

double ReplayQuantize(double seconds) { return std::llround(std::max(0.0, seconds) * 1e6) / 1e6; }

bool ReplayRecorder::Open(const std::string& path, const ReplayHeader& header, std::string& error) {
  out_.open(path, std::ios::trunc);
  if (!out_) {
    error = "cannot write the recording " + path;
    return false;
  }
  Line(HeaderJson(header));
  width_ = header.width;
  height_ = header.height;
  engine::Input::SetRecorder([this](const engine::InputEvent& e) {
    Line(Json::array({"i", int(e.kind), int(e.from), e.source, e.pos.x, e.pos.y, e.key, e.down, e.button, e.wheel,
                      e.text}));
  });
  engine::Http::SetRecorder([this](const std::string& key, const engine::HttpRequest& r) {
    Line(Json::array({"h", key, int(r.Error()), r.Status(), r.ErrorText(), r.Body()}));
  });
  // Right after the size is taken for the frame: a change is written before the frame's inputs.
  hook_ = engine::App::AddHook(engine::FramePhase::Input, -5, [this] {
    const int w = engine::Graphics::Width(), h = engine::Graphics::Height();
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    Line(Json::array({"s", w, h}));
  });
  return true;
}

double ReplayRecorder::Frame(double measured) {
  const double d = ReplayQuantize(measured);
  Line(Json::array({"f", std::llround(d * 1e6)}));
  // Often enough that a crash leaves nearly all of it, seldom enough to cost nothing.
  if (++frames_ % 60 == 0) out_.flush();
  return d;
}

void ReplayRecorder::Line(const Json& j) {
  if (out_) out_ << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void ReplayRecorder::Close() {
  if (hook_) engine::App::RemoveHook(hook_);
  hook_ = 0;
  engine::Input::SetRecorder(nullptr);
  engine::Http::SetRecorder(nullptr);
  if (out_.is_open()) out_.close();
}

ReplayRecorder::~ReplayRecorder() { Close(); }

bool ReplayPlayer::Load(const std::string& path, const char* version, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the replay " + path;
    return false;
  }
  std::string line;
  if (!std::getline(in, line)) {
    error = path + " is empty, not a replay";
    return false;
  }
  Json head = Json::parse(line, nullptr, false);
  if (!head.is_object() || head.value("replay", 0) != 1 || !head.contains("version")) {
    error = path + " is not a replay of polestrike";
    return false;
  }
  try {
    header_.version = head.at("version").get<std::string>();
    if (header_.version != version) {
      error = path + " was recorded by polestrike " + header_.version + "; this is " + version +
              ", which cannot play it back exactly";
      return false;
    }
    header_.seed = head.at("seed").get<std::uint64_t>();
    header_.width = head.at("size").at(0).get<int>();
    header_.height = head.at("size").at(1).get<int>();
    header_.ads = head.at("ads").get<std::string>();
    header_.mode = head.at("mode").get<std::string>();
    header_.clockLocal = head.at("clock").get<std::int64_t>();
    header_.clockOffset = head.at("utcOffset").get<int>();
    header_.hadSave = head.at("save").is_string();
    if (header_.hadSave) header_.save = head.at("save").get<std::string>();
    if (header_.width < 64 || header_.height < 64 || header_.width > 16384 || header_.height > 16384)
      throw std::runtime_error("a screen size out of range");
    maxW_ = header_.width;
    maxH_ = header_.height;
    int number = 1;
    while (std::getline(in, line)) {
      ++number;
      if (line.empty()) continue;
      Json j = Json::parse(line, nullptr, false);
      if (!j.is_array() || j.empty() || !j[0].is_string())
        throw std::runtime_error("line " + std::to_string(number) + " is damaged");
      const std::string k = j[0];
      if (k == "f") {
        frames_.push_back({j.at(1).get<long long>() / 1e6, {}});
        continue;
      }
      if (frames_.empty() || (k != "s" && k != "i" && k != "h"))
        throw std::runtime_error("line " + std::to_string(number) + " is damaged");
      if (k == "s") {
        const int w = j.at(1).get<int>(), h = j.at(2).get<int>();
        if (w < 1 || h < 1 || w > 16384 || h > 16384) throw std::runtime_error("a screen size out of range");
        maxW_ = std::max(maxW_, w);
        maxH_ = std::max(maxH_, h);
      }
      frames_.back().lines.push_back(std::move(j));
    }
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return false;
  }
  return true;
}

bool ReplayPlayer::NextFrame(double& delta) {
  if (next_ >= frames_.size()) return false;
  const Frame& f = frames_[next_++];
  delta = f.delta;
  for (const Json& j : f.lines) {
    const std::string k = j[0];
    if (k == "s") {
      engine::Graphics::ForceSize(j[1].get<int>(), j[2].get<int>());
    } else if (k == "i") {
      engine::InputEvent e;
      e.kind = engine::InputEvent::Kind(j[1].get<int>());
      e.from = engine::InputEvent::From(j[2].get<int>());
      e.source = j[3].get<long long>();
      e.pos = {j[4].get<float>(), j[5].get<float>()};
      e.key = j[6].get<SDL_Keycode>();
      e.down = j[7].get<bool>();
      e.button = j[8].get<int>();
      e.wheel = j[9].get<float>();
      e.text = j[10].get<std::string>();
      engine::Input::Inject(e);
    } else if (k == "h") {
      // Delivered where the frame hands out replies, in the order they came.
      engine::MainQueue::Post([key = j[1].get<std::string>(), error = j[2].get<int>(), status = j[3].get<int>(),
                               text = j[4].get<std::string>(), body = j[5].get<std::string>()]() mutable {
        engine::Http::Deliver(key, engine::HttpError(error), status, std::move(text), std::move(body));
      });
    }
  }
  return true;
}
