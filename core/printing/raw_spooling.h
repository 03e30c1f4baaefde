#pragma once

#include <string>

#include "core/base/error.h"
#include "core/printing/payload.h"
#include "platform/spooler.h"

namespace tw {

// What the user is told when an installed printer could not be opened: "printer “NAME” not
// found on this computer (why)", or the silent print system's own error as it is.
Error notOpened(const std::string& name, const Error& why);

// Opens an installed printer by name; fails with notOpened.
Result<Spooler::Handle> openPrinter(Spooler& spooler, const std::string& name);

// Sends the payload to an installed printer as one raw spooler document, in pieces of at
// most 1 MiB cut from the whole payload; a short write is continued from the first byte
// not taken. Page, document and printer are closed in that order on every way out.
Error sysPrintRaw(Spooler& spooler, const std::string& name, const RawPayload& payload,
                  const std::string& title);

}  // namespace tw
