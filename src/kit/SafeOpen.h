#pragma once

#include <QString>

namespace store {
class Context;
}

namespace kit {

// A web address from the settings is opened only when it is an http, https or mailto address;
// anything else is left alone (as a page that does not exist would be). True when it was opened.
bool OpenWebAddress(store::Context& ctx, const QString& address);

// Starts a program named in the settings: an absolute path, or a plain file name in the program
// folder; never by a bare name through the search path, never through a shell. Nothing happens
// when it is not an existing executable file. True when it was started.
bool StartProgramFile(store::Context& ctx, const QString& program);

} // namespace kit
