#pragma once

#include <QString>

namespace store {
class Context;
}

namespace store {

// Integrated signing is a loadable module of this program that lies in the program folder; it is
// offered only when the file is there. One name serves the download, the file and the test.
QString SigningModuleFileName();
bool SigningModulePresent(const store::Context& ctx);

} // namespace store
