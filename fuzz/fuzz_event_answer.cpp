// The event server's answer, and Base64 (the form field the lines travel in).
// Base64 is strict: a text that decodes is the one encoding of its bytes, and
// any bytes encode to a text that decodes back to them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/crypto/base64.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"
#include "services/quillmoor_event.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  eng::HttpResult answer;
  answer.completed = true;
  answer.status = 200;
  answer.body.assign(in);
  (void)farm::QuillmoorEvent::ParseAnswer(answer);

  std::string bytes;
  if (eng::Base64Decode(in, bytes) && eng::Base64Encode(bytes) != in) std::abort();
  std::string back;
  if (!eng::Base64Decode(eng::Base64Encode(in), back) || back != in) std::abort();
  return 0;
}
