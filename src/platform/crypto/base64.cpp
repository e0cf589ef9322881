#include "platform/crypto/base64.h"

#include <cstdint>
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
  std::string result;
  result.resize(n / 4 * 3);
  char* o = result.data();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  auto badChar = [&](size_t at) {
    if (p[at] == '=') return Bad(error, "Base64 padding in the middle, at offset " + std::to_string(at));
    return Bad(error, "character not in the Base64 alphabet at offset " + std::to_string(at));
  };
  // Whole groups first; the last group may carry padding.
  size_t full = n == 0 ? 0 : n - 4;
  for (size_t i = 0; i < full; i += 4) {
    int a = kDecode.v[p[i]], b = kDecode.v[p[i + 1]], c = kDecode.v[p[i + 2]], d = kDecode.v[p[i + 3]];
    if ((a | b | c | d) < 0) {
      for (size_t k = 0; k < 4; ++k)
        if (kDecode.v[p[i + k]] < 0) return badChar(i + k);
    }
    uint32_t t = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
    *o++ = static_cast<char>(t >> 16);
    *o++ = static_cast<char>((t >> 8) & 0xFF);
    *o++ = static_cast<char>(t & 0xFF);
  }
  if (n > 0) {
    size_t i = n - 4;
    int q[4];
    for (size_t k = 0; k < 4; ++k) {
      if (k >= 4 - pad) {
        q[k] = 0;
        continue;
      }
      q[k] = kDecode.v[p[i + k]];
      if (q[k] < 0) return badChar(i + k);
    }
    uint32_t t = (uint32_t(q[0]) << 18) | (uint32_t(q[1]) << 12) | (uint32_t(q[2]) << 6) | uint32_t(q[3]);
    if ((pad == 2 && (q[1] & 0x0F)) || (pad == 1 && (q[2] & 0x03)))
      return Bad(error, "Base64 text has stray bits before its padding");
    *o++ = static_cast<char>(t >> 16);
    if (pad < 2) *o++ = static_cast<char>((t >> 8) & 0xFF);
    if (pad < 1) *o++ = static_cast<char>(t & 0xFF);
  }
  result.resize(static_cast<size_t>(o - result.data()));
  out = std::move(result);
  return true;
}

}  // namespace eng
