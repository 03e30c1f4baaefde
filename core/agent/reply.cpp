/*
 * Builds the agent's reply bodies and headers. JSON replies are marked no-store, errors become an
 * object with one "error" member, and plain-text replies carry nosniff. Every body ends in a line
 * feed.
 */
#include "core/agent/reply.h"

#include "core/json/writer.h"

namespace tw {

void writeJSON(Response& res, int status, std::string json) {
  res.setHeader("Content-Type", "application/json");
  res.setHeader("Cache-Control", "no-store");
  res.status = status;
  res.body = std::move(json);
  res.body += '\n';
}

void fail(Response& res, int status, std::string_view text) {
  json::Writer w;
  w.beginObject().member("error", text).endObject();
  writeJSON(res, status, w.take());
}

void fail(Response& res, int status, const Error& error) {
  fail(res, status, error.text());
}

void writeOK(Response& res) {
  writeJSON(res, 200, "{\"ok\":true}");
}

void writeText(Response& res, int status, std::string_view message) {
  res.setHeader("Content-Type", "text/plain; charset=utf-8");
  // nosniff keeps a browser from treating the plain text as another content type.
  res.setHeader("X-Content-Type-Options", "nosniff");
  res.status = status;
  res.body = std::string(message) + "\n";
}

}  // namespace tw
