// Everything a module or a host calls.
#pragma once

#include "dormivue/dialog.h"
#include "dormivue/dos.h"
#include "dormivue/errors.h"
#include "dormivue/graphics.h"
#include "dormivue/keyboard.h"
#include "dormivue/loader.h"
#include "dormivue/module.h"
#include "dormivue/profile.h"
#include "dormivue/types.h"
#include "dormivue/window.h"
