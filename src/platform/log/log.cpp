/*
 * Echoes log lines to stderr and hands them to subscribed listeners in the order they subscribed.
 * The console switch and minimum kind filter only the echo, so listeners also get lines the
 * console drops. Listeners, tokens and console settings are process-wide state.
 */
#include "platform/log/log.h"

#include <cstdio>
#include <vector>

namespace eng {

namespace {
struct Entry {
  int token;
  Log::Listener fn;
};
// Built on first use, so a static initializer elsewhere can subscribe before this file's globals
// are set up.
std::vector<Entry>& listeners() {
  static std::vector<Entry> l;
  return l;
}
int g_nextToken = 1;
LogKind g_consoleMin = LogKind::Log;
bool g_console = true;
// Error, Assert and Exception share rank 2, so a console minimum of Assert still prints Error
// lines.
int Rank(LogKind k) {
  switch (k) {
    case LogKind::Log: return 0;
    case LogKind::Warning: return 1;
    default: return 2;
  }
}
}  // namespace

const char* LogKindName(LogKind k) {
  switch (k) {
    case LogKind::Log: return "log";
    case LogKind::Warning: return "warning";
    case LogKind::Error: return "error";
    case LogKind::Assert: return "assert";
    case LogKind::Exception: return "exception";
  }
  return "log";
}

void Log::Write(LogKind kind, const std::string& msg, const std::string& stackTrace) {
  if (g_console && Rank(kind) >= Rank(g_consoleMin)) {
    if (kind == LogKind::Log) {
      std::fprintf(stderr, "%s\n", msg.c_str());
    } else {
      std::fprintf(stderr, "[%s] %s\n", LogKindName(kind), msg.c_str());
    }
  }
  auto& l = listeners();
  // Indexing with a fresh size() survives a listener that subscribes and makes the vector
  // reallocate; the newcomer gets this line too.
  for (size_t i = 0; i < l.size(); ++i) {
    Listener fn = l[i].fn;  // copy: the listener may unsubscribe itself
    fn(msg, stackTrace, kind);
  }
}

int Log::Subscribe(Listener l) {
  int t = g_nextToken++;
  listeners().push_back(Entry{t, std::move(l)});
  return t;
}

void Log::Unsubscribe(int token) {
  auto& l = listeners();
  for (size_t i = 0; i < l.size(); ++i) {
    if (l[i].token == token) {
      l.erase(l.begin() + static_cast<long>(i));
      return;
    }
  }
}

void Log::SetConsoleLevel(LogKind k) { g_consoleMin = k; }
void Log::SetConsoleEnabled(bool on) { g_console = on; }

}  // namespace eng
