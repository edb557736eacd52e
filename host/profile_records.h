// The settings records that the modules store in the user profile, as the host
// knows them: one line per record with the fields by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// `key` is the module title the record is stored under.
std::string describeRecord(const std::string& key, const std::vector<uint8_t>& data);

}  // namespace host
