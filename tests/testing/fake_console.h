// FakeConsole: a console that records what is written and hands out keys
// from a script, for tests of the console output and the key check.
#ifndef BUBBLEFINDER_TESTING_FAKE_CONSOLE_H_
#define BUBBLEFINDER_TESTING_FAKE_CONSOLE_H_

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace bubblefinder::testing {

class FakeConsole final : public Console {
 public:
  void write(std::string_view text) override { output.append(text); }
  std::unique_ptr<KeyWatch> watchKeys() override {
    ++watches;
    return std::make_unique<ScriptedKeys>(*this);
  }

  std::string output;    // everything written
  std::deque<int> keys;  // keys waiting, read front first
  int watches = 0;       // how many searches watched the keys
  int flushes = 0;       // how many input flushes were asked for (each empties `keys`)

 private:
  class ScriptedKeys final : public KeyWatch {
   public:
    explicit ScriptedKeys(FakeConsole& console) : console_(console) {}
    std::optional<int> pollKey() override {
      if (console_.keys.empty()) return std::nullopt;
      const int key = console_.keys.front();
      console_.keys.pop_front();
      return key;
    }
    void flushInput() override {
      ++console_.flushes;
      console_.keys.clear();
    }

   private:
    FakeConsole& console_;
  };
};

}  // namespace bubblefinder::testing

#endif  // BUBBLEFINDER_TESTING_FAKE_CONSOLE_H_
