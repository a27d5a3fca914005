/*
 * Header lookup, the one-line text reply and the status phrases that the HTTP code shares.
 */
#include "server/http/HttpMessage.h"

namespace server {

// Compares exactly, so the name must be lowercase. The pointer leads into headers and holds until
// that vector changes.
const std::string* HttpRequest::Find(std::string_view name) const {
  for (const Header& h : headers)
    if (h.name == name) return &h.value;
  return nullptr;
}

HttpResponse TextReply(int status, std::string_view line) {
  HttpResponse r;
  r.status = status;
  r.body.assign(line);
  r.body += '\n';
  return r;
}

const char* StatusText(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    // A status without a case still gets a phrase, so the status line stays complete.
    default: return "Unknown";
  }
}

}  // namespace server
