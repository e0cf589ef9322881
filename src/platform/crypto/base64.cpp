#include "platform/crypto/base64.h"

#include <cstdint>
#include <string>
#include <utility>

namespace eng {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeTable {
  int8_t v[256];
  constexpr DecodeTable() : v() {
    for (int i = 0; i < 256; ++i) v[i] = -1;
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  }
};
constexpr DecodeTable kDecode;

bool Bad(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

}  // namespace

void Base64EncodeAppend(std::string_view bytes, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  size_t start = out.size();
  out.resize(start + (n + 2) / 3 * 4);
  char* o = out.data() + start;
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    uint32_t t = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
    *o++ = kAlphabet[t >> 18];
    *o++ = kAlphabet[(t >> 12) & 63];
    *o++ = kAlphabet[(t >> 6) & 63];
    *o++ = kAlphabet[t & 63];
  }
  if (n - i == 1) {
    uint32_t t = uint32_t(p[i]) << 16;
    *o++ = kAlphabet[t >> 18];
    *o++ = kAlphabet[(t >> 12) & 63];
    *o++ = '=';
    *o++ = '=';
  } else if (n - i == 2) {
    uint32_t t = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8);
    *o++ = kAlphabet[t >> 18];
    *o++ = kAlphabet[(t >> 12) & 63];
    *o++ = kAlphabet[(t >> 6) & 63];
    *o++ = '=';
  }
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  Base64EncodeAppend(bytes, out);
  return out;
}

bool Base64Decode(std::string_view text, std::string& out, std::string* error) {
  size_t n = text.size();
  if (n % 4 != 0)
    return Bad(error, "Base64 text length " + std::to_string(n) + " is not a multiple of 4");
  size_t pad = 0;
  if (n >= 1 && text[n - 1] == '=') ++pad;
  if (n >= 2 && text[n - 2] == '=') ++pad;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  // Checked whole before `out` is touched: a failure leaves it as it was, and
  // a success decodes into its own room.
  for (size_t i = 0; i < n - pad; ++i)
    if (kDecode.v[p[i]] < 0) {
      if (p[i] == '=') return Bad(error, "Base64 padding in the middle, at offset " + std::to_string(i));
      return Bad(error, "character not in the Base64 alphabet at offset " + std::to_string(i));
    }
  if ((pad == 2 && (kDecode.v[p[n - 3]] & 0x0F)) || (pad == 1 && (kDecode.v[p[n - 2]] & 0x03)))
    return Bad(error, "Base64 text has stray bits before its padding");
  out.resize(n / 4 * 3 - pad);
  char* o = out.data();
  for (size_t i = 0; i < n; i += 4) {
    const bool last = i + 4 == n;
    const uint32_t d2 = last && pad == 2 ? 0 : uint32_t(kDecode.v[p[i + 2]]);
    const uint32_t d3 = last && pad >= 1 ? 0 : uint32_t(kDecode.v[p[i + 3]]);
    uint32_t t = (uint32_t(kDecode.v[p[i]]) << 18) | (uint32_t(kDecode.v[p[i + 1]]) << 12) | (d2 << 6) | d3;
    *o++ = static_cast<char>(t >> 16);
    if (!last || pad < 2) *o++ = static_cast<char>((t >> 8) & 0xFF);
    if (!last || pad < 1) *o++ = static_cast<char>(t & 0xFF);
  }
  return true;
}

}  // namespace eng
