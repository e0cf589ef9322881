#pragma once
// Asynchronous HTTP client (libcurl multi interface) for the frame loop.
//
// PostForm() queues a URL-encoded form post and returns at once; Poll(), called
// once a frame, moves every transfer along without ever waiting and runs the
// callbacks of the finished ones, on the caller's thread. Several requests may
// be in flight. A request that never got an answer (refused, unreachable,
// timed out, bad URL) reports `completed == false` with an error text; an
// answer with an error status is `completed` with that status and its body.
// Callbacks never run inside PostForm(), only inside Poll() or DrainFor().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

struct HttpResult {
  bool completed = false;  // an HTTP answer arrived (whatever its status)
  int status = 0;          // its status code; 0 when not completed
  std::string body;        // its body
  std::string error;       // why no answer arrived; "" when completed
  bool ok() const { return completed && status >= 200 && status < 300; }
};

struct HttpOptions {
  double connectTimeoutSeconds = 10;
  double totalTimeoutSeconds = 30;
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

class HttpClient {
 public:
  using Callback = std::function<void(const HttpResult&)>;
  using RequestId = uint64_t;

  HttpClient();
  // Abandons whatever is still in flight; those callbacks never run.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Only http:// and https:// URLs are fetched, and redirects are not followed.
  RequestId PostForm(const std::string& url, const FormFields& fields, Callback done, const HttpOptions& options);
  RequestId PostForm(const std::string& url, const FormFields& fields, Callback done) {
    return PostForm(url, fields, std::move(done), defaults_);
  }

  // Never blocks. Cheap when nothing is in flight.
  void Poll();
  // For an orderly exit: waits up to `seconds` of real time for the requests
  // in flight, running their callbacks. True when none is left.
  bool DrainFor(double seconds);
  // Drops a request; its callback never runs. False when it is not in flight.
  bool Cancel(RequestId id);

  size_t inFlight() const;
  void SetDefaultOptions(const HttpOptions& o) { defaults_ = o; }
  const HttpOptions& defaultOptions() const { return defaults_; }

  // "a=1&b=x%20y": each name and value percent-encoded (RFC 3986 unreserved kept).
  static std::string EncodeForm(const FormFields& fields);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  HttpOptions defaults_;
};

}  // namespace eng
