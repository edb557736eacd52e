// A look at a module file before dlopen maps it: a file cut short maps pages past
// its end, and touching them kills the process with SIGBUS.
#pragma once

#include <string>

namespace dv::loader {

// True when the file is an ELF shared object of this machine's class and byte order
// whose headers and segments lie inside the file; else `reason` says what it is
// instead, to follow "FILE is ".
bool isWholeSharedObject(const std::string& file, std::string& reason);

}  // namespace dv::loader
