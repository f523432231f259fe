#pragma once

// Each command starts its work on the session and ends it with Session::finish.

#include "identification.h"
#include "profile_job.h"
#include "session.h"

#include <functional>
#include <memory>

namespace velqo::cli {

// cli_blocks.cpp: parameter blocks and the handshake.
void runRead(Session& s);
void runWrite(Session& s);
void runIdentify(Session& s);
// The whole handshake within --timeout, with the accepted MCU codes of the settings file in
// the current directory; anything but an identified device ends the run with exit 5.
void identifyDevice(Session& s, std::function<void(const IdentifyResult&)> identified);
// The same on any engine: done gets the result (none after a timeout) and, when the device is
// not identified, why not. The object returned
// runs the handshake; dropping it stops it.
std::unique_ptr<QObject>
identifyOn(Engine& engine, int seconds,
           std::function<void(const IdentifyResult*, const QString&)> done);

// cli_modbus.cpp: the live I/O over Modbus RTU.
void runRelay(Session& s);
void runInputs(Session& s);
void runAnalog(Session& s);
void runClock(Session& s);
// Any one request of functions 01..06, 0F, 10 (Command::modbus, checked by the grammar).
void runModbus(Session& s);

// cli_profile.cpp: profiles of the pages' records.
void runDump(Session& s);
void runDiff(Session& s);
void runApply(Session& s);
void runProvision(Session& s);
// A range written (or to be written) as apply and provision say it:
// "comm (area 1, offset 0x000f, 4 bytes)"; a list of ranges[from, to) joined by ", ".
QString rangeText(const WriteRange& w);
QString rangesText(const std::vector<WriteRange>& ranges, size_t from, size_t to);
// The same ranges in --json: [{"page": "comm", "area": 1, "offset": 15, "length": 4}, ...].
OrderedJson rangesJson(const std::vector<WriteRange>& ranges, size_t from, size_t to);
// The note of apply and provision for a station number whose Modbus address is 0.
QString broadcastWarning(const QString& station);
// What apply and provision say of a plan that moves the open line, one line per move.
QStringList lineMoveWarnings(const QString& port, const ApplyReport& report);
// ApplyOptions::follow on engine over link: the lines tried in turn on the open port, the port
// reopened on the one that answers and the device identified there; say gets why it failed.
// The follower is owned by owner until it ends.
std::function<void(const std::vector<LineMove>&, std::function<void(std::optional<LineSettings>)>)>
followOn(Engine& engine, DeviceLink& link, QObject* owner, std::function<void(const QString&)> say);

// cli_detect.cpp: finding the line settings of the device's port.
void runDetect(Session& s);

// cli_bundle.cpp: the diagnostics bundle, with the last --trace of the command line.
void runBundle(Session& s);

} // namespace velqo::cli
