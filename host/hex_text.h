// Bytes as lower-case hex digits, two a byte: how the host shows and journals records.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace host {

std::string hexOf(std::span<const uint8_t> data);

}  // namespace host
