#include "platform/hand_over.h"

namespace tw {

std::string encodeHandOver(const HandOver& handOver) {
  std::string message = handOver.folder;
  for (const std::string& arg : handOver.args) {
    message += '\0';
    message += arg;
  }
  return message;
}

std::optional<HandOver> decodeHandOver(std::string_view message) {
  if (message.size() > kMaxHandOver) return std::nullopt;
  HandOver handOver;
  size_t end = message.find('\0');
  handOver.folder = std::string(message.substr(0, end));
  while (end != std::string_view::npos) {
    size_t start = end + 1;
    end = message.find('\0', start);
    handOver.args.emplace_back(
        message.substr(start, end == std::string_view::npos ? end : end - start));
  }
  return handOver;
}

}  // namespace tw
