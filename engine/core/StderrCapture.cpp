/*
 * Points the standard error descriptor at an unlinked temporary file, so that writes bypassing
 * stdio are caught too. Take puts the saved descriptor back, then reads the file; when the set-up
 * fails, it returns an empty string.
 */
#include "engine/core/StderrCapture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace engine {

StderrCapture::StderrCapture() {
  std::fflush(stderr);
  char name[] = "/tmp/polestrike-stderr-XXXXXX";
  file_ = ::mkstemp(name);
  if (file_ < 0) return;
  ::unlink(name);
  saved_ = ::dup(STDERR_FILENO);
  if (saved_ < 0 || ::dup2(file_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) ::close(saved_);
    ::close(file_);
    saved_ = file_ = -1;
  }
}

StderrCapture::~StderrCapture() { Take(); }

std::string StderrCapture::Take() {
  // Also true on a second call, which lets the destructor call Take after the caller did.
  if (saved_ < 0) return "";
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  saved_ = -1;
  std::string text;
  char buf[512];
  ::lseek(file_, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(file_, buf, sizeof buf)) > 0 && text.size() < 4096;) text.append(buf, size_t(n));
  ::close(file_);
  file_ = -1;
  std::string out;
  for (char c : text) {
    // A run of line breaks gives one separator: "a\n\nb\n" becomes "a; b".
    if (c == '\n' || c == '\r') {
      if (!out.empty() && out.back() != ' ') out += "; ";
    } else {
      out.push_back(c);
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
  return out;
}

}  // namespace engine
