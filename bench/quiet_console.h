// QuietConsole: a console that discards what the library writes and never
// has a key waiting, so that benchmarks time the work and not a terminal.
#ifndef BUBBLEFINDER_BENCH_QUIET_CONSOLE_H_
#define BUBBLEFINDER_BENCH_QUIET_CONSOLE_H_

#include <memory>
#include <optional>
#include <string_view>

#include "platform/console.h"

namespace bubblefinder::bench {

class QuietConsole final : public Console {
 public:
  void write(std::string_view) override {}
  std::unique_ptr<KeyWatch> watchKeys() override { return std::make_unique<NoKeys>(); }

 private:
  class NoKeys final : public KeyWatch {
   public:
    std::optional<int> pollKey() override { return std::nullopt; }
    void flushInput() override {}
  };
};

}  // namespace bubblefinder::bench

#endif  // BUBBLEFINDER_BENCH_QUIET_CONSOLE_H_
