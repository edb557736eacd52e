/*
 * Reads a file's ELF header and then its program header table, and holds the ranges they give
 * against the size from fstat, so that a truncated library is turned down before the dynamic
 * linker maps it. checkHeader must pass first, because it bounds the table that
 * isWholeSharedObject then reads. The first check that fails decides the reason.
 */
#include "loader/elf_check.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace dv::loader {
namespace {

#if UINTPTR_MAX == UINT64_MAX
using Header = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
constexpr unsigned char nativeClass = ELFCLASS64;
#else
using Header = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
constexpr unsigned char nativeClass = ELFCLASS32;
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char nativeOrder = ELFDATA2LSB;
#else
constexpr unsigned char nativeOrder = ELFDATA2MSB;
#endif

// Whether [offset, offset + size) lies within a file of `fileSize` bytes, without
// overflow.
bool inside(uint64_t offset, uint64_t size, uint64_t fileSize) {
  // The subtraction cannot wrap, since the first test has shown offset <= fileSize. With 100
  // bytes, offset 90 and size 20, 20 <= 10 fails.
  return offset <= fileSize && size <= fileSize - offset;
}

bool readAt(int fd, void* out, size_t size, uint64_t offset) {
  // A short read counts as a failure.
  return pread(fd, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

bool checkHeader(const Header& header, uint64_t fileSize, std::string& reason) {
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    reason = "not a shared object (no ELF header)";
  } else if (header.e_ident[EI_CLASS] != nativeClass || header.e_ident[EI_DATA] != nativeOrder) {
    reason = "a shared object for another kind of machine";
  } else if (header.e_type != ET_DYN) {
    reason = "an ELF file but not a shared object";
  } else if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0 ||
             !inside(header.e_phoff, uint64_t{header.e_phnum} * sizeof(ProgramHeader), fileSize)) {
    reason = "cut short or damaged: its program headers lie outside the file";
  } else if (!inside(header.e_shoff, uint64_t{header.e_shnum} * header.e_shentsize, fileSize)) {
    // Linkers usually put the section headers last, so a missing tail shows here even when the
    // segments are whole.
    reason = "cut short: its section headers lie past its end";
  } else {
    return true;
  }
  return false;
}

}  // namespace

bool isWholeSharedObject(const std::string& file, std::string& reason) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::string("unreadable: ") + std::strerror(errno);
    return false;
  }
  struct stat info;
  Header header;
  bool whole = false;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    reason = "not a regular file";
  } else if (!readAt(fd, &header, sizeof header, 0)) {
    reason = "not a shared object (shorter than an ELF header)";
  } else if (checkHeader(header, static_cast<uint64_t>(info.st_size), reason)) {
    // The count is not zero and the table fits in the file, as checkHeader has shown.
    std::vector<ProgramHeader> segments(header.e_phnum);
    whole = readAt(fd, segments.data(), segments.size() * sizeof(ProgramHeader), header.e_phoff);
    for (const ProgramHeader& segment : segments) {
      if (!whole) break;
      if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
      // p_filesz, not p_memsz: the memory beyond the file's bytes is zero-filled and needs nothing
      // from the file.
      whole = inside(segment.p_offset, segment.p_filesz, static_cast<uint64_t>(info.st_size));
    }
    if (!whole) reason = "cut short: its segments run past its end";
  }
  close(fd);
  return whole;
}

}  // namespace dv::loader
