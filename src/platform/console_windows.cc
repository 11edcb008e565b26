// The key check on Windows: not built yet, so no key is ever seen.
#include "platform/console.h"

namespace bubblefinder {

std::unique_ptr<KeyWatch> watchStandardInput() { return std::make_unique<NoKeyWatch>(); }

}  // namespace bubblefinder
