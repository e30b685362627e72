#pragma once

#include <QString>

namespace store {
class Context;
}

namespace kit {

// A web address from the settings is opened only when it is an http, https or mailto address;
// anything else is left alone (as a page that does not exist would be). True when it was opened.
bool OpenWebAddress(store::Context& ctx, const QString& address);

// How a start of a program named in the settings went.
enum class ProgramStart {
    Started,
    NotSet,     // the setting is empty
    NotFound,   // no executable file there (or a name that is neither absolute nor plain)
    NotStarted, // the system did not start it
};

// Starts a program named in the settings: an absolute path, or a plain file name in the program
// folder; never by a bare name through the search path, never through a shell. Nothing happens
// when it is not an existing executable file.
ProgramStart StartProgramFile(store::Context& ctx, const QString& program);

// Where a program named in the settings is looked for: the absolute path, or the plain name in the
// program folder; the name as given when it is neither.
QString ProgramFilePath(const store::Context& ctx, const QString& program);

} // namespace kit
