#pragma once
// UTF-8 checks. Strings in the engine are UTF-8 bytes, so encoding is the
// identity; what needs care is text that came from outside.
#include <cstddef>
#include <string_view>

namespace eng {

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing
// above U+10FFFF, no cut-off sequences. `badOffset` gets the byte offset of
// the first fault.
bool IsValidUtf8(std::string_view s, size_t* badOffset = nullptr);

// Number of code points of valid UTF-8 text (bytes that start a sequence).
size_t Utf8CodePointCount(std::string_view s);

}  // namespace eng
