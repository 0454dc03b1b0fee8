#pragma once
// A JSON value of the wrong type while reading a stored record.

#include <stdexcept>

namespace Parvelle {

struct DecodingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace Parvelle
