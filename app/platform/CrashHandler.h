#pragma once

#include <QString>

// In-process crash handler: on SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT it writes a text
// dump "DuskmeadowXZud.dmp" (signal, fault address, backtrace) into the given folder using
// only async-signal-safe calls, then lets the signal take its default course.
namespace CrashHandler {

constexpr const char* DumpFileName = "DuskmeadowXZud.dmp";

// Installs the handler once per process; later calls only change the dump folder.
void install(const QString& dumpFolder);

} // namespace CrashHandler
