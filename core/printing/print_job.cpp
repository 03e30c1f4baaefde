/*
 * Checks and normalises a job, decodes its base64 data in place, and routes it by type and
 * printer. Raw bytes go over TCP to a saved network printer or through the spooler to an installed
 * one. Pictures go only to installed printers, through the picture driver. The JSON description
 * maps the request body's keys onto JobRequest, which settle turns into a Job.
 */
#include "core/printing/print_job.h"

#include "core/printing/base64.h"
#include "core/printing/network_printers.h"
#include "core/printing/picture_printing.h"
#include "core/printing/raw_spooling.h"
#include "core/printing/tcp_send.h"

namespace tw {

Error printJob(const PrintServices& to, Job job) {
  if (job.Printer.empty()) return Error("choose a printer");
  if (job.Data.empty()) return Error("nothing to print");
  if (job.Copies <= 0) job.Copies = 1;
  if (job.Copies > kMaxCopies) return Error("too many copies in one job (9999 at most)");
  if (job.Title.empty()) job.Title = "Tagwright labels";
  // Every element is decoded before any printer is contacted, so damaged data fails the job with
  // nothing sent.
  for (std::string& element : job.Data) {
    if (decodeBase64InPlace(element)) return Error("the print data is damaged (not base64)");
  }

  if (job.Type == "raw") {
    // The payload is the joined data, copies times over; it is streamed, never built.
    RawPayload payload{job.Data, job.Copies};
    // Saved network printers are looked up before installed ones, so a network entry wins when
    // both share a name.
    if (std::optional<NetPrinter> net = findNet(to.settings, job.Printer)) {
      return sendTCP(net->Name, net->Host, net->Port, payload);
    }
    return sysPrintRaw(to.spooler, job.Printer, payload, job.Title);
  }
  if (job.Type == "image") {
    if (findNet(to.settings, job.Printer)) {
      return Error(
          "network printers take printer commands only. Choose \u201cPrinter commands\u201d, or "
          "print pictures through an installed printer");
    }
    // Written as a negated range, so a NaN width or height, for which every comparison is false,
    // is refused too.
    if (!(job.WidthMM > 0 && job.WidthMM <= 2000 && job.HeightMM > 0 && job.HeightMM <= 5000)) {
      return Error("label size is missing or wrong");
    }
    return sysPrintImages(to.pictureDriver, job.Printer, job.Data, job.Copies, job.Title,
                          job.WidthMM, job.HeightMM);
  }
  return Error("unknown print type");
}

// Members are moved out, so the request is spent once settled.
Job JobRequest::settle(std::string& body) {
  return Job{std::move(Printer), std::move(Type), json::settleTexts(Data, body), Copies, WidthMM,
             HeightMM,           std::move(Title)};
}

}  // namespace tw

namespace tw::json {

const TypeInfo& Describe<JobRequest>::type() {
  static const MemberInfo members[] = {
      member<&JobRequest::Printer>("printer"), member<&JobRequest::Type>("type"),
      member<&JobRequest::Data>("data"),       member<&JobRequest::Copies>("copies"),
      member<&JobRequest::WidthMM>("widthMm"), member<&JobRequest::HeightMM>("heightMm"),
      member<&JobRequest::Title>("title"),
  };
  // Built on the first call and kept; each entry ties a JSON key such as widthMm to its field.
  static const TypeInfo info = objectType(members);
  return info;
}

}  // namespace tw::json
