/*
 * Posts form fields over HTTP without blocking the caller and gives each outcome to a callback.
 * The backend is chosen at compile time: the browser's fetch in the web build, elsewhere libcurl's
 * multi interface, loaded when first needed. PostForm only queues, even when a request fails at
 * once, and callbacks run from Poll or DrainFor. Poll takes finished requests out of the list
 * before it runs their callbacks, so a callback may post again. The backends hold raw pointers to
 * the request records, which therefore live on the heap and keep their address.
 */
#include "platform/net/http_client.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>
#else
#include <curl/curl.h>
#include <dlfcn.h>
#endif

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <type_traits>

namespace eng {

namespace {

#ifndef __EMSCRIPTEN__
// libcurl is given pointers to body, errbuf and the record itself, so it must not move or go away
// while its transfer is in the multi handle.
struct Request {
  HttpClient::RequestId id = 0;
  CURL* easy = nullptr;
  std::string body;
  std::string response;
  char errbuf[CURL_ERROR_SIZE] = {};
  HttpClient::Callback done;
  // Collect stores the outcome of ordinary transfers here too, so the callback is given the same
  // field either way.
  HttpResult early;  // set when the request failed before it could start
  bool failedEarly = false;
};

// Called once for each piece that arrives. Returning less than was offered would make libcurl
// abort the transfer.
size_t OnData(char* ptr, size_t size, size_t n, void* user) {
  auto* r = static_cast<Request*>(user);
  r->response.append(ptr, size * n);
  return size * n;
}

#endif

// Rounds up, so a tiny limit such as 0.0001 s becomes 1 ms and not 0, which would lift the limit.
// Negative numbers and NaN give 0, and the cap keeps the value within a 32-bit long.
long Millis(double seconds) {
  if (!(seconds > 0)) return 0;  // 0 = libcurl's default / no limit
  double ms = std::ceil(seconds * 1000.0);
  return ms > 2.0e9 ? 2000000000L : static_cast<long>(ms);
}

bool IsHttpUrl(const std::string& url) {
  auto starts = [&](const char* p) {
    size_t n = std::char_traits<char>::length(p);
    if (url.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

#ifndef __EMSCRIPTEN__
// libcurl is opened on the first request, not linked: its TLS, Kerberos and
// LDAP libraries made every start pay the dynamic loader for them, and most
// runs post nothing.
struct Curl {
  // decltype takes each signature from curl's header without referring to the function itself, so
  // nothing has to be linked.
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
};

// Null when the library or one of its functions is missing (then every
// request fails with a reason). Opened once per process, never closed.
const Curl* OpenCurl() {
  // The static runs the lambda once, and a failure is remembered as well: later requests get the
  // same null without another attempt to load.
  static const Curl* api = []() -> const Curl* {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static Curl c;
    bool ok = true;
    // Looks up one function under its exported name; a single missing one clears `ok` for good.
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      ok = ok && fn;
    };
    get(c.global_init, "curl_global_init");
    get(c.easy_init, "curl_easy_init");
    get(c.easy_setopt, "curl_easy_setopt");
    get(c.easy_getinfo, "curl_easy_getinfo");
    get(c.easy_strerror, "curl_easy_strerror");
    get(c.easy_cleanup, "curl_easy_cleanup");
    get(c.multi_init, "curl_multi_init");
    get(c.multi_add_handle, "curl_multi_add_handle");
    get(c.multi_remove_handle, "curl_multi_remove_handle");
    get(c.multi_perform, "curl_multi_perform");
    get(c.multi_poll, "curl_multi_poll");
    get(c.multi_info_read, "curl_multi_info_read");
    get(c.multi_cleanup, "curl_multi_cleanup");
    // `ok` is tested first, because global_init itself may be the missing one.
    if (!ok || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    return &c;
  }();
  return api;
}

#endif

}  // namespace

// Percent-encodes names and values: letters, digits and - . _ ~ pass, every other byte becomes %
// and two hex digits. "a b&c" turns into "a%20b%26c", so an & or = inside a value cannot be taken
// for a separator. An empty list gives an empty string.
std::string HttpClient::EncodeForm(const FormFields& fields) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  auto put = [&](const std::string& s) {
    // Unsigned, or bytes from 0x80 up could be negative and index outside `hex`. A two-byte UTF-8
    // letter C3 A9 becomes %C3%A9.
    for (unsigned char c : s) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
          c == '_' || c == '~') {
        out.push_back(static_cast<char>(c));
      } else {
        out.push_back('%');
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
      }
    }
  };
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out.push_back('&');
    put(fields[i].first);
    out.push_back('=');
    put(fields[i].second);
  }
  return out;
}

#ifdef __EMSCRIPTEN__
// The page's backend: the browser's fetch, which never blocks the frame. Its
// callbacks only mark a request done; Poll() hands the results over.
namespace {
struct WebRequest {
  HttpClient::RequestId id = 0;
  std::string body;
  HttpClient::Callback done;
  HttpResult result;
  emscripten_fetch_t* fetch = nullptr;
  bool finished = false;
};

// Serves as both the success and the error callback. A server's refusal such as 404 still counts
// as completed, with its status and body.
void OnFetchDone(emscripten_fetch_t* f) {
  auto* r = static_cast<WebRequest*>(f->userData);
  // A status of 0 is a request the browser gave up on (refused, timed out, blocked).
  if (f->status != 0) {
    r->result.completed = true;
    r->result.status = f->status;
    // Copied by length before the fetch is closed below, which frees the data.
    r->result.body.assign(f->data, static_cast<size_t>(f->numBytes));
  } else {
    r->result.completed = false;
    r->result.error = f->statusText[0] ? f->statusText : "no answer from the server";
  }
  r->finished = true;
  // Tells Abandon and the destructor that the browser no longer holds this record.
  r->fetch = nullptr;
  emscripten_fetch_close(f);
}
}  // namespace

struct HttpClient::Impl {
  std::vector<std::unique_ptr<WebRequest>> requests;
  std::vector<std::unique_ptr<WebRequest>> finished;  // reused between polls
  RequestId nextId = 1;

  // An abandoned request keeps its record until the browser reports back,
  // since the fetch still points at it; it is then dropped silently.
  std::vector<std::unique_ptr<WebRequest>> abandoned;

  // Clearing the callback ensures it will not run. A record without a running fetch is freed right
  // here.
  void Abandon(std::unique_ptr<WebRequest> r) {
    r->done = nullptr;
    if (r->fetch) abandoned.push_back(std::move(r));
  }
  void Reap() {
    abandoned.erase(std::remove_if(abandoned.begin(), abandoned.end(), [](const auto& r) { return r->finished; }),
                    abandoned.end());
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
  // The fetches still running outlive the client; their records are leaked on
  // purpose rather than freed under them.
  for (auto& r : impl_->requests)
    if (r->fetch) r.release();
  for (auto& r : impl_->abandoned)
    if (!r->finished) r.release();
}

HttpClient::RequestId HttpClient::PostForm(const std::string& url, const FormFields& fields, Callback done,
                                           const HttpOptions& options) {
  auto r = std::make_unique<WebRequest>();
  r->id = impl_->nextId++;
  r->done = std::move(done);
  // Kept apart because r is moved into the list before the return.
  const RequestId id = r->id;
  // The failure is only recorded; the callback hears of it from the next Poll, as with any other
  // outcome.
  if (!IsHttpUrl(url)) {
    r->result.error = "not an http:// or https:// URL";
    r->finished = true;
    impl_->requests.push_back(std::move(r));
    return id;
  }
  r->body = EncodeForm(fields);
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "POST");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  // Name and value in turn, ended by a null.
  static const char* headers[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
  attr.requestHeaders = headers;
  // The request data and userData point into the record, which is why a record must not be freed
  // while its fetch runs.
  attr.requestData = r->body.data();
  attr.requestDataSize = r->body.size();
  attr.timeoutMSecs = static_cast<unsigned long>(Millis(options.totalTimeoutSeconds));
  attr.onsuccess = &OnFetchDone;
  attr.onerror = &OnFetchDone;
  attr.userData = r.get();
  emscripten_fetch_t* f = emscripten_fetch(&attr, url.c_str());
  // If OnFetchDone already ran, it has closed the fetch, and storing f would leave a dangling
  // pointer.
  if (!r->finished) r->fetch = f;  // it may have failed inside the call
  if (!f && !r->finished) {
    r->result.error = "HTTP request could not be queued";
    r->finished = true;
  }
  impl_->requests.push_back(std::move(r));
  return id;
}

void HttpClient::Poll() {
  impl_->Reap();
  if (impl_->requests.empty()) return;
  for (auto it = impl_->requests.begin(); it != impl_->requests.end();) {
    if ((*it)->finished) {
      impl_->finished.push_back(std::move(*it));
      it = impl_->requests.erase(it);
    } else {
      ++it;
    }
  }
  if (impl_->finished.empty()) return;
  // Callbacks run over a local list, so one that calls PostForm or Poll does not change what is
  // being walked.
  std::vector<std::unique_ptr<WebRequest>> batch;
  batch.swap(impl_->finished);
  for (auto& r : batch)
    if (r->done) r->done(r->result);
  batch.clear();
  // Gives the emptied vector's capacity back, unless a callback's own Poll has left something in
  // `finished`.
  if (impl_->finished.empty()) impl_->finished.swap(batch);
}

// The page cannot wait: whatever has arrived is handed over, the rest is left.
bool HttpClient::DrainFor(double) {
  Poll();
  return impl_->requests.empty();
}

// False when the id is unknown or the request has already left the list; one that is in the batch
// being delivered still gets its callback.
bool HttpClient::Cancel(RequestId id) {
  for (auto it = impl_->requests.begin(); it != impl_->requests.end(); ++it) {
    if ((*it)->id == id) {
      std::unique_ptr<WebRequest> r = std::move(*it);
      impl_->requests.erase(it);
      impl_->Abandon(std::move(r));
      return true;
    }
  }
  return false;
}

size_t HttpClient::inFlight() const { return impl_->requests.size(); }

#else
struct HttpClient::Impl {
  const Curl* curl = nullptr;  // with `multi`, made by the first request
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<Request>> requests;
  RequestId nextId = 1;
  int running = 0;
  std::vector<std::unique_ptr<Request>> finished;  // reused between polls

  // A handle has to leave the multi before it is cleaned up. With `easy` null, as after an early
  // failure or an earlier Release, nothing happens.
  void Release(Request& r) {
    if (r.easy) {
      curl->multi_remove_handle(multi, r.easy);
      curl->easy_cleanup(r.easy);
      r.easy = nullptr;
    }
  }

  // Moves finished transfers out of the list, then runs their callbacks (which
  // may post again).
  void Collect() {
    // Early failures were not handed to libcurl, so no message will announce them and they are
    // picked out by their flag.
    for (auto it = requests.begin(); it != requests.end();) {
      if ((*it)->failedEarly) {
        finished.push_back(std::move(*it));
        it = requests.erase(it);
      } else {
        ++it;
      }
    }
    int left = 0;
    // Handles are not released inside this loop, since removing one would invalidate the message
    // that points to it. Without a multi the loop ends at once.
    while (CURLMsg* msg = multi ? curl->multi_info_read(multi, &left) : nullptr) {
      if (msg->msg != CURLMSG_DONE) continue;
      Request* r = nullptr;
      // Gets back the record that PostForm attached as CURLOPT_PRIVATE.
      curl->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
      if (!r) continue;
      HttpResult& res = r->early;
      if (msg->data.result == CURLE_OK) {
        long code = 0;
        curl->easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &code);
        res.completed = true;
        res.status = static_cast<int>(code);
        res.body = std::move(r->response);
      } else {
        res.completed = false;
        // The error buffer has the more detailed text, but libcurl does not fill it for every
        // failure.
        res.error = r->errbuf[0] ? r->errbuf : curl->easy_strerror(msg->data.result);
      }
      for (auto it = requests.begin(); it != requests.end(); ++it) {
        if (it->get() == r) {
          finished.push_back(std::move(*it));
          requests.erase(it);
          break;
        }
      }
    }
    if (finished.empty()) return;
    std::vector<std::unique_ptr<Request>> batch;
    // Moved aside before the callbacks run, so one that calls PostForm or Poll cannot disturb this
    // loop.
    batch.swap(finished);
    for (auto& r : batch) {
      Release(*r);
      if (r->done) r->done(r->early);
    }
    batch.clear();
    if (finished.empty()) finished.swap(batch);  // keep the capacity
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

// Transfers still running are dropped without their callbacks. The easy handles go first and the
// multi they belong to last.
HttpClient::~HttpClient() {
  for (auto& r : impl_->requests) impl_->Release(*r);
  impl_->requests.clear();
  if (impl_->multi) impl_->curl->multi_cleanup(impl_->multi);
}

HttpClient::RequestId HttpClient::PostForm(const std::string& url, const FormFields& fields, Callback done,
                                           const HttpOptions& options) {
  auto r = std::make_unique<Request>();
  r->id = impl_->nextId++;
  r->done = std::move(done);
  RequestId id = r->id;
  // Puts the request in the list with its reason, to be reported by the next Poll. It moves r
  // away, so the caller must return right after it.
  auto failEarly = [&](const std::string& why) {
    r->failedEarly = true;
    r->early.error = why;
    impl_->requests.push_back(std::move(r));
    return id;
  };
  if (!IsHttpUrl(url)) return failEarly("not an http:// or https:// URL");
  // Set up by the first request with a usable URL and then shared by all later ones.
  if (!impl_->multi) {
    impl_->curl = OpenCurl();
    if (!impl_->curl) return failEarly("HTTP is not available: libcurl could not be loaded");
    impl_->multi = impl_->curl->multi_init();
    if (!impl_->multi) return failEarly("HTTP client could not be set up");
  }
  const Curl& curl = *impl_->curl;
  r->easy = curl.easy_init();
  if (!r->easy) return failEarly("HTTP request could not be set up");
  r->body = EncodeForm(fields);
  CURL* e = r->easy;
  curl.easy_setopt(e, CURLOPT_URL, url.c_str());
  curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are not followed; a 302 is handed to the callback as the status.
  curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, which would be a hazard in a program with
  // several threads.
  curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(e, CURLOPT_POST, 1L);
  // libcurl does not copy this data, so r->body must stay unchanged until the transfer is over.
  curl.easy_setopt(e, CURLOPT_POSTFIELDS, r->body.c_str());
  curl.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->body.size()));
  curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(options.connectTimeoutSeconds));
  curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(options.totalTimeoutSeconds));
  curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnData);
  curl.easy_setopt(e, CURLOPT_WRITEDATA, r.get());
  curl.easy_setopt(e, CURLOPT_ERRORBUFFER, r->errbuf);
  curl.easy_setopt(e, CURLOPT_PRIVATE, r.get());
  if (curl.multi_add_handle(impl_->multi, e) != CURLM_OK) {
    // The handle did not get into the multi, so it is cleaned up here, and the null keeps Release
    // from removing it from there later.
    curl.easy_cleanup(e);
    r->easy = nullptr;
    return failEarly("HTTP request could not be queued");
  }
  impl_->requests.push_back(std::move(r));
  return id;
}

// Transfers advance in multi_perform, so Poll has to be called regularly for an answer to arrive
// or a timeout to take effect.
void HttpClient::Poll() {
  if (impl_->requests.empty()) return;
  if (impl_->multi) impl_->curl->multi_perform(impl_->multi, &impl_->running);
  impl_->Collect();
}

// Polls until the list is empty or the time is up. Zero or less gives exactly one Poll. Requests
// posted by callbacks meanwhile are waited for as well.
bool HttpClient::DrainFor(double seconds) {
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(seconds > 0 ? seconds : 0));
  for (;;) {
    Poll();
    if (impl_->requests.empty()) return true;
    auto now = Clock::now();
    if (now >= deadline) return false;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    // Between 1 and 100 ms: with 250 ms left it waits 100, and with 0.4 ms left it waits 1 instead
    // of spinning on 0. Network activity ends the wait sooner.
    int wait = static_cast<int>(ms < 100 ? (ms < 1 ? 1 : ms) : 100);
    if (impl_->multi) impl_->curl->multi_poll(impl_->multi, nullptr, 0, wait, nullptr);
  }
}

// Releasing the handle breaks off the transfer, and with the record gone its callback does not
// run. False means that no listed request has this id.
bool HttpClient::Cancel(RequestId id) {
  for (auto it = impl_->requests.begin(); it != impl_->requests.end(); ++it) {
    if ((*it)->id == id) {
      impl_->Release(**it);
      impl_->requests.erase(it);
      return true;
    }
  }
  return false;
}

size_t HttpClient::inFlight() const { return impl_->requests.size(); }

#endif  // __EMSCRIPTEN__

}  // namespace eng
