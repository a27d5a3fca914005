#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "server/http/HttpMessage.h"

namespace server {

enum class HeadStatus { NeedMore, Complete, Invalid };

struct HeadResult {
  HeadStatus status = HeadStatus::NeedMore;
  std::size_t headBytes = 0;  // Complete: bytes of the head, the blank line included
  int errorStatus = 0;        // Invalid: the status to answer with (400, 414, 431, 501, 505)
  std::string reason;         // Invalid: one line for the client
  std::size_t contentLength = 0;
  bool keepAlive = true;
  bool expectContinue = false;
};

// Reads the head of one request (request line and headers) out of the bytes received so far.
// Feed it the same buffer again after each read, grown at its end: it only scans what is new for
// the blank line that ends the head, so a client that trickles its head byte by byte costs no
// more than one that sends it at once. Any bytes at all give NeedMore, Complete or Invalid.
class HeadParser {
 public:
  explicit HeadParser(const HttpLimits& limits) : limits_(limits) {}
  HeadResult Feed(std::string_view bytes, HttpRequest& out);
  void Reset() { scanned_ = 0; }

 private:
  HeadResult Parse(std::string_view head, std::size_t headBytes, HttpRequest& out) const;
  const HttpLimits& limits_;
  std::size_t scanned_ = 0;
};

}  // namespace server
