#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/crypto/base64.h"
#include "platform/net/http_client.h"

using namespace eng;

namespace {

// A local server on a free port: /sendEvent echoes what it got, /error
// answers 500, /delay answers after 150 ms, /hold answers only when released.
struct LocalServer {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::mutex m;
  std::condition_variable cv;
  bool released = false;
  std::multimap<std::string, std::string> lastParams;
  std::string lastContentType;

  LocalServer() {
    server.Post("/sendEvent", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(m);
        lastParams = std::multimap<std::string, std::string>(req.params.begin(), req.params.end());
        lastContentType = req.get_header_value("Content-Type");
      }
      res.set_content("1&received", "text/plain");
    });
    server.Post("/error", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("0&server trouble", "text/plain");
    });
    server.Post("/delay", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      res.set_content("1", "text/plain");
    });
    server.Post("/hold", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(m);
      cv.wait_for(lock, std::chrono::seconds(10), [this] { return released; });
      res.set_content("late", "text/plain");
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalServer() {
    {
      std::lock_guard<std::mutex> lock(m);
      released = true;
    }
    cv.notify_all();
    server.stop();
    thread.join();
  }
  std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

// Runs frames (Poll plus a short sleep standing in for the frame's work) until
// `done` or a generous wall-clock limit; returns the frame count.
int RunFrames(HttpClient& http, const bool& done, double limitSeconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  int frames = 0;
  while (!done && std::chrono::steady_clock::now() < end) {
    http.Poll();
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return frames;
}

int ClosedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);  // nothing listens there now
  return ntohs(a.sin_port);
}

TEST(HttpClient, FormFieldsReachTheServerIntact) {
  LocalServer srv;
  HttpClient http;
  const std::string data = "a+b/c=d&e f\tg\xC3\xBC%41";
  FormFields fields = {{"gameName", Base64Encode("farm")}, {"data", data}};
  HttpResult got;
  bool done = false;
  http.PostForm(srv.Url("/sendEvent"), fields, [&](const HttpResult& r) {
    got = r;
    done = true;
  });
  EXPECT_FALSE(done);  // never inside the call
  RunFrames(http, done);
  ASSERT_TRUE(done);
  EXPECT_TRUE(got.completed) << got.error;
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, "1&received");
  EXPECT_TRUE(got.error.empty());
  std::lock_guard<std::mutex> lock(srv.m);
  EXPECT_EQ(srv.lastContentType, "application/x-www-form-urlencoded");
  ASSERT_EQ(srv.lastParams.count("gameName"), 1u);
  EXPECT_EQ(srv.lastParams.find("gameName")->second, "ZmFybQ==");
  ASSERT_EQ(srv.lastParams.count("data"), 1u);
  EXPECT_EQ(srv.lastParams.find("data")->second, data);
}

TEST(HttpClient, AnErrorStatusIsAnAnswerAndAClosedPortIsNot) {
  LocalServer srv;
  HttpClient http;
  HttpResult status, refused, notHttp;
  int done = 0;
  http.PostForm(srv.Url("/error"), {{"a", "1"}}, [&](const HttpResult& r) { status = r, ++done; });
  http.PostForm("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/sendEvent", {{"a", "1"}},
                [&](const HttpResult& r) { refused = r, ++done; });
  http.PostForm("file:///etc/passwd", {}, [&](const HttpResult& r) { notHttp = r, ++done; });
  bool all = false;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (done < 3 && std::chrono::steady_clock::now() < end) {
    http.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  all = done == 3;
  ASSERT_TRUE(all);

  EXPECT_TRUE(status.completed);
  EXPECT_EQ(status.status, 500);
  EXPECT_EQ(status.body, "0&server trouble");
  EXPECT_FALSE(status.ok());

  EXPECT_FALSE(refused.completed);
  EXPECT_EQ(refused.status, 0);
  EXPECT_FALSE(refused.error.empty());

  EXPECT_FALSE(notHttp.completed);
  EXPECT_NE(notHttp.error.find("http"), std::string::npos);
  EXPECT_EQ(http.inFlight(), 0u);
}

TEST(HttpClient, ASlowServerTimesOutWhileTheFrameLoopKeepsRunning) {
  LocalServer srv;
  HttpClient http;
  HttpOptions o;
  o.connectTimeoutSeconds = 1;
  o.totalTimeoutSeconds = 0.3;
  HttpResult got;
  bool done = false;
  http.PostForm(srv.Url("/hold"), {{"a", "1"}}, [&](const HttpResult& r) {
    got = r;
    done = true;
  }, o);
  int frames = RunFrames(http, done);
  ASSERT_TRUE(done);
  EXPECT_FALSE(got.completed);
  EXPECT_NE(got.error.find("imed out"), std::string::npos) << got.error;
  // Had a Poll waited for the answer, the loop would have made only a frame or two.
  EXPECT_GT(frames, 20);
}

TEST(HttpClient, SeveralRequestsAreInFlightAtOnce) {
  LocalServer srv;
  HttpClient http;
  int done = 0;
  for (int i = 0; i < 3; ++i)
    http.PostForm(srv.Url("/delay"), {{"i", std::to_string(i)}}, [&](const HttpResult& r) {
      EXPECT_TRUE(r.ok());
      ++done;
    });
  EXPECT_EQ(http.inFlight(), 3u);
  // A callback may post again: the client must stay usable from inside one.
  bool chained = false;
  http.PostForm(srv.Url("/sendEvent"), {{"first", "1"}}, [&](const HttpResult&) {
    http.PostForm(srv.Url("/sendEvent"), {{"second", "1"}}, [&](const HttpResult& r) { chained = r.ok(); });
  });
  EXPECT_TRUE(http.DrainFor(10));
  EXPECT_EQ(done, 3);
  EXPECT_TRUE(chained);
}

TEST(HttpClient, DrainForGivesRequestsInFlightABoundedTime) {
  LocalServer srv;
  HttpClient http;
  bool quick = false, held = false;
  http.PostForm(srv.Url("/delay"), {}, [&](const HttpResult&) { quick = true; });
  auto heldId = http.PostForm(srv.Url("/hold"), {}, [&](const HttpResult&) { held = true; });
  EXPECT_FALSE(http.DrainFor(0.5));
  EXPECT_TRUE(quick);
  EXPECT_FALSE(held);
  EXPECT_EQ(http.inFlight(), 1u);
  EXPECT_TRUE(http.Cancel(heldId));
  EXPECT_EQ(http.inFlight(), 0u);
  EXPECT_TRUE(http.DrainFor(0.1));
  EXPECT_FALSE(held);
}

TEST(HttpClient, FormEncodingKeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(HttpClient::EncodeForm({{"k y", "a+b=c&d"}, {"x", "-._~09AZaz"}, {"u", "\xC3\xBC"}}),
            "k%20y=a%2Bb%3Dc%26d&x=-._~09AZaz&u=%C3%BC");
}

}  // namespace
