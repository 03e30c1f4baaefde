#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/json/decoder.h"

namespace tw {

class PictureDriver;
class Settings;
class Spooler;

// What a print job reaches: the saved network printers (in the settings), the spooler for
// installed printers and the printer driver for pictures.
struct PrintServices {
  Settings& settings;
  Spooler& spooler;
  PictureDriver& pictureDriver;
};

// A print job as printing takes it.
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

// A print job as the body of POST /v1/print carries it: its data may still point into the
// body it was read from.
struct JobRequest {
  std::string Printer;
  std::string Type;
  std::vector<json::Text> Data;
  int64_t Copies = 0;
  double WidthMM = 0;
  double HeightMM = 0;
  std::string Title;

  // The job, its data given bytes of its own: the largest element takes over `body`'s
  // memory rather than being copied out of it. `body` is left empty.
  Job settle(std::string& body);
};

// Tests the job, decodes its data and hands it on: raw bytes to a network printer over TCP
// or to an installed printer through the spooler, pictures through the printer's driver.
// Returns once the job is handed over in full, or with the error written for the user.
Error printJob(const PrintServices& to, Job job);

}  // namespace tw

namespace tw::json {
template <>
struct Describe<JobRequest> {
  static const TypeInfo& type();
};
}  // namespace tw::json
