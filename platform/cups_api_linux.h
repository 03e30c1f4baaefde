#pragma once

// libcups, loaded and bound by name on first use, as the Windows build does with the
// spooler and graphics libraries: it pulls in TLS, Kerberos and DNS-SD libraries that
// would otherwise double the agent's memory and start-up time before anyone prints.
//
// The PPD functions are deprecated in CUPS 2.4 but remain the way to a queue's driver
// settings; their warnings are silenced in the files that include this header only.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/raster.h>

#include <string>

#include "core/base/error.h"

namespace tw::cups {

#define TAGWRIGHT_CUPS_FUNCTIONS(X)                                                                \
  X(cupsServer)                                                                                    \
  X(ippPort)                                                                                       \
  X(cupsEncryption)                                                                                \
  X(httpConnect2)                                                                                  \
  X(httpClose)                                                                                     \
  X(httpSetTimeout)                                                                                \
  X(cupsGetDefault2)                                                                               \
  X(cupsGetDests2)                                                                                 \
  X(cupsFreeDests)                                                                                 \
  X(cupsGetOption)                                                                                 \
  X(cupsLastError)                                                                                 \
  X(cupsLastErrorString)                                                                           \
  X(cupsGetNamedDest)                                                                              \
  X(cupsCreateJob) X(cupsStartDocument) X(cupsWriteRequestData) X(cupsFinishDocument)              \
      X(cupsCancelJob2) X(cupsGetPPD3) X(ppdOpenFile) X(ppdClose) X(ppdMarkDefaults)               \
          X(ppdMarkOption) X(cupsRasterInterpretPPD) X(cupsRasterOpenIO) X(cupsRasterWriteHeader2) \
              X(cupsRasterWritePixels) X(cupsRasterClose) X(httpAssembleURIf) X(ippNewRequest)     \
                  X(ippAddString) X(ippAddStrings) X(cupsDoRequest) X(ippGetStatusCode)            \
                      X(ippFindAttribute) X(ippGetCount) X(ippGetString) X(ippGetInteger)          \
                          X(ippDelete)

struct Api {
#define TAGWRIGHT_DECLARE(name) decltype(&::name) name = nullptr;
  TAGWRIGHT_CUPS_FUNCTIONS(TAGWRIGHT_DECLARE)
#undef TAGWRIGHT_DECLARE
  std::string loadError;  // why the library could not be bound; empty when it was
};

// The bound library.
const Api& api();

// The last CUPS error of this thread, as a user-facing text.
Error lastError();

// How long the calls on one connection may wait for the scheduler in all before they give up:
// a scheduler that accepts and never answers must not hold a printer list or a job for
// minutes. A healthy one answers within moments, so a long job never comes near it.
inline constexpr double kSchedulerWaitSeconds = 8;

// A new connection to the scheduler whose waits are bounded as above (its calls then fail
// with kPrintSystemSilent); null with `error` set when there is none.
http_t* connect(Error* error);

// The same, for calls that look a printer up by name: they fall back, when the scheduler
// fails them, to connections of CUPS's own with minute-long waits, so the scheduler is first
// asked a small request within the bound above. Null with `error` set (kPrintSystemSilent
// when it did not answer) when there is no such connection.
http_t* connectAnswering(Error* error);

}  // namespace tw::cups
