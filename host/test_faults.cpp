#include "test_faults.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

// The host's one use of the platform's test hooks, for the tests of the program.
#include "dormivue/inspect.h"

namespace host {

bool testFaultAsked(const char* name) {
  const char* test = std::getenv("DORMIVUE_TEST");
  const char* fault = std::getenv("DORMIVUE_INJECT_FAULT");
  return test != nullptr && std::strcmp(test, "1") == 0 && fault != nullptr &&
         std::strcmp(fault, name) == 0;
}

void injectAskedPlatformFaults() {
  if (testFaultAsked("windowCreate")) dv::injectFault(dv::Fault::windowCreate);
}

void throwIfTestAsks() {
  if (testFaultAsked("hostException")) throw std::runtime_error("a test asked for a host fault");
}

}  // namespace host
