#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "server/http/HttpMessage.h"

namespace server {

// A small HTTP/1.1 server: one thread accepts, each connection is served by a thread of its own
// with blocking steps bounded by deadlines, so a slow or hostile client only ever holds its own
// connection, and only for as long as the limits allow. Bodies need a Content-Length. Replies to
// refused requests close the connection.
class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  // The largest body the route of a request takes, judged from its head (0: no body).
  using BodyLimit = std::function<std::size_t(const HttpRequest&)>;
  // Told of every request refused before it reached the handler (status and a short reason
  // such as "head_too_large"), and of connections turned away.
  using Rejected = std::function<void(int status, const char* reason)>;

  HttpServer(HttpLimits limits, Handler handler, BodyLimit bodyLimit, Rejected rejected = nullptr);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds "HOST:PORT" (or "[v6]:PORT"); port 0 picks a free one. Throws std::runtime_error.
  void Listen(const std::string& address);
  int Port() const { return port_; }
  std::string Address() const;  // "127.0.0.1:8642", with the port actually bound
  void Start();                 // starts accepting
  // Stops accepting, lets requests under way finish and be answered, closes idle connections,
  // and returns once every connection is gone.
  void Stop();

  std::size_t OpenConnections() const { return connections_.load(); }

 private:
  void AcceptLoop();
  void Serve(int fd, std::string peer);
  void Reject(int status, const char* reason) const;

  const HttpLimits limits_;
  Handler handler_;
  BodyLimit bodyLimit_;
  Rejected rejected_;
  int listenFd_ = -1;
  int wakeFd_ = -1;  // an eventfd that turns readable once, when the server stops
  int port_ = 0;
  std::string host_;
  std::thread acceptThread_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> connections_{0};
  mutable std::mutex mutex_;
  std::condition_variable allClosed_;
  std::set<int> fds_;  // open connections, so a stop that waits too long can cut them off
};

}  // namespace server
