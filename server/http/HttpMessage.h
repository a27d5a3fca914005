#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct Header {
  std::string name;  // lowercase
  std::string value;
};

// One request as it came. The target is kept exactly as sent: the routes split it and decode the
// parts they read themselves, so nothing is ever decoded twice.
struct HttpRequest {
  std::string method;
  std::string target;
  int minorVersion = 1;  // HTTP/1.0 or HTTP/1.1
  std::vector<Header> headers;
  std::string body;
  std::string peer;  // the client's address, without the port

  // The first header of that (lowercase) name, or nullptr.
  const std::string* Find(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<Header> headers;  // beyond Content-Type, Content-Length and Connection
  bool close = false;           // end the connection after this reply
};

// A plain-text reply of one line: the reason a request was refused, or a short confirmation.
HttpResponse TextReply(int status, std::string_view line);

const char* StatusText(int status);

// What the server takes from a client before it refuses or hangs up.
struct HttpLimits {
  std::size_t maxTargetBytes = 2048;     // longer targets get 414
  std::size_t maxHeadBytes = 16 * 1024;  // request line and headers; beyond that 431
  std::size_t maxHeaders = 64;           // beyond that 431
  std::size_t maxBodyBytes = 256 * 1024; // no route takes more; beyond a route's own limit 413
  double requestSeconds = 10;            // first byte to the end of the body; then 408
  double idleSeconds = 15;               // a kept-alive connection waits this long for the next request
  double writeSeconds = 10;              // to hand a reply to a slow reader
  std::size_t maxConnections = 512;      // beyond that a new connection gets 503 and is closed
};

}  // namespace server
