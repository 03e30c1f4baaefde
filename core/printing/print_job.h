#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/agent/http.h"
#include "core/base/error.h"
#include "core/json/decoder.h"

namespace tw {

struct Agent;

// A print job, the body of POST /v1/print.
struct Job {
  std::string Printer;            // a network printer's or an installed printer's name
  std::string Type;               // "raw" or "image"
  std::vector<std::string> Data;  // base64; raw: joined into one payload; image: one PNG each
  int64_t Copies = 0;             // 0 or less: 1; at most 9999
  double WidthMM = 0;             // label size, pictures only
  double HeightMM = 0;
  std::string Title;  // the spooler's document name; empty: "Tagwright labels"
};

inline constexpr int64_t kMaxCopies = 9999;

// Tests the job, decodes its data and hands it on: raw bytes to a network printer over TCP
// or to an installed printer through the spooler, pictures through the printer's driver.
// Returns once the job is handed over in full, or with the error written for the user.
Error printJob(Agent& agent, Job job);

// POST /v1/print
void handlePrint(Agent& agent, const Request& req, Response& res);

}  // namespace tw

namespace tw::json {
template <>
struct Describe<Job> {
  static const TypeInfo& type();
};
}  // namespace tw::json
