#pragma once
// The development event collector: takes the game's form posts on a local
// address, decrypts them with the event key, appends each as one JSON line to
// a file and answers with a chosen text ("1" by default). The program
// (event_collector.cpp) and the services tests share it.
//
// A separate DropListener accepts connections and closes them unanswered, to
// try the game's network-failure path.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/config/settings.h"
#include "platform/crypto/base64.h"
#include "platform/device/device.h"
#include "platform/json/json_record.h"
#include "platform/sdk/json_lines_file.h"
#include "services/aes_cipher.h"

namespace farm::tools {

// One received post. First deliveries have 12 fields, resends 9.
struct CollectedEvent {
  std::string receivedAt;  // UTC, with milliseconds
  std::string gameName;
  std::string kind;  // "first", "resend", or "other" for a line of another length
  std::vector<std::string> fields;
  std::string userKey;
  std::string key;
  std::vector<std::string> params;  // param01..param05
  std::string gameTime;
  std::string systemTime;
  std::optional<std::string> installer;
  std::optional<std::string> status;
  std::optional<std::string> version;

  template <class V>
  void Fields(V& v) {
    v("receivedAt", receivedAt);
    v("gameName", gameName);
    v("kind", kind);
    v("userKey", userKey);
    v("key", key);
    v("params", params);
    v("gameTime", gameTime);
    v("systemTime", systemTime);
    v("installer", installer);
    v("status", status);
    v("version", version);
  }
};

inline std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return out;
}

// Reads a decrypted line into its named fields.
inline CollectedEvent ParseLine(const std::string& line) {
  CollectedEvent e;
  e.fields = SplitTabs(line);
  const auto& f = e.fields;
  e.kind = f.size() == 12 ? "first" : f.size() == 9 ? "resend" : "other";
  auto at = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
  e.userKey = at(0);
  e.key = at(1);
  for (size_t i = 2; i < 7; ++i) e.params.push_back(at(i));
  e.gameTime = at(7);
  e.systemTime = at(8);
  if (f.size() >= 12) {
    e.installer = f[9];
    e.status = f[10];
    e.version = f[11];
  }
  return e;
}

class EventCollector {
 public:
  explicit EventCollector(eng::SecretKey eventKey) : key_(std::move(eventKey)) {
    server_.Post("/sendEvent", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    // One request per connection: stopping never waits on an idle keep-alive.
    server_.set_keep_alive_max_count(1);
  }
  ~EventCollector() { Stop(); }
  EventCollector(const EventCollector&) = delete;
  EventCollector& operator=(const EventCollector&) = delete;

  // Appends every received event to this file as a JSON line.
  bool OpenOutput(const std::string& path, std::string* error = nullptr) { return out_.Open(path, error); }

  // Listens on host:port (0 = any free port) in a thread of its own.
  bool Start(const std::string& host, int port, std::string* error = nullptr) {
    if (port == 0) {
      port_ = server_.bind_to_any_port(host);
    } else {
      port_ = server_.bind_to_port(host, port) ? port : -1;
    }
    if (port_ <= 0) {
      if (error) *error = "cannot listen on " + host + ":" + std::to_string(port);
      return false;
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }
  void Stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  int port() const { return port_; }

  // The answer's text: "1" delivered; "0", "", anything else refused.
  void SetAnswer(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_);
    answer_ = text;
  }
  // Holds each answer back this long (real seconds): a slow server.
  void SetDelay(double seconds) { delayMs_ = static_cast<int>(seconds * 1000); }
  // Called with each event as it arrives (on the server's thread).
  void OnEvent(std::function<void(const CollectedEvent&)> fn) {
    std::lock_guard<std::mutex> lock(m_);
    onEvent_ = std::move(fn);
  }

  std::vector<CollectedEvent> received() const {
    std::lock_guard<std::mutex> lock(m_);
    return received_;
  }
  size_t count() const {
    std::lock_guard<std::mutex> lock(m_);
    return received_.size();
  }
  size_t unreadable() const {
    std::lock_guard<std::mutex> lock(m_);
    return unreadable_;
  }
  // Waits (real time) until `n` events have arrived.
  bool WaitFor(size_t n, double seconds) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return received_.size() >= n; });
  }

 private:
  void Handle(const httplib::Request& req, httplib::Response& res) {
    if (int ms = delayMs_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    std::string gameName;
    std::string nameB64 = req.get_param_value("gameName");
    if (!eng::Base64Decode(nameB64, gameName)) gameName = "?";
    std::string line = AESCipher::AES256_decrypt(req.get_param_value("data"), key_);
    std::lock_guard<std::mutex> lock(m_);
    if (line.empty()) {
      ++unreadable_;
      res.set_content("0&unreadable", "text/plain");
      return;
    }
    CollectedEvent e = ParseLine(line);
    e.gameName = gameName;
    e.receivedAt = eng::Device::Format(eng::Device::UtcNow(), true);
    if (out_.isOpen()) out_.Append(eng::ToJson(e));
    if (onEvent_) onEvent_(e);
    received_.push_back(std::move(e));
    cv_.notify_all();
    res.set_content(answer_, "text/plain");
  }

  eng::SecretKey key_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::string answer_ = "1";
  std::atomic<int> delayMs_{0};
  std::function<void(const CollectedEvent&)> onEvent_;
  std::vector<CollectedEvent> received_;
  size_t unreadable_ = 0;
  eng::JsonLinesFile out_;
};

// Accepts connections on 127.0.0.1:port and closes them without an answer.
class DropListener {
 public:
  ~DropListener() { Stop(); }
  bool Start(int port, std::string* error = nullptr) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0) {
      if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(port);
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      return false;
    }
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
    return true;
  }
  void Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  size_t dropped() const { return dropped_; }

 private:
  void Loop() {
    while (running_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      char buf[4096];
      pollfd q{c, POLLIN, 0};
      if (::poll(&q, 1, 200) > 0) (void)::recv(c, buf, sizeof buf, 0);  // take the request, answer nothing
      ::close(c);
      ++dropped_;
    }
  }
  int fd_ = -1;
  std::atomic<bool> running_{false};
  std::atomic<size_t> dropped_{0};
  std::thread thread_;
};

}  // namespace farm::tools
