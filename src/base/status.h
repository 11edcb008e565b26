// Status: the outcome of a step of the run, either success or the one
// message that ends the call. Running out of memory travels separately, as
// std::bad_alloc, up to the run, which turns it into "Out of Memory".
#ifndef BUBBLEFINDER_BASE_STATUS_H_
#define BUBBLEFINDER_BASE_STATUS_H_

#include <optional>
#include <string>
#include <utility>

namespace bubblefinder {

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status failure(std::string message) { return Status(std::move(message)); }

  bool ok() const { return !message_.has_value(); }
  // REQUIRES: !ok()
  const std::string& message() const { return *message_; }

 private:
  explicit Status(std::string message) : message_(std::move(message)) {}
  std::optional<std::string> message_;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_BASE_STATUS_H_
