/*
 * Turns the bytes received so far into the request line and headers of one request, or into a
 * status and reason to refuse it with. Feed looks for the blank line that ends the head and
 * applies the size limits even before that line has come; Parse then walks the finished head line
 * by line. The parser keeps no bytes, just the count already searched, so the caller passes the
 * buffer from its front each time and calls Reset before the next request. Body bytes stay with
 * the caller, who finds them after headBytes.
 */
#include "server/http/HttpParser.h"

#include <algorithm>
#include <cctype>

namespace server {
namespace {

HeadResult Invalid(int status, std::string reason) {
  HeadResult r;
  r.status = HeadStatus::Invalid;
  r.errorStatus = status;
  r.reason = std::move(reason);
  return r;
}

// RFC 9110 token characters.
bool IsTokenChar(unsigned char c) {
  if (std::isalnum(c)) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}
// An empty string is no token, which is how a header line starting with a colon gets refused.
bool IsToken(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return IsTokenChar(static_cast<unsigned char>(c)); });
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The result is a view into the caller's bytes, not a copy.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Does a comma-separated header value hold this token (case-insensitive)?
bool HasToken(std::string_view value, std::string_view token) {
  // The token must be given in lowercase. For "keep-alive, Close" and "close", the first item
  // differs, the second is trimmed and lowered to "close" and matches.
  while (!value.empty()) {
    size_t comma = value.find(',');
    std::string_view item = Trim(value.substr(0, comma));
    if (Lower(item) == token) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

HeadResult HeadParser::Feed(std::string_view bytes, HttpRequest& out) {
  // Blank lines before a request line are skipped, as RFC 9112 asks.
  size_t start = 0;
  while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n')) ++start;
  // Skipped line breaks count toward neither limit below, so they need a bound of their own.
  if (start > limits_.maxHeadBytes) return Invalid(400, "expected a request line");

  // The head ends at the first empty line: "\n\n" or "\n\r\n".
  size_t from = std::max(start, scanned_ >= 2 ? scanned_ - 2 : 0);
  size_t end = std::string_view::npos;
  // The search restarts two bytes back because the end mark may be split between reads. If 40
  // bytes ended in "\n\r", from is 38; when "\n" arrives at index 40, the match at 38 gives an end
  // of 41.
  for (size_t i = bytes.find('\n', from); i != std::string_view::npos; i = bytes.find('\n', i + 1)) {
    if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      end = i + 2;
      break;
    }
    if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n') {
      end = i + 3;
      break;
    }
  }
  scanned_ = bytes.size();

  // A request line can hold at most a method, the target and the version.
  const size_t maxLine = limits_.maxTargetBytes + 32;
  size_t lineEnd = bytes.find('\n', start);
  // Measured without waiting for the line to end, so an endless target is refused early. The 32
  // spare bytes cover a 16-byte method, two spaces, the 8-byte version and a carriage return, 27
  // in all.
  if ((lineEnd == std::string_view::npos ? bytes.size() : lineEnd) - start > maxLine)
    return Invalid(414, "the request target is longer than " + std::to_string(limits_.maxTargetBytes) + " bytes");
  if (end == std::string_view::npos) {
    if (bytes.size() - start > limits_.maxHeadBytes)
      return Invalid(431, "the request head is larger than " + std::to_string(limits_.maxHeadBytes) + " bytes");
    return {};
  }
  // A head that arrives whole in one read has not met the check above.
  if (end - start > limits_.maxHeadBytes)
    return Invalid(431, "the request head is larger than " + std::to_string(limits_.maxHeadBytes) + " bytes");
  // headBytes counts from the start of the buffer, skipped line breaks included. For "\r\nGET /
  // HTTP/1.1\r\n\r\n" Parse sees 18 bytes, but the caller must drop 20.
  return Parse(bytes.substr(start, end - start), end, out);
}

HeadResult HeadParser::Parse(std::string_view head, size_t headBytes, HttpRequest& out) const {
  // Clears whatever the request held before, so the caller must set its own fields, such as peer,
  // afterwards.
  out = HttpRequest{};
  HeadResult r;
  bool haveLength = false, close = false, keepAliveToken = false;
  size_t lineNumber = 0;
  while (!head.empty()) {
    size_t nl = head.find('\n');
    std::string_view line = head.substr(0, nl);
    // Relies on the head ending in a newline, as Feed cuts it. Without one, nl + 1 would wrap to 0
    // and the loop would not advance.
    head.remove_prefix(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos) return Invalid(400, "a stray carriage return in the head");
    if (lineNumber++ == 0) {
      size_t sp1 = line.find(' ');
      // Exactly two spaces are accepted: "GET /a b HTTP/1.1" has three and is refused.
      size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
      if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return Invalid(400, "expected a request line of the form: METHOD /target HTTP/1.1");
      std::string_view method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                       version = line.substr(sp2 + 1);
      if (!IsToken(method) || method.size() > 16) return Invalid(400, "not a request method");
      // The exact limit. Feed leaves some slack, so a 2060-byte target in a GET passes there under
      // the default limits and is refused here.
      if (target.size() > limits_.maxTargetBytes)
        return Invalid(414, "the request target is longer than " + std::to_string(limits_.maxTargetBytes) + " bytes");
      if (target.empty() || target[0] != '/') return Invalid(400, "the request target must start with \"/\"");
      for (char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
          return Invalid(400, "the request target holds a byte that must be percent-encoded");
      if (version == "HTTP/1.1") {
        out.minorVersion = 1;
      } else if (version == "HTTP/1.0") {
        out.minorVersion = 0;
      } else if (version.substr(0, 5) == "HTTP/") {
        return Invalid(505, "only HTTP/1.0 and HTTP/1.1 are spoken here");
      } else {
        return Invalid(400, "expected HTTP/1.1 at the end of the request line");
      }
      out.method.assign(method);
      out.target.assign(target);
      continue;
    }
    if (line.empty()) break;  // the blank line that ends the head
    if (line[0] == ' ' || line[0] == '\t') return Invalid(400, "folded header lines are not accepted");
    size_t colon = line.find(':');
    // A space is no token character, so "Host : x" is refused too.
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return Invalid(400, "a malformed header line");
    if (out.headers.size() >= limits_.maxHeaders)
      return Invalid(431, "more than " + std::to_string(limits_.maxHeaders) + " header lines");
    std::string_view value = Trim(line.substr(colon + 1));
    for (char ch : value) {
      unsigned char c = static_cast<unsigned char>(ch);
      if ((c < 0x20 && c != '\t') || c == 0x7F) return Invalid(400, "a control character in a header value");
    }
    Header h{Lower(line.substr(0, colon)), std::string(value)};
    if (h.name == "content-length") {
      // 18 digits fit in 64 bits, so std::stoull cannot overflow.
      if (value.empty() || value.size() > 18 ||
          !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Invalid(400, "Content-Length must be a decimal number");
      size_t n = std::stoull(std::string(value));
      // A repeated equal length is accepted. Two different ones would leave the end of the body
      // undecided.
      if (haveLength && n != r.contentLength) return Invalid(400, "two different Content-Length headers");
      haveLength = true;
      r.contentLength = n;
    } else if (h.name == "transfer-encoding") {
      return Invalid(501, "chunked or encoded bodies are not taken: send Content-Length");
    } else if (h.name == "connection") {
      // Adds up over several Connection headers, so a later one cannot undo an earlier "close".
      close = close || HasToken(value, "close");
      keepAliveToken = keepAliveToken || HasToken(value, "keep-alive");
    } else if (h.name == "expect") {
      r.expectContinue = Lower(value) == "100-continue";
    }
    out.headers.push_back(std::move(h));
  }
  if (out.method.empty()) return Invalid(400, "expected a request line");
  r.status = HeadStatus::Complete;
  r.headBytes = headBytes;
  // HTTP/1.1 keeps the connection unless told to close, HTTP/1.0 closes unless asked to keep it,
  // and "close" wins in both.
  r.keepAlive = out.minorVersion == 1 ? !close : (keepAliveToken && !close);
  return r;
}

}  // namespace server
