#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
#include <string>
#include <string_view>

namespace eng {

std::string Base64Encode(std::string_view bytes);
// Appends to `out`, so a caller can reuse one buffer.
void Base64EncodeAppend(std::string_view bytes, std::string& out);

// Strict: the length must be a multiple of 4, only alphabet characters with at
// most two "=" at the very end, no whitespace, and the unused low bits of the
// last character must be zero (so every byte string has exactly one text).
// On failure `out` is left unchanged and `error` names the offending position.
bool Base64Decode(std::string_view text, std::string& out, std::string* error = nullptr);

}  // namespace eng
