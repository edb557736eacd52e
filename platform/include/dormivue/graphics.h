// Graphics services on a presentation space, and the default colour table.
#pragma once

#include "dormivue/types.h"

#define CLR_WHITE (-2)
#define CLR_BLACK (-1)
#define CLR_BACKGROUND 0
#define CLR_BLUE 1
#define CLR_RED 2
#define CLR_PINK 3
#define CLR_GREEN 4
#define CLR_CYAN 5
#define CLR_YELLOW 6
#define CLR_NEUTRAL 7
#define CLR_DARKGRAY 8
#define CLR_DARKBLUE 9
#define CLR_DARKRED 10
#define CLR_DARKPINK 11
#define CLR_DARKGREEN 12
#define CLR_DARKCYAN 13
#define CLR_BROWN 14
#define CLR_PALEGRAY 15

#define LINETYPE_DEFAULT 0
#define LINETYPE_SOLID 7
// Widths are 16.16 fixed point: 0x00010000 is 1.0 and 0x00020000 is 2.0.
#define LINEWIDTH_NORMAL 0x00010000
#define LINEWIDTH_THICK 0x00020000

#define FPATH_ALTERNATE 0
#define FPATH_WINDING 2

#define GPI_ERROR 0
#define GPI_OK 1
// Nonzero, so a plain truth test would take it for success.
#define GPI_ALTERROR (-1)

DV_BEGIN_C
DV_API BOOL GpiSetColor(HPS hps, LONG colour);
DV_API BOOL GpiSetLineType(HPS hps, LONG lineType);
DV_API BOOL GpiSetLineWidth(HPS hps, LONG fixedWidth);
DV_API BOOL GpiMove(HPS hps, const POINTL* point);
DV_API LONG GpiLine(HPS hps, const POINTL* point);
DV_API BOOL GpiBeginPath(HPS hps, LONG pathId);
DV_API BOOL GpiEndPath(HPS hps);
DV_API LONG GpiFillPath(HPS hps, LONG pathId, LONG options);
// The colour index of a pel, or CLR_NOINDEX (-254) outside the screen.
DV_API LONG GpiQueryPel(HPS hps, const POINTL* point);
DV_END_C

#define CLR_NOINDEX (-254)
