// What lies at the profile's path, looked at before SQLite opens it. SQLite's own
// open() would wait for ever on a FIFO, and would take a short file for an empty
// database and write a new one over it.
#pragma once

#include <string>

namespace dv::profile {

enum class ProfileFileKind {
  usable,       // a database, an empty or missing file, or one that cannot be read
  notAFile,     // the file, its -wal or its -shm is a FIFO, a device or a socket
  notDatabase,  // bytes that do not begin as an SQLite database
};

// Never blocks. For notAFile, `reason` names the file and what it is.
ProfileFileKind examineProfileFile(const std::string& file, std::string& reason);

}  // namespace dv::profile
