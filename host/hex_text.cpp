/*
 * Looks up each byte's two halves in a digit table, high half first: 0x4F gives 4f.
 */
#include "hex_text.h"

namespace host {

std::string hexOf(std::span<const uint8_t> data) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(data.size() * 2);
  for (const uint8_t byte : data) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

}  // namespace host
