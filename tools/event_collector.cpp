// Development stand-in for the event server: takes the game's posts on
// 127.0.0.1, decrypts them with the event key (FARM_EVENT_KEY, else the
// settings file, as the game finds them), appends them as JSON lines to a
// file and answers "1". --answer and --drop try the game's failure paths.
//
//   event_collector [--port 8787] [--out events.jsonl] [--answer TEXT | --drop] [--delay S] [--assets DIR] [--quiet]
//
// Point the game at it with FARM_EVENT_SERVER_URL=http://127.0.0.1:8787/
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/game_settings.h"
#include "event_collector_server.h"
#include "game/game_identity.h"
#include "platform/config/settings.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

const char* kUsage =
    "usage: event_collector [options]\n"
    "  --port N        port on 127.0.0.1 (default 8787)\n"
    "  --out FILE      JSON lines file to append to (default events.jsonl)\n"
    "  --answer TEXT   answer every post with TEXT instead of \"1\" (\"0\" refuses)\n"
    "  --drop          accept connections and close them unanswered\n"
    "  --delay S       hold each answer back S seconds (a slow server)\n"
    "  --assets DIR    where config/settings.json is (default: found as the game finds it)\n"
    "  --quiet         do not print each event\n"
    "The event key comes from FARM_EVENT_KEY, else the settings file; it is never printed.\n";

bool ParsePort(const std::string& s, int& port) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || v < 1 || v > 65535) return false;
  port = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  farm::RegisterGameIdentity();
  int port = 8787;
  std::string out = "events.jsonl";
  std::string answer = "1";
  std::string assets;
  bool drop = false;
  double delay = 0;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "event_collector: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      into = argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--port") {
      std::string v;
      value(v);
      if (!ParsePort(v, port)) {
        std::fprintf(stderr, "event_collector: --port wants 1..65535, not \"%s\"\n", v.c_str());
        return 2;
      }
    } else if (a == "--out") {
      value(out);
    } else if (a == "--answer") {
      value(answer);
    } else if (a == "--assets") {
      value(assets);
    } else if (a == "--delay") {
      std::string v;
      value(v);
      char* end = nullptr;
      delay = std::strtod(v.c_str(), &end);
      if (v.empty() || *end || !(delay >= 0 && delay <= 600)) {
        std::fprintf(stderr, "event_collector: --delay wants seconds from 0 to 600, not \"%s\"\n", v.c_str());
        return 2;
      }
    } else if (a == "--drop") {
      drop = true;
    } else if (a == "--quiet") {
      quiet = true;
    } else {
      std::fprintf(stderr, "event_collector: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  if (drop) {
    farm::tools::DropListener listener;
    std::string why;
    if (!listener.Start(port, &why)) {
      std::fprintf(stderr, "event_collector: %s\n", why.c_str());
      return 1;
    }
    std::printf("event_collector: dropping every connection on 127.0.0.1:%d (Ctrl-C stops)\n", port);
    std::fflush(stdout);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    listener.Stop();
    std::printf("event_collector: %zu connections dropped\n", listener.dropped());
    return 0;
  }

  farm::GameSettings settings;
  std::string why;
  if (!settings.Load(eng::FindAssetsDir(assets), &why)) {
    std::fprintf(stderr, "event_collector: %s\n", why.c_str());
    return 1;
  }
  farm::tools::EventCollector collector(settings.eventKey);
  if (!collector.OpenOutput(out, &why)) {
    std::fprintf(stderr, "event_collector: cannot open %s: %s\n", out.c_str(), why.c_str());
    return 1;
  }
  collector.SetAnswer(answer);
  collector.SetDelay(delay);
  if (!quiet) {
    collector.OnEvent([](const farm::tools::CollectedEvent& e) {
      std::string params;
      for (const auto& p : e.params) params += " " + (p.empty() ? std::string("-") : p);
      std::printf("%s %s %s%s t=%s\n", e.receivedAt.c_str(), e.kind.c_str(), e.key.c_str(), params.c_str(),
                  e.gameTime.c_str());
      std::fflush(stdout);
    });
  }
  if (!collector.Start("127.0.0.1", port, &why)) {
    std::fprintf(stderr, "event_collector: %s\n", why.c_str());
    return 1;
  }
  std::printf("event_collector: listening on http://127.0.0.1:%d/ answering \"%s\", appending to %s (Ctrl-C stops)\n",
              port, answer.c_str(), out.c_str());
  std::fflush(stdout);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  collector.Stop();
  std::printf("event_collector: %zu events received, %zu unreadable\n", collector.count(), collector.unreadable());
  return 0;
}
