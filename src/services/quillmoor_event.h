#pragma once
// The maker's event-server client. Each event becomes one tab-separated line,
// encrypted (AESCipher, the `eventKey` setting) and posted as a form to
// <eventServerUrl>sendEvent. What is not delivered is kept in a stored list
// ("QuillmoorEvent") and resent oldest first, one at a time, every 10 s.
// With no server URL set, events are only queued.
//
// Delivery is at least once: a first post still unanswered when the game
// exits is queued for the next run, so the server may now and then see a
// line twice; it never silently loses one.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scene_singleton.h"
#include "platform/net/http_client.h"
#include "services/event_info.h"

namespace farm {

using EventParam = std::optional<std::string>;

enum class Progression { Start = 0, Complete = 1, Fail = 2 };

class QuillmoorEvent : public QuillmoorUtil::Immortal<QuillmoorEvent> {
 public:
  static constexpr const char* kUserKeyKey = "QuillmoorEventUserKey";
  static constexpr const char* kListKey = "QuillmoorEvent";
  // An unreadable list is kept as "QuillmoorEventCorrupt.<n>" (the store's KeepAside).
  static constexpr double kResendInterval = 10.0;  // seconds between resend checks
  // Caps so one bad record or a long offline spell can't block the queue or
  // grow the store without bound.
  static constexpr size_t kMaxQueued = 500;  // oldest records go first beyond this
  static constexpr int kMaxRejections = 5;   // refusals by the server before a record is dropped
  static constexpr double kExitDrainSeconds = 2.0;
  // A queue change is written to the store at once and reaches the disk
  // within this long (real seconds), on pause, or at exit: a disk commit of
  // a long queue costs milliseconds, too much for every offline sale.
  static constexpr double kQueueFlushInterval = 1.0;

  // Result of one post, as the queue sees it.
  enum class Outcome {
    Delivered,  // first part of the answer is 1
    Rejected,   // the server answered, but not with 1 (0, empty, other numbers, text)
    Unreached,  // no answer at all, or the line could not be made (no usable key)
  };

  std::string serverURL;  // base URL; "" = queue only

  void OnInit() override;
  void Update() override;
  void OnApplicationQuit() override;
  void OnApplicationPause(bool paused) override;

  // Reads the user key (made and stored when missing), the undelivered list
  // and computes the status text. Runs by itself on the first SendEvent when
  // the start hook did not run it.
  void Load();
  void Load(Action complete) override {
    Load();
    if (complete) complete();
  }
  bool loaded() const { return loaded_; }

  void SendEvent(const std::string& key, EventParam param01 = std::nullopt, EventParam param02 = std::nullopt,
                 EventParam param03 = std::nullopt, EventParam param04 = std::nullopt,
                 EventParam param05 = std::nullopt);
  // "_Start", "_Complete", "_Fail".
  void SendProgression(Progression type, EventParam param01 = std::nullopt, EventParam param02 = std::nullopt,
                       EventParam param03 = std::nullopt, EventParam param04 = std::nullopt,
                       EventParam param05 = std::nullopt);
  // Posts an already formed line; `sendResult` gets 1 (delivered) or 0,
  // exactly once: later from Update, or at once when nothing can be posted
  // (no server URL, no usable key).
  void RequestSendEvent(const std::string& data, std::function<void(int)> sendResult);

  // Every event of this run, in order (the developer window shows them).
  const EventList& GetEventList() const { return eventList_; }
  // What waits to be resent, oldest first.
  const EventList& undelivered() const { return eventListLocal_; }
  const std::string& userKey() const { return userKey_; }
  const std::string& statusText() const { return statusText_; }
  bool resendInFlight() const { return localSending_; }
  size_t requestsInFlight() const { return http_.inFlight(); }
  size_t droppedFromQueue() const { return dropped_; }

  // Orderly exit: up to 2 s of real time for posts in flight; a first post
  // still unanswered after that is queued for the next run. Also run by
  // OnApplicationQuit. True when nothing was left in flight.
  bool FlushOnExit();
  // Waits up to `seconds` of real time for the posts in flight (tests, tools).
  bool DrainRequests(double seconds) { return http_.DrainFor(seconds); }

  // ---- pieces of the format ----
  // Code of the installation: seconds since 2022 (6+), their milliseconds (2),
  // a random 0..1155 (2), "_", a random 0..9999.
  static std::string GenUserKey();
  // Base-34 digits of `sn` over "ABCDEFGHIJKLMNPQRSTUVWXYZ123456789", most
  // significant first, left-filled with '0' to `fillCount`. Negative counts as 0.
  static std::string GenAlphabetNumericCode(int64_t sn, int fillCount);
  // Tabs and line breaks become blanks: they would split the line.
  static std::string CleanField(std::string_view s);
  // 12 fields (first delivery) or 9 (resend), tab-joined.
  std::string FirstLine(const EventInfo& e) const;
  std::string ResendLine(const EventInfo& e) const;
  // How the server's answer counts.
  static Outcome ParseAnswer(const eng::HttpResult& result);
  // serverURL + "sendEvent" (a "/" is put in between when missing).
  std::string SendUrl() const;

 private:
  struct PendingFirst {
    eng::HttpClient::RequestId id = 0;
    size_t runIndex = 0;
  };

  eng::HttpClient::RequestId Post(const std::string& line, std::function<void(Outcome)> done);
  void Queue(EventInfo record, Outcome why);
  void StoreQueue();
  void FlushQueue(bool wait = true);  // false: on the store's writer thread
  void CheckResend();
  void ReadQueue();
  static std::string InstallerText();

  bool loaded_ = false;
  std::string userKey_;
  std::string statusText_;
  EventList eventList_;       // this run
  EventList eventListLocal_;  // undelivered, stored
  double localSendTime_ = 0;
  bool localSending_ = false;
  bool queueFlushPending_ = false;
  double lastQueueFlush_ = 0;
  uint64_t nextLocalId_ = 1;
  size_t dropped_ = 0;
  std::vector<PendingFirst> pendingFirst_;
  eng::HttpClient http_;
};

}  // namespace farm
