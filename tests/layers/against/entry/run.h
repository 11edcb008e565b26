// Reaching down is allowed.
#include "sectors/sector_index.h"
