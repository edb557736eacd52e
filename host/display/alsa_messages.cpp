#include "display/alsa_messages.h"

#include <dlfcn.h>

namespace host::display {
namespace {

// The library's error handler type and setter, looked up at run time so that ALSA
// stays what it is for SDL: an optional library, loaded only where it exists.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                              const char* format, ...);
using SetErrorHandler = int (*)(ErrorHandler handler);

void ignoreMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void silenceAlsaMessages() {
  // Kept loaded for the life of the process: the handler lives in the library's state.
  static void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return;
  auto set = reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (set != nullptr) set(ignoreMessage);
}

}  // namespace host::display
