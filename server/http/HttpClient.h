#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "server/http/HttpMessage.h"

namespace server {

struct ClientReply {
  int status = 0;      // 0: no reply (see error)
  std::string error;   // why there was no reply
  std::vector<Header> headers;
  std::string body;
  const std::string* Find(std::string_view lowercaseName) const;
};

// A small blocking HTTP/1.1 client that keeps its connection alive between requests: what the
// tests, the load bench and `polestrike-server ping` talk to the server with.
class HttpClient {
 public:
  HttpClient(std::string host, int port, double timeoutSeconds = 10);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  ClientReply Get(const std::string& target) { return Send("GET", target, {}, {}); }
  ClientReply Post(const std::string& target, std::string_view body, const std::vector<Header>& headers = {}) {
    return Send("POST", target, body, headers);
  }
  // One request; reconnects when the kept-alive connection was closed by the server meanwhile.
  ClientReply Send(const std::string& method, const std::string& target, std::string_view body,
                   const std::vector<Header>& headers);
  void Close();

  // Writes `bytes` on a fresh connection as they are, ends the sending side, and returns
  // everything the server sends back until it closes the connection or the time is up.
  static std::string Raw(const std::string& host, int port, std::string_view bytes, double timeoutSeconds = 10);

 private:
  ClientReply Exchange(const std::string& request, bool& sentNothingBack);
  std::string host_;
  int port_;
  double timeout_;
  int fd_ = -1;
  std::string buf_;
};

}  // namespace server
