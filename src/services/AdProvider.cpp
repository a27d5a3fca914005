/*
 * Turns the text of an advert choice into an AdChoice and back into text that Parse accepts again.
 */
#include "src/services/AdProvider.h"

#include <charconv>
#include <cmath>

std::optional<AdChoice> AdChoice::Parse(const std::string& text, std::string& error) {
  AdChoice c;
  if (text == "house") c.kind = Kind::House;
  else if (text == "ready") c.kind = Kind::Ready;
  else if (text == "none") c.kind = Kind::None;
  else if (text == "fail") c.kind = Kind::Fail;
  else if (text == "close") c.kind = Kind::Close;
  else if (text.rfind("delay:", 0) == 0) {
    const std::string n = text.substr(6);
    double v = -1;
    auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
    // from_chars stops at the first character it cannot use, so p must have reached the end: "2.5"
    // passes, "2.5s" does not. It also reads "inf" and "nan", which isfinite refuses.
    if (n.empty() || ec != std::errc() || p != n.data() + n.size() || !std::isfinite(v) || v < 0 || v > 3600) {
      error = "--ads delay:SECONDS needs a number of seconds from 0 to 3600, not \"" + n + "\"";
      return std::nullopt;
    }
    c.kind = Kind::Delay;
    c.delaySeconds = v;
  } else {
    error = "--ads is house, ready, none, fail, close or delay:SECONDS, not \"" + text + "\"";
    return std::nullopt;
  }
  return c;
}

std::string AdChoice::Text() const {
  switch (kind) {
    case Kind::House: return "house";
    case Kind::Ready: return "ready";
    case Kind::None: return "none";
    case Kind::Fail: return "fail";
    case Kind::Close: return "close";
    case Kind::Delay: {
      char buf[32];
      // to_chars writes the shortest digits that read back as the same number and adds no
      // terminating zero, so p gives the length.
      auto [p, ec] = std::to_chars(buf, buf + sizeof buf, delaySeconds);
      return "delay:" + std::string(buf, ec == std::errc() ? p : buf);
    }
  }
  return "";
}
