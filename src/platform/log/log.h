#pragma once
// The engine's log stream: plain lines with a kind, fanned out to subscribers.
#include <functional>
#include <string>

namespace eng {

enum class LogKind { Log, Warning, Error, Assert, Exception };
const char* LogKindName(LogKind k);  // "log", "warning", "error", "assert", "exception"

class Log {
 public:
  using Listener = std::function<void(const std::string& message, const std::string& stackTrace, LogKind kind)>;

  static void Info(const std::string& msg) { Write(LogKind::Log, msg); }
  static void Warning(const std::string& msg) { Write(LogKind::Warning, msg); }
  static void Error(const std::string& msg) { Write(LogKind::Error, msg); }
  static void Assert(const std::string& msg) { Write(LogKind::Assert, msg); }
  static void Exception(const std::string& msg) { Write(LogKind::Exception, msg); }
  static void Write(LogKind kind, const std::string& msg, const std::string& stackTrace = "");

  // Returns a token for Unsubscribe. Listeners may subscribe or unsubscribe while a line is delivered.
  static int Subscribe(Listener l);
  static void Unsubscribe(int token);

  // Console echo: lines of at least this kind go to stderr (Log = everything).
  static void SetConsoleLevel(LogKind minKind);
  static void SetConsoleEnabled(bool on);
};

}  // namespace eng
