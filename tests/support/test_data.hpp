#pragma once

#include <string>
#include <string_view>

namespace cw::test {

// The bytes of a file under tests/data; fails the test and returns "" when it cannot be read.
std::string read_test_data(std::string_view name);

// A gzip stream of the bytes, as a service sends a compressed body.
std::string gzip(const std::string& data);

}  // namespace cw::test
