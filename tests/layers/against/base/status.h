// base and platform sit side by side and include neither each other.
#include "platform/files.h"
