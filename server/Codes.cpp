/*
 * Makes and checks board codes. New codes are built from the kernel's random bytes, and the checks
 * accept exactly the lengths and alphabets the makers produce, so the symbol tables and the checks
 * must change together.
 */
#include "server/Codes.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace server {
namespace {

const char URL_SAFE[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

void RandomBytes(unsigned char* out, std::size_t n) {
  while (n > 0) {
    // getrandom may fill fewer bytes than asked, so the loop moves on by what it got; an
    // interrupted call is repeated.
    ssize_t got = ::getrandom(out, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    out += got;
    n -= std::size_t(got);
  }
}

}  // namespace

bool IsWriteCode(std::string_view s) {
  if (s.size() != WRITE_CODE_LENGTH) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  return true;
}

bool IsReadCode(std::string_view s) {
  if (s.size() != READ_CODE_LENGTH) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string NewWriteCode() {
  // 64 symbols: each byte's low six bits pick one, without bias.
  unsigned char bytes[WRITE_CODE_LENGTH];
  RandomBytes(bytes, sizeof bytes);
  std::string code;
  for (unsigned char b : bytes) code += URL_SAFE[b & 63];
  return code;
}

std::string NewReadCode() {
  unsigned char bytes[READ_CODE_LENGTH / 2];
  RandomBytes(bytes, sizeof bytes);
  static const char HEX[] = "0123456789abcdef";
  std::string code;
  // Each byte gives two digits, high half first: 0x3f becomes "3" then "f".
  for (unsigned char b : bytes) {
    code += HEX[b >> 4];
    code += HEX[b & 15];
  }
  return code;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // volatile keeps the compiler from ending the loop early once a difference is found.
  volatile unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff = diff | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
  return diff == 0;
}

}  // namespace server
