/*
 * Writes HTTP/1.1 requests as text on a socket kept open between calls and cuts the replies out of
 * the received bytes. Send builds the request and leaves connecting, sending and reading to
 * Exchange, which it may run twice. fd_ and buf_ belong together: buf_ holds bytes received on fd_
 * and not yet used, so Close drops both. A failed exchange comes back as a reply with status 0 and
 * an error text. Nothing is locked, so one object serves one thread at a time.
 */
#include "server/http/HttpClient.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cctype>

#include "server/http/Socket.h"

namespace server {

const std::string* ClientReply::Find(std::string_view name) const {
  for (const Header& h : headers)
    if (h.name == name) return &h.value;
  return nullptr;
}

HttpClient::HttpClient(std::string host, int port, double timeoutSeconds)
    : host_(std::move(host)), port_(port), timeout_(timeoutSeconds) {}

HttpClient::~HttpClient() { Close(); }

void HttpClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  // The -1 makes a second Close harmless and tells Exchange to connect anew.
  fd_ = -1;
  buf_.clear();
}

ClientReply HttpClient::Send(const std::string& method, const std::string& target, std::string_view body,
                             const std::vector<Header>& headers) {
  std::string request = method + " " + target + " HTTP/1.1\r\nHost: " + host_ + ":" + std::to_string(port_) + "\r\n";
  for (const Header& h : headers) request += h.name + ": " + h.value + "\r\n";
  // An empty POST still announces a length of 0, so the server knows that no body follows.
  if (!body.empty() || method == "POST") request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  request += "\r\n";
  request.append(body);
  // Read before Exchange, which sets fd_ itself when it connects.
  const bool reused = fd_ >= 0;
  bool nothingBack = false;
  ClientReply reply = Exchange(request, nothingBack);
  if (reply.status == 0 && reused && nothingBack) {
    // The server had closed the idle connection: once more on a fresh one.
    Close();
    reply = Exchange(request, nothingBack);
  }
  return reply;
}

ClientReply HttpClient::Exchange(const std::string& request, bool& nothingBack) {
  ClientReply reply;
  // One deadline spans connecting, sending and reading. A second Exchange from Send starts its
  // own.
  const net::Clock::time_point deadline = net::After(timeout_);
  nothingBack = false;
  if (fd_ < 0) {
    fd_ = net::Connect(host_, port_, deadline, reply.error);
    if (fd_ < 0) return reply;
  }
  // Replaces the whole reply, since a status may already be parsed and Send takes 0 as the sign of
  // failure. Closing keeps leftover bytes from being read as the next reply.
  auto fail = [&](const char* why) {
    reply = ClientReply{};
    reply.error = why;
    Close();
    return reply;
  };
  if (!net::SendAll(fd_, request, deadline)) {
    nothingBack = true;
    return fail("cannot send the request");
  }
  for (;;) {
    // The head of a reply (1xx replies are skipped).
    size_t end;
    while ((end = buf_.find("\r\n\r\n")) == std::string::npos) {
      long n = net::ReadSome(fd_, buf_, deadline);
      if (n <= 0) {
        nothingBack = buf_.empty();
        return fail(n == -1 ? "timed out" : "the connection closed before a reply");
      }
    }
    std::string head = buf_.substr(0, end);
    buf_.erase(0, end + 4);
    // "HTTP/1.1 200" is 12 characters, with the status code at index 9.
    if (head.size() < 12 || head.compare(0, 7, "HTTP/1.") != 0) return fail("not an HTTP reply");
    reply.status = std::atoi(head.c_str() + 9);
    reply.headers.clear();
    // pos stands on the line break before each header, so starting at the first one skips the
    // status line.
    for (size_t pos = head.find("\r\n"); pos != std::string::npos;) {
      size_t next = head.find("\r\n", pos + 2);
      std::string line = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
      pos = next;
      size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      Header h{line.substr(0, colon), line.substr(colon + 1)};
      // Find compares names exactly, so they are stored in lowercase.
      for (char& c : h.name) c = char(std::tolower(static_cast<unsigned char>(c)));
      while (!h.value.empty() && h.value.front() == ' ') h.value.erase(0, 1);
      reply.headers.push_back(std::move(h));
    }
    if (reply.status >= 100 && reply.status < 200) continue;
    break;
  }
  const std::string* length = reply.Find("content-length");
  const std::string* connection = reply.Find("connection");
  const bool closing = connection && *connection == "close";
  if (length) {
    // Digits only, and at most 12 of them, so std::stoull cannot throw.
    if (length->empty() || length->size() > 12 || length->find_first_not_of("0123456789") != std::string::npos)
      return fail("a reply with a broken Content-Length");
    size_t n = std::stoull(*length);
    while (buf_.size() < n)
      if (net::ReadSome(fd_, buf_, deadline) <= 0) return fail("the reply body was cut short");
    reply.body = buf_.substr(0, n);
    buf_.erase(0, n);
  } else {
    // Without a length the body runs until reading ends, so this connection cannot carry another
    // reply and is closed below.
    while (net::ReadSome(fd_, buf_, deadline) > 0) {
    }
    reply.body = std::move(buf_);
    buf_.clear();
  }
  if (closing || !length) Close();
  return reply;
}

std::string HttpClient::Raw(const std::string& host, int port, std::string_view bytes, double timeoutSeconds) {
  const net::Clock::time_point deadline = net::After(timeoutSeconds);
  std::string error;
  int fd = net::Connect(host, port, deadline, error);
  if (fd < 0) return {};
  std::string out;
  // Ending the sending side tells the server that no more bytes come, while its answer can still
  // be read.
  if (net::SendAll(fd, bytes, deadline)) {
    ::shutdown(fd, SHUT_WR);
    while (net::ReadSome(fd, out, deadline) > 0) {
    }
  }
  ::close(fd);
  return out;
}

}  // namespace server
