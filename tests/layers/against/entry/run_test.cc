// Tests sit above every layer.
#include "entry/run.h"
#include "util/strings.h"
