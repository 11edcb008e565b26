#include "interface/range_crew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bubblefinder {
namespace {

// Helpers that serve a crew while they live, each preparing once.
class Helpers {
 public:
  Helpers(RangeCrew& crew, unsigned count) : crew_(crew) {
    for (unsigned t = 0; t < count; ++t) {
      threads_.emplace_back([this] { crew_.serve([this] { ++prepared_; }); });
    }
  }
  ~Helpers() {
    crew_.release();
    for (std::thread& thread : threads_) thread.join();
  }
  int prepared() const { return prepared_.load(); }

 private:
  RangeCrew& crew_;
  std::atomic<int> prepared_{0};
  std::vector<std::thread> threads_;
};

// Run after run, every index is worked on exactly once, however the count
// and the number of helpers fall against the least range; each helper
// prepares once, runs or none.
TEST(RangeCrewTest, EachRunCoversEveryIndexOnce) {
  for (const unsigned helpers : {0u, 1u, 3u, 7u}) {
    for (const int runs : {0, 1, 3}) {
      SCOPED_TRACE(std::to_string(helpers) + " helpers, " + std::to_string(runs) + " runs");
      RangeCrew crew(helpers, 10);
      int prepared = 0;
      {
        Helpers serving(crew, helpers);
        for (int run = 0; run < runs; ++run) {
          for (const size_t count : {size_t{0}, size_t{9}, size_t{11}, size_t{997}}) {
            const auto times = std::make_unique<std::atomic<int>[]>(count);
            crew.run(count, [&](size_t begin, size_t end) {
              ASSERT_LT(begin, end);
              for (size_t i = begin; i < end; ++i) ++times[i];
            });
            for (size_t i = 0; i < count; ++i) ASSERT_EQ(times[i].load(), 1) << i;
          }
        }
        crew.release();
        while (serving.prepared() < static_cast<int>(helpers)) std::this_thread::yield();
        prepared = serving.prepared();
      }
      EXPECT_EQ(prepared, static_cast<int>(helpers));
    }
  }
}

// The first exception comes out of the run once its ranges are done, no
// range is started after it, and the next run goes on as usual.
TEST(RangeCrewTest, AnExceptionEndsItsRunOnly) {
  RangeCrew crew(3, 10);
  Helpers serving(crew, 3);
  std::atomic<int> started{0};
  EXPECT_THROW(crew.run(1000,
                        [&](size_t begin, size_t) {
                          ++started;
                          if (begin == 0) throw std::runtime_error("range 0");
                        }),
               std::runtime_error);
  EXPECT_LE(started.load(), 16);
  std::atomic<size_t> covered{0};
  crew.run(1000, [&](size_t begin, size_t end) { covered += end - begin; });
  EXPECT_EQ(covered.load(), 1000u);
}

}  // namespace
}  // namespace bubblefinder
