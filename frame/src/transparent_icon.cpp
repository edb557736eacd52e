// A fully transparent 32 x 32 icon image, for modules whose small icon shows nothing.
#include "frame/icon_images.h"

namespace frame {

// One string of 1024 spaces, which the compiler joins from 32 literals of 32 characters each. Each
// literal is one row, so the character for row r and column c is at index r * 32 + c: row 2,
// column 5 is index 69. The extra element in the array size holds the closing zero, and a row
// typed too short would shift the rows after it without a compile error.
const char transparentIcon32[32 * 32 + 1] =
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                "
    "                                ";

}  // namespace frame
