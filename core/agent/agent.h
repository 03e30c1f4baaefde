#pragma once

#include <string>

#include "core/base/wake_signal.h"
#include "core/log/activity_log.h"
#include "core/printing/print_job.h"
#include "core/settings/settings.h"

namespace tw {

class PictureDriver;
class Spooler;
class System;

// Everything the agent's handlers share: the platform with its spooler and driver, the settings
// with their lock, the activity log and the host mode. One per process; tests make their own with
// fakes.
struct Agent {
  Agent(System& system, Spooler& spooler, PictureDriver& pictureDriver);

  System& system;
  Spooler& spooler;
  PictureDriver& pictureDriver;
  Settings settings;
  ActivityLog log;
  // "agent" until started from the desktop program, then "desktop"; written before the
  // server starts and only read afterwards.
  std::string hostMode = "agent";
  // Wakes the station loop at once (POST /v1/station).
  WakeSignal stationWake;

  // What print jobs reach.
  PrintServices printing() { return {settings, spooler, pictureDriver}; }
};

}  // namespace tw
