// The Linux spooler: CUPS through libcups. Each call uses a connection of its own.
#include "platform/cups_api_linux.h"
#include "platform/device_uri.h"
#include "platform/spooler.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace tw {

namespace {

using cups::api;

Error cupsError() {
  return cups::lastError();
}
http_t* connectToCups(Error* error) {
  return cups::connect(error);
}

// One open printer: its connection, and the job once a document was started. The document
// itself is sent only with the first bytes, because CUPS refuses an empty one.
struct OpenPrinter {
  http_t* http = nullptr;
  std::string name;
  std::string title;
  int job = 0;
  bool documentStarted = false;
  bool failed = false;
};

OpenPrinter* fromHandle(Spooler::Handle h) {
  return reinterpret_cast<OpenPrinter*>(h);
}

class CupsSpooler final : public Spooler {
 public:
  Result<std::vector<SpooledPrinter>> listPrinters() override {
    Error error;
    http_t* http = connectToCups(&error);
    if (!http) return error;
    const cups::Api& c = api();
    cups_dest_t* dests = nullptr;
    int count = c.cupsGetDests2(http, &dests);
    // A server without queues says "No destinations added."; that is an empty list.
    ipp_status_t status = c.cupsLastError();
    bool failed = count == 0 && status > IPP_STATUS_OK_EVENTS_COMPLETE &&
                  status != IPP_STATUS_ERROR_NOT_FOUND;
    if (failed) error = cupsError();
    std::vector<SpooledPrinter> printers;
    for (int i = 0; i < count; ++i) {
      const cups_dest_t& d = dests[i];
      if (d.instance) continue;  // instances are option sets of a queue, not printers
      const char* driver = c.cupsGetOption("printer-make-and-model", d.num_options, d.options);
      const char* uri = c.cupsGetOption("device-uri", d.num_options, d.options);
      printers.push_back({d.name, driver ? driver : "", uri ? withoutCredentials(uri) : ""});
    }
    c.cupsFreeDests(count, dests);
    c.httpClose(http);
    if (failed) return error;
    return printers;
  }

  std::string defaultPrinter() override {
    Error error;
    http_t* http = connectToCups(&error);
    if (!http) return "";
    const cups::Api& c = api();
    cups_dest_t* dests = nullptr;
    int count = c.cupsGetDests2(http, &dests);
    std::string name;
    for (int i = 0; i < count; ++i) {
      if (dests[i].is_default && !dests[i].instance) name = dests[i].name;
    }
    c.cupsFreeDests(count, dests);
    c.httpClose(http);
    return name;
  }

  Result<std::optional<QueueCondition>> queueCondition(const std::string& name) override {
    Error error;
    http_t* http = cups::connectAnswering(&error);
    if (!http) return error;
    const cups::Api& c = api();
    // The name becomes part of the printer's address: a name CUPS could not have given a
    // queue (it allows no blanks, slashes, quotes, ? or #) is not asked for at all, so no
    // name can point the request elsewhere. The scheduler finds classes under /printers/ too.
    if (name.empty() || name.find_first_of(" \t/\\?#'\"") != std::string::npos ||
        std::any_of(name.begin(), name.end(), [](char ch) { return ch >= 0 && ch < 0x20; })) {
      c.httpClose(http);
      return std::optional<QueueCondition>();
    }
    char uri[HTTP_MAX_URI];
    if (c.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                           c.ippPort(), "/printers/%s", name.c_str()) < HTTP_URI_STATUS_OK) {
      c.httpClose(http);
      return std::optional<QueueCondition>();
    }
    static const char* const wanted[] = {"printer-state", "printer-state-reasons",
                                         "printer-state-message", "queued-job-count"};
    ipp_t* request = c.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    c.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                    std::size(wanted), nullptr, wanted);
    ipp_t* response = c.cupsDoRequest(http, request, "/");  // frees the request
    ipp_status_t status = response ? c.ippGetStatusCode(response) : c.cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
      if (response) c.ippDelete(response);
      c.httpClose(http);
      return std::optional<QueueCondition>();
    }
    if (!response || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
      error = cupsError();
      if (response) c.ippDelete(response);
      c.httpClose(http);
      return error;
    }
    QueueCondition condition;
    if (ipp_attribute_t* a = c.ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
      int state = c.ippGetInteger(a, 0);
      condition.state = state == IPP_PSTATE_STOPPED      ? QueueCondition::State::Stopped
                        : state == IPP_PSTATE_PROCESSING ? QueueCondition::State::Printing
                                                         : QueueCondition::State::Idle;
    }
    if (ipp_attribute_t* a =
            c.ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
      for (int i = 0, n = c.ippGetCount(a); i < n; ++i) {
        if (const char* reason = c.ippGetString(a, i, nullptr)) {
          if (std::string_view(reason) != "none") condition.reasons.push_back(reason);
        }
      }
    }
    if (ipp_attribute_t* a = c.ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT)) {
      if (const char* text = c.ippGetString(a, 0, nullptr)) condition.message = text;
    }
    if (ipp_attribute_t* a = c.ippFindAttribute(response, "queued-job-count", IPP_TAG_INTEGER)) {
      condition.jobs = std::max(0, c.ippGetInteger(a, 0));
    }
    c.ippDelete(response);
    c.httpClose(http);
    return std::optional<QueueCondition>(std::move(condition));
  }

  Result<Handle> openPrinter(const std::string& name) override {
    Error error;
    http_t* http = cups::connectAnswering(&error);
    if (!http) return error;
    const cups::Api& c = api();
    cups_dest_t* dest = c.cupsGetNamedDest(http, name.c_str(), nullptr);
    if (!dest) {
      error = cupsError();
      c.httpClose(http);
      return error;
    }
    c.cupsFreeDests(1, dest);
    auto* p = new OpenPrinter();
    p->http = http;
    p->name = name;
    return reinterpret_cast<Handle>(p);
  }

  void closePrinter(Handle h) override {
    OpenPrinter* p = fromHandle(h);
    api().httpClose(p->http);
    delete p;
  }

  Error startDoc(Handle h, const std::string& title) override {
    OpenPrinter* p = fromHandle(h);
    p->title = title;
    p->job = api().cupsCreateJob(p->http, p->name.c_str(), title.c_str(), 0, nullptr);
    if (p->job == 0) return cupsError();
    return ok();
  }

  void startPage(Handle) override {}

  Result<size_t> write(Handle h, const char* data, size_t size) override {
    OpenPrinter* p = fromHandle(h);
    const cups::Api& c = api();
    if (!p->documentStarted) {
      p->documentStarted = true;
      if (c.cupsStartDocument(p->http, p->name.c_str(), p->job, p->title.c_str(), CUPS_FORMAT_RAW,
                              1) != HTTP_STATUS_CONTINUE) {
        p->failed = true;
        return cupsError();
      }
    }
    if (c.cupsWriteRequestData(p->http, data, size) != HTTP_STATUS_CONTINUE) {
      p->failed = true;
      return cupsError();
    }
    return size;
  }

  void endPage(Handle) override {}

  void endDoc(Handle h) override {
    OpenPrinter* p = fromHandle(h);
    if (p->job == 0) return;
    const cups::Api& c = api();
    if (p->documentStarted && !p->failed) {
      c.cupsFinishDocument(p->http, p->name.c_str());
      return;
    }
    // Nothing was sent (an empty payload: CUPS has no empty documents), or the sending
    // failed: the job must not print half a label stream. The job's own connection may be
    // broken by now, so cancel through a fresh one.
    Error ignored;
    http_t* http = connectToCups(&ignored);
    if (!http) return;
    c.cupsCancelJob2(http, p->name.c_str(), p->job, 0);
    c.httpClose(http);
  }
};

}  // namespace

Spooler& realSpooler() {
  static CupsSpooler spooler;
  return spooler;
}

}  // namespace tw
