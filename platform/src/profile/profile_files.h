// What the files of a profile say about whether and why it cannot be opened or written,
// found by looking at them, not by asking SQLite: SQLite's own open() would wait for ever
// on a FIFO, and would take a short file for an empty database and write a new one over it.
#pragma once

#include <string>

namespace dv::profile {

enum class ProfileFileKind {
  usable,       // a database, an empty or missing file, or one that cannot be read
  notAFile,     // the file, its -wal or its -shm is a FIFO, a device or a socket
  notDatabase,  // bytes that do not begin as an SQLite database
};

// Never blocks. For notAFile, `reason` says which file is what.
ProfileFileKind examineProfileFile(const std::string& file, std::string& reason);

// False only when the file is there and this user may not write it.
bool fileWritable(const std::string& file);

// True when the write-ahead log beside the file holds anything: reading it needs its
// -shm file, which an immutable open would not look at.
bool logHoldsFrames(const std::string& file);

// A -wal or -shm of this user's that cannot be written, beside a file that can, is a
// leftover of a spell when the file could only be read (SQLite makes them with the
// file's mode): it is given the file's mode, or no later writer could store anything.
void healSideFiles(const std::string& file);

// Why nothing can be written there: "the file cannot be written", "its folder cannot
// be written", "FILE-shm belongs to another user"; empty when nothing says so.
std::string whyReadOnly(const std::string& file);

// Why no database can be opened there ("it is a folder", "its folder F does not
// exist", "there is none, and its folder cannot be written"); empty when nothing says so.
std::string whyNotOpened(const std::string& file);

}  // namespace dv::profile
