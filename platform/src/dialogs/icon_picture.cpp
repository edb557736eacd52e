// A module's icon as a picture a presenter can show: one image of the 16-colour art,
// its colours taken from the default colour table.
#include <cstdlib>

#include "dormivue/dialog_presenter.h"
#include "internal/resources.h"
#include "raster/colour_table.h"

namespace dv {
namespace {

// Pels are '0'..'9', 'A'..'F' (colour indices) and ' ' (transparent).
std::optional<LONG> indexOfPel(char pel) {
  if (pel >= '0' && pel <= '9') return pel - '0';
  if (pel >= 'A' && pel <= 'F') return pel - 'A' + 10;
  return std::nullopt;
}

bool hasVisiblePel(const DvIconImage& image) {
  if (image.pels == nullptr) return false;
  const size_t count = static_cast<size_t>(image.width) * image.height;
  for (size_t i = 0; i < count; ++i) {
    if (indexOfPel(image.pels[i])) return true;
  }
  return false;
}

// Some icons leave their small image fully transparent and draw only the large one.
const DvIconImage* closestImage(const DvIcon& icon, int side) {
  const DvIconImage* best = nullptr;
  for (ULONG i = 0; i < icon.imageCount; ++i) {
    const DvIconImage& image = icon.images[i];
    if (!hasVisiblePel(image)) continue;
    if (best == nullptr || std::abs(image.width - side) < std::abs(best->width - side)) {
      best = &image;
    }
  }
  return best;
}

}  // namespace

bool moduleIconPicture(HMODULE module, ULONG id, int side, IconPicture& out) {
  const DvIcon* icon = resources::findIcon(module, id);
  const DvIconImage* image = icon != nullptr ? closestImage(*icon, side) : nullptr;
  if (image == nullptr) return false;
  out.width = image->width;
  out.height = image->height;
  out.argb.assign(static_cast<size_t>(out.width) * out.height, 0);
  for (size_t i = 0; i < out.argb.size(); ++i) {
    const std::optional<LONG> index = indexOfPel(image->pels[i]);
    const std::optional<uint32_t> rgb = index ? raster::colourOfIndex(*index) : std::nullopt;
    if (rgb) out.argb[i] = 0xFF000000u | *rgb;
  }
  return true;
}

}  // namespace dv
