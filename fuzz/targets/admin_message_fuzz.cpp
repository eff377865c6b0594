// The admin socket's messages: a request or a reply body (the first input
// byte picks which) as a second process would send it. Whatever decodes
// encodes to a body that decodes to the same.

#include "app/admin/admin_message.hpp"
#include "fuzz/driver/driver.hpp"
#include "fuzz/targets/quiet_log.hpp"
#include "fuzz/targets/text.hpp"

namespace {

using namespace quorvexia;
namespace admin = app::admin;

void run(std::span<const std::uint8_t> input) {
  if (input.empty()) return;
  const std::string_view body = fuzz::as_text(input.subspan(1));
  if (input[0] % 2 == 0) {
    auto message = admin::decode_message(body);
    if (!message) return;
    auto again = admin::decode_message(admin::encode_message(*message));
    if (!again || again->name != message->name || again->deadline_ms != message->deadline_ms)
      fuzz::fail("a request encodes to something else");
  } else {
    auto answer = admin::decode_reply(body);
    if (!answer) return;
    auto again = admin::decode_reply(admin::encode_reply(*answer));
    if (!again || *again != *answer) fuzz::fail("a reply encodes to something else");
  }
}

}  // namespace

int main(int argc, char** argv) {
  fuzz::quiet_engine_log();
  return fuzz::run_driver(
      argc, argv,
      {"admin_message", run,
       {std::string(1, '\0') + admin::encode_message({"web-api", 1765000000000}),
        std::string(1, '\1') + admin::encode_reply(admin::Answer("0123456789abcdef")),
        std::string(1, '\1') + admin::encode_reply(admin::Answer(std::unexpected("no such token")))},
       {"{", "}", "\"name\"", "\"deadline_ms\"", "\"Ok\"", "\"Err\"", ":", ",", "18446744073709551616", "-1",
        "\"\\u0000\""}});
}
