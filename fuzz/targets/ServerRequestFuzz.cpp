// The server's reading of a request: a head fed whole and one fed as it trickles in, a byte at a
// time, read the same; the fields of a leaderboard write taken from its target never fail.
#include "fuzz/FuzzTarget.h"
#include "server/Fields.h"
#include "server/http/HttpParser.h"

namespace {

void Run(std::string_view input) {
  server::HttpLimits limits;
  server::HttpRequest whole;
  server::HeadParser wholeParser(limits);
  const server::HeadResult a = wholeParser.Feed(input, whole);

  server::HttpRequest trickled;
  server::HeadParser trickleParser(limits);
  server::HeadResult b;
  for (size_t n = 1; n <= input.size(); ++n) {
    b = trickleParser.Feed(input.substr(0, n), trickled);
    if (b.status != server::HeadStatus::NeedMore) break;
  }
  if (input.empty()) b = a;
  if (a.status != b.status || a.headBytes != b.headBytes || a.errorStatus != b.errorStatus)
    fuzz::Fail("a head reads otherwise when it trickles in");
  if (a.status == server::HeadStatus::Complete &&
      (whole.method != trickled.method || whole.target != trickled.target || a.contentLength != b.contentLength))
    fuzz::Fail("a complete head reads otherwise when it trickles in");
  if (a.status != server::HeadStatus::Complete) return;

  std::string_view target = whole.target;
  for (size_t start = 0; start <= target.size();) {
    size_t slash = target.find('/', start);
    std::string_view part = target.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (auto decoded = server::PercentDecode(part)) {
      (void)server::CheckName(*decoded);
      std::int32_t count = 0;
      (void)server::ParseCount(*decoded, count);
      (void)server::IsRole(*decoded);
      if (server::IsValidUtf8(*decoded)) (void)server::Utf16Length(*decoded);
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
}

const fuzz::Registration registration{{"server_request", &Run, nullptr}};

}  // namespace
