// An environment variable set for the length of a test.
#pragma once

#include <optional>
#include <string>

namespace drivlet::testing {

// Sets (or, with no value, removes) an environment variable of this process
// and puts the old state back when it goes out of scope.
class ScopedEnvironment {
  public:
    ScopedEnvironment(std::string name, std::optional<std::string> value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace drivlet::testing
