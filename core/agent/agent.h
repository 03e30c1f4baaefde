#pragma once

#include <string>

#include "core/base/wake_signal.h"
#include "core/log/activity_log.h"
#include "core/printing/print_job.h"
#include "core/settings/settings.h"

// Threads and locks
//
// Threads:
// - main: the entry, then the window's event loop (GTK, or Win32), or, for a background start
//   without a display, a wait for the stop request.
// - the server's event loop: accepts, waits for request headers and answers the quick
//   requests (answersAtOnce); every other request has a thread of its own while it is
//   served. Each request passes the guard and its handler on one of these; handlers run in
//   parallel with each other and the station loop.
// - the station loop: phone printing's turns, waiting on `stationWake` in between.
// - the hand-over listener (SingleInstance::listen), which calls WindowShell::secondStart();
//   on Linux, one reaper per started program or opened link.
//
// Locks (none is held while another of these is taken, except cfgLock then logLock):
// - cfgLock (Settings::lock): the settings record and the station status; held only for short
//   copy-or-change steps and the settings file's write, never during network traffic,
//   printing or waiting.
// - logLock (ActivityLog): the activity log's lines; a leaf, so Logf may run under cfgLock.
// - the wake signal's and the server's own mutexes: leaves, inside their classes.
// - once-flags load libcups, libcurl, winspool and gdi32 on first use.
//
// Platform interfaces called from more than one thread must be thread-safe: System, Spooler
// and PictureDriver (each job opens its own connection, printer or device context), PNG
// decoding and SHA-256. HttpClient is used by the station loop alone. WindowShell::run and
// SingleInstance run on the main thread; secondStart() may come from any thread; WindowControl
// and the window's handlers run on the window's thread.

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
