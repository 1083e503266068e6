// An environment variable set for the length of a test, on POSIX systems.
#include <cstdlib>

#include "support/scoped_environment.hpp"

namespace drivlet::testing {
namespace {

void put(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, std::optional<std::string> value)
    : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) {
        previous_ = old;
    }
    put(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    put(name_, previous_);
}

}  // namespace drivlet::testing
