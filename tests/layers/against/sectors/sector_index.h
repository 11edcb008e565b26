// A lower layer reaching up, which the layer check refuses.
#include "entry/run.h"
#include "base/status.h"
