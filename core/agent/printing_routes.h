#pragma once

#include "core/agent/http.h"

namespace tw {

struct Agent;

// POST /v1/print
void handlePrint(Agent& agent, const Request& req, Response& res);
// GET /v1/printers
void handlePrinters(Agent& agent, const Request& req, Response& res);
// GET /v1/status?printer=NAME[&lang=zpl|tspl]: what the printer says about itself.
void handlePrinterStatus(Agent& agent, const Request& req, Response& res);
// POST /v1/network: adds a network printer, or replaces the one of the same name.
void handleAddNetwork(Agent& agent, const Request& req, Response& res);
// DELETE /v1/network?name=NAME: removes every network printer of that name.
void handleDeleteNetwork(Agent& agent, const Request& req, Response& res);

}  // namespace tw
