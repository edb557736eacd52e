// What a module supplies to the frame: one definition, which names its title, its
// settings record and table, its drawing thread, its icon and its configuration
// dialog. The frame registers the resources from it (the title string IDS_TITLE, the
// icon IDI_MODULE and the dialog IDD_CONFIGURATION) and runs the rest.
#pragma once

#include <span>

#include "dormivue/module.h"
#include "frame/dialog_table.h"
#include "frame/settings_record.h"

namespace frame {

struct ModuleDefinition {
  const char* title;         // its name to the user and its profile key, 31 bytes at most
  void* record;              // the module's MODULE_SETTINGS (isSettingsRecord)
  DvSettingsTable settings;  // its fields and their defaults: settingsTableOf<the record>
  void (*drawingThread)(void*);
  std::span<const DvIconImage> icon = {};          // the icon's images; none: no icon
  std::span<const DvDialogItem> dialog = {};       // the template's items, its frame first; none:
                                                   // no configuration dialog
  std::span<const DialogValue> dialogValues = {};  // the module's own controls in that dialog
};

// Defined by the module (its module.cpp) and read by the frame while the library
// loads, so its initializer must be constant. The members without a default are
// required: the build's warnings name one left out.
extern constinit const ModuleDefinition moduleDefinition;

}  // namespace frame
