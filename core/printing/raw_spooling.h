#pragma once

#include <string>

#include "core/base/error.h"
#include "core/printing/payload.h"
#include "platform/spooler.h"

namespace tw {

// Opens an installed printer by name: "printer “NAME” not found on this computer (...)".
Result<Spooler::Handle> openPrinter(Spooler& spooler, const std::string& name);

// Sends the payload to an installed printer as one raw spooler document, in pieces of at
// most 1 MiB cut from the whole payload; a short write is continued from the first byte
// not taken. Page, document and printer are closed in that order on every way out.
Error sysPrintRaw(Spooler& spooler, const std::string& name, const RawPayload& payload,
                  const std::string& title);

}  // namespace tw
