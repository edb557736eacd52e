// The module's resources: its title and its icon.
#include "ledwink.h"

namespace ledwink {

// The extern declaration in ledwink.h gives this const array external linkage, which
// module_definition.cpp needs to refer to it. Its size comes from moduleStringCount there, so a
// further string needs that count raised too.
const DvString moduleStrings[moduleStringCount] = {{IDS_TITLE, "Ledwink"}};

namespace {

// A grey keycap with a lit indicator light above its legend: red in the small
// image, green in the one for larger displays.
const char smallKeycap[] =
    "                                "
    "                                "
    "                                "
    "   77777777777777777777777777   "
    "   78888888888888888888888887   "
    "   78888888888888888888888887   "
    "   788FFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFAAAAAAAAAAFFFFF887   "
    "   788FFFFFA22222222AFFFFF887   "
    "   788FFFFFA22222222AFFFFF887   "
    "   788FFFFFA22222222AFFFFF887   "
    "   788FFFFFAAAAAAAAAAFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFF887   "
    "   788FFF777FF77FFF777FFFF887   "
    "   788FFF7F7FF7F7FF7FFFFFF887   "
    "   788FFF777FF77FFF7FFFFFF887   "
    "   788FFF7F7FF7F7FF7FFFFFF887   "
    "   788FFF7F7FF77FFF777FFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFF887   "
    "   78888888888888888888888887   "
    "   78888888888888888888888887   "
    "   78888888888888888888888887   "
    "   77777777777777777777777777   "
    "                                "
    "                                "
    "                                ";
// The adjacent literals join into one string without row separators: 32 rows of 32 characters make
// 1024, plus the terminating null. Only the total is checked, so keep each row at exactly 32; a
// short row would shift every pel after it.
static_assert(sizeof(smallKeycap) == 32 * 32 + 1);

// Drawn separately, not scaled from the small image: the light grows from 10 by 5 pels to 12 by 6,
// while the legend stays 13 by 5 and the blank margin 3. A change to the design has to be made by
// hand in both.
const char largeKeycap[] =
    "                                        "
    "                                        "
    "                                        "
    "   7777777777777777777777777777777777   "
    "   7888888888888888888888888888888887   "
    "   7888888888888888888888888888888887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFCCCCCCCCCCCCFFFFFFFF887   "
    "   788FFFFFFFFC4444444444CFFFFFFFF887   "
    "   788FFFFFFFFC4444444444CFFFFFFFF887   "
    "   788FFFFFFFFC4444444444CFFFFFFFF887   "
    "   788FFFFFFFFC4444444444CFFFFFFFF887   "
    "   788FFFFFFFFCCCCCCCCCCCCFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFF777FF77FFF777FFFFFFFF887   "
    "   788FFFFFFF7F7FF7F7FF7FFFFFFFFFF887   "
    "   788FFFFFFF777FF77FFF7FFFFFFFFFF887   "
    "   788FFFFFFF7F7FF7F7FF7FFFFFFFFFF887   "
    "   788FFFFFFF7F7FF77FFF777FFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   788FFFFFFFFFFFFFFFFFFFFFFFFFFFF887   "
    "   7888888888888888888888888888888887   "
    "   7888888888888888888888888888888887   "
    "   7888888888888888888888888888888887   "
    "   7777777777777777777777777777777777   "
    "                                        "
    "                                        "
    "                                        ";
// 40 rows of 40 give 1600 characters and the null; here too each row must keep its full width.
static_assert(sizeof(largeKeycap) == 40 * 40 + 1);

// The width and height must agree with the string beside them, since the string itself carries no
// dimensions. The platform picks the image whose side is closest to the one wanted: a request for
// 48 is 8 away from 40 and 16 from 32, so it gets the larger. The pel arrays are static, so these
// pointers stay valid while the module is loaded.
const DvIconImage iconImages[] = {{32, 32, 0, 0, smallKeycap}, {40, 40, 0, 0, largeKeycap}};

}  // namespace

// The final 2 is the number of entries in iconImages and must change with that array.
// moduleIconCount counts icons, not images, so another size of this icon leaves it at 1.
const DvIcon moduleIcons[moduleIconCount] = {{IDI_MODULE, iconImages, 2}};

}  // namespace ledwink
