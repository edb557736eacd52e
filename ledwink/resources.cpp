// The module's resources: its title and its icon.
#include "ledwink.h"

namespace ledwink {

const DvString moduleStrings[moduleStringCount] = {{IDS_TITLE, "Ledwink"}};

namespace {

// A keyboard seen from above, its three lock lights lit.
const DvIconImage iconImages[] = {{32, 32, 0, 0,
                                   "                                "
                                   "                                "
                                   "                                "
                                   "                                "
                                   "                                "
                                   "                                "
                                   " 777777777777777777777777777777 "
                                   " 788888888888888888888888888887 "
                                   " 788888888888888888888888888887 "
                                   " 788884444488866666888444448887 "
                                   " 788884444488866666888444448887 "
                                   " 788884444488866666888444448887 "
                                   " 788884444488866666888444448887 "
                                   " 788884444488866666888444448887 "
                                   " 788888888888888888888888888887 "
                                   " 788888888888888888888888888887 "
                                   " 78FFF8FFF8FFF8FFF8FFF8FFF88887 "
                                   " 78FFF8FFF8FFF8FFF8FFF8FFF88887 "
                                   " 78FFF8FFF8FFF8FFF8FFF8FFF88887 "
                                   " 788888888888888888888888888887 "
                                   " 7888FFF8FFF8FFF8FFF8FFF8FFF887 "
                                   " 7888FFF8FFF8FFF8FFF8FFF8FFF887 "
                                   " 7888FFF8FFF8FFF8FFF8FFF8FFF887 "
                                   " 7888888FFFFFFFFFFFFFFFF8888887 "
                                   " 7888888FFFFFFFFFFFFFFFF8888887 "
                                   " 788888888888888888888888888887 "
                                   " 777777777777777777777777777777 "
                                   "                                "
                                   "                                "
                                   "                                "
                                   "                                "
                                   "                                "}};

}  // namespace

const DvIcon moduleIcons[moduleIconCount] = {{IDI_MODULE, iconImages, 1}};

}  // namespace ledwink
