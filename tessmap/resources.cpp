// Tessmap's resources and its description to the frame.
#include "frame/frame.h"
#include "tessmap.h"

namespace {

const DvString strings[] = {{IDS_TITLE, "Tessmap"}};

// A map of irregular regions in red, yellow, dark green and blue, one of them cyan.
const char iconPels[] =
#include "icon.inc"
    ;
static_assert(sizeof(iconPels) == 32 * 32 + 1);

const DvIconImage iconImages[] = {{32, 32, 16, 16, iconPels}};
const DvIcon icons[] = {{IDI_MODULE, iconImages, 1}};

}  // namespace

const frame::ModuleDefinition frame::moduleDefinition{
    &tessmap::moduleSettings,
    &tessmap::settingsTable,
    tessmap::drawMaps,
    strings,
    1,
    tessmap::moduleDialogs,
    tessmap::moduleDialogCount,
    icons,
    1,
    &tessmap::dialogTable,
};
