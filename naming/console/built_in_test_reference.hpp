// The object that Apply makes the test object: a stringified IOR with the
// type id "My special object", IIOP 1.0, port 9999 and the object key
// "testkey", on a host name that never resolves (".invalid" is reserved
// for that), so that any call on it fails at once with a clear message.
#pragma once

#include <string>

namespace quorvel::naming::console {

inline constexpr const char* kBuiltInTestHost = "test.invalid";

// "IOR:" and the upper-case hex digits of the big-endian encapsulation.
std::string builtInTestIor();

}  // namespace quorvel::naming::console
