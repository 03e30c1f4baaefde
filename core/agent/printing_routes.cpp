/*
 * HTTP handlers for printing. Each reads its input from the request and calls the printing code
 * with the agent's spooler, settings or print context. It then replies through fail, writeJSON or
 * writeOK. handlePrint and handleAddNetwork also write to the agent's log.
 */
#include "core/agent/printing_routes.h"

#include <chrono>

#include "core/agent/agent.h"
#include "core/agent/read_body.h"
#include "core/agent/reply.h"
#include "core/base/format.h"
#include "core/base/text.h"
#include "core/printing/network_printers.h"
#include "core/printing/print_job.h"
#include "core/printing/printer_list.h"
#include "core/printing/printer_status.h"

namespace tw {

void handlePrint(Agent& agent, const Request& req, Response& res) {
  std::string body;
  JobRequest request;
  // A read failure and a decode failure give the same 400, before any log line is written. Later
  // faults come back from printJob as logged 500s.
  if (readBodyText(req, body) || json::decode(body, request)) {
    return fail(res, 400, "the print job could not be read");
  }
  // settle also receives the raw body. Title, printer and type are made quotable here, before job
  // is moved into printJob, because job cannot be read after the move.
  Job job = request.settle(body);
  std::string title = quotable(job.Title), printer = quotable(job.Printer),
              type = quotable(job.Type);
  // The log shows copies of 0 or below as 1, which matches the "1 copy" wording.
  int64_t copies = job.Copies <= 1 ? 1 : job.Copies;

  // The timing covers only printJob, not the reading of the body.
  auto started = std::chrono::steady_clock::now();
  Error error = printJob(agent.printing(), std::move(job));
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  if (error) {
    agent.log.Logf("Failed: %s on %s: %v", title, printer, error);
    return fail(res, 500, error);
  }
  // "cop%s" with "y" or "ies" gives "1 copy" or "2 copies".
  agent.log.Logf("Printed %s on %s (%s, %d cop%s) in %dms", title, printer, type, copies,
                 copies == 1 ? "y" : "ies", took.count());
  writeOK(res);
}

void handlePrinters(Agent& agent, const Request&, Response& res) {
  writeJSON(res, 200, encodePrinters(allPrinters(agent.spooler, agent.settings, agent.log)));
}

void handlePrinterStatus(Agent& agent, const Request& req, Response& res) {
  std::string name = req.queryParam("printer");
  // The language is checked before the printer is looked up, so a bad lang is refused even for an
  // unknown printer. An empty lang is accepted.
  std::optional<StatusLanguage> language = statusLanguage(req.queryParam("lang"));
  if (!language) return fail(res, 400, "lang must be zpl or tspl");
  std::optional<PrinterStatus> status =
      printerStatus(agent.spooler, agent.settings, name, *language);
  if (!status) return fail(res, 404, Sprintf("printer \u201c%s\u201d not found", quotable(name)));
  writeJSON(res, 200, encodeStatus(*status));
}

void handleAddNetwork(Agent& agent, const Request& req, Response& res) {
  NetPrinter printer;
  // A decode error and a tidy error are each sent with their own message. Nothing is saved or
  // logged unless both steps pass, and the log shows the tidied values.
  if (Error e = readBody(req, printer)) return fail(res, 400, e);
  if (Error e = tidyNetPrinter(printer)) return fail(res, 400, e);
  addNet(agent.settings, printer);
  agent.log.Logf("Added network printer %s (%s:%d)", printer.Name, printer.Host, printer.Port);
  writeOK(res);
}

void handleDeleteNetwork(Agent& agent, const Request& req, Response& res) {
  // A missing name parameter is passed on as an empty string. The reply is ok whether or not a
  // printer was removed, and nothing is logged.
  removeNet(agent.settings, req.queryParam("name"));
  writeOK(res);
}

}  // namespace tw
