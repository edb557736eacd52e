// The settings records that the modules store in the user profile, read through the
// modules' own settings tables: one line per record with the fields by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dormivue/module.h"

namespace host {

// `key` is the module title the record is stored under; `table` is the settings table
// of the module with that title, null when no module found carries it (the record is
// then shown as bytes).
std::string describeRecord(const std::string& key, const std::vector<uint8_t>& data,
                           const DvSettingsTable* table);

}  // namespace host
