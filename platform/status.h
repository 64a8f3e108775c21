// The outcome of an operation on the operating system: success, or failure
// with the text that says what went wrong (the system's own, where it gives
// one). The text after success is "OK".
#pragma once

#include <string>
#include <utility>

namespace p2a {

class [[nodiscard]] Status {
 public:
  static Status success() { return Status(true, "OK"); }
  static Status failure(std::string text) { return Status(false, std::move(text)); }

  bool ok() const { return ok_; }
  const std::string& text() const { return text_; }

 private:
  Status(bool ok, std::string text) : ok_(ok), text_(std::move(text)) {}

  bool ok_;
  std::string text_;
};

}  // namespace p2a
