// Text into every record the agent decodes from outside: print jobs, settings, network
// printers, the window's placement, the relay's pull replies.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cmd/tagwright/window_state.h"
#include "core/json/writer.h"
#include "core/printing/print_job.h"
#include "core/settings/config.h"
#include "core/station/relay_queue.h"

namespace {

template <class T>
void decodeAs(std::string_view text) {
  T record;
  bool wellFormed = false;
  (void)tw::json::decode(text, record, &wellFormed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    // A print job, settled as the print route does: its texts take their bytes from a copy
    // of the input, the largest the copy's memory itself.
    std::string body(text);
    tw::JobRequest job;
    bool wellFormed = false;
    if (!tw::json::decode(body, job, &wellFormed)) (void)job.settle(body);
  }
  decodeAs<tw::NetPrinter>(text);
  decodeAs<tw::winState>(text);
  decodeAs<tw::PullReply>(text);
  tw::Config config;
  bool wellFormed = false;
  if (!tw::json::decode(text, config, &wellFormed) && wellFormed) {
    // What decodes must encode again.
    (void)tw::encodeConfig(config);
  }
  std::string quoted;
  tw::json::appendQuoted(quoted, text);
  return 0;
}
