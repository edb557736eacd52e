#include "module_descriptions.h"

#include <string_view>

namespace host {
namespace {

struct Description {
  std::string_view name;
  std::string_view text;
};

constexpr Description descriptions[] = {
    {"tessmap",
     "Scatters sites, draws their triangulation and colours the map of regions "
     "around them with four colours."},
    {"bounce", "Draws a trail of thick lines whose ends bounce off the screen edges."},
    {"space",
     "Flies white squares out from the middle of the screen, faster and larger as "
     "they go."},
    {"ledwink",
     "Blacks out the screen and blinks the keyboard's lock lights in one of five "
     "patterns."},
};

}  // namespace

std::string moduleDescription(const std::string& name) {
  for (const Description& d : descriptions) {
    if (d.name == name) return std::string(d.text);
  }
  return {};
}

}  // namespace host
