#include "services/quillmoor_event.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>

#include "core/game_settings.h"
#include "platform/crypto/base64.h"
#include "platform/device/app_info.h"
#include "platform/device/device.h"
#include "platform/json/json_record.h"
#include "platform/log/log.h"
#include "platform/store/key_value_store.h"
#include "platform/time/time.h"
#include "services/aes_cipher.h"
#include "services/quillmoor_timer.h"

namespace farm {

namespace {

constexpr double kEpoch2022 = 1640995200.0;  // 2022-01-01 00:00 UTC
constexpr const char kAlphabet[] = "ABCDEFGHIJKLMNPQRSTUVWXYZ123456789";
constexpr int kBase = 34;

eng::KeyValueStore& Store() { return eng::KeyValueStore::Main(); }

const std::string& Param(const EventParam& p) {
  static const std::string empty;
  return p ? *p : empty;
}

EventParam Clean(const EventParam& p) {
  if (!p) return std::nullopt;
  return QuillmoorEvent::CleanField(*p);
}

int64_t PlaySeconds() {
  if (QuillmoorTimer* timer = QuillmoorTimer::Find()) return static_cast<int64_t>(timer->GetGameTime());
  return Store().GetInt(QuillmoorTimer::kGameTimeKey, 0);
}

std::string_view Trim(std::string_view s) {
  const char* ws = " \t\r\n";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

}  // namespace

void QuillmoorEvent::OnInit() { serverURL = GameSettings::Main().eventServerUrl; }

// ---- format ----

std::string QuillmoorEvent::GenAlphabetNumericCode(int64_t sn, int fillCount) {
  if (sn < 0) sn = 0;
  char digits[24];
  int n = 0;
  do {
    digits[n++] = kAlphabet[sn % kBase];
    sn /= kBase;
  } while (sn > 0);
  std::string out;
  if (fillCount > n) out.assign(static_cast<size_t>(fillCount - n), '0');
  while (n > 0) out.push_back(digits[--n]);
  return out;
}

std::string QuillmoorEvent::GenUserKey() {
  double now = eng::Device::NowSeconds();
  double since = std::floor(now - kEpoch2022);
  int64_t seconds = since > 0 ? static_cast<int64_t>(since) : 0;
  int64_t millis = static_cast<int64_t>((now - std::floor(now)) * 1000.0);
  if (millis > 999) millis = 999;
  // Not the game's seeded stream: keys must differ between installs, and
  // drawing here must not shift the game's own draws.
  std::random_device rd;
  std::mt19937 gen(rd());
  int64_t a = std::uniform_int_distribution<int>(0, 1155)(gen);
  int b = std::uniform_int_distribution<int>(0, 9999)(gen);
  return GenAlphabetNumericCode(seconds, 6) + GenAlphabetNumericCode(millis, 2) + GenAlphabetNumericCode(a, 2) + "_" +
         std::to_string(b);
}

std::string QuillmoorEvent::CleanField(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

std::string QuillmoorEvent::InstallerText() {
  std::string kind = eng::AppInfo::PlatformKind();
  if (kind == "Android") return CleanField(eng::AppInfo::InstallerPackageName());
  if (kind == "IPhonePlayer") return "IOS";
  return "";
}

std::string QuillmoorEvent::ResendLine(const EventInfo& e) const {
  std::string line;
  line.reserve(128);
  line += userKey_;
  for (const std::string* f : {&e.key, &Param(e.param01), &Param(e.param02), &Param(e.param03), &Param(e.param04),
                               &Param(e.param05)}) {
    line += '\t';
    line += *f;
  }
  line += '\t';
  line += std::to_string(e.gameTime);
  line += '\t';
  line += e.systemTime;
  return line;
}

std::string QuillmoorEvent::FirstLine(const EventInfo& e) const {
  std::string line = ResendLine(e);
  line += '\t';
  line += InstallerText();
  line += '\t';
  line += statusText_;
  line += '\t';
  line += CleanField(eng::AppInfo::Version());
  return line;
}

QuillmoorEvent::Outcome QuillmoorEvent::ParseAnswer(const eng::HttpResult& result) {
  if (!result.completed) return Outcome::Unreached;
  std::string_view body = result.body;
  if (body.empty()) return Outcome::Rejected;
  std::string_view first = Trim(body.substr(0, body.find('&')));
  if (!first.empty() && first.front() == '+') first.remove_prefix(1);
  long long value = 0;
  auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), value);
  if (first.empty() || ec != std::errc() || end != first.data() + first.size()) {
    std::string shown(body.substr(0, 80));
    eng::Log::Error("RequestSendEvent Error answer is not a number: \"" + CleanField(shown) + "\"");
    return Outcome::Rejected;
  }
  return value == 1 ? Outcome::Delivered : Outcome::Rejected;
}

std::string QuillmoorEvent::SendUrl() const {
  if (serverURL.empty()) return {};
  if (serverURL.back() == '/') return serverURL + "sendEvent";
  return serverURL + "/sendEvent";
}

// ---- load and store ----

void QuillmoorEvent::Load() {
  loaded_ = true;
  eng::KeyValueStore& s = Store();
  userKey_ = s.GetString(kUserKeyKey);
  if (userKey_.empty()) {
    userKey_ = GenUserKey();
    s.SetString(kUserKeyKey, userKey_);
    std::string why;
    if (!s.Flush(&why)) eng::Log::Warning("QuillmoorEvent: storing the user key failed: " + why);
  }
  ReadQueue();
  // Two parts: where it runs and the player's language.
  statusText_ = CleanField(eng::AppInfo::PlatformKind() + ":" + eng::Device::SystemLanguage());
}

void QuillmoorEvent::ReadQueue() {
  eng::KeyValueStore& s = Store();
  std::string text = s.GetString(kListKey);
  EventList read;
  eng::JsonError err;
  if (!text.empty() && !eng::FromJson(text, read, &err)) {
    // Never let one bad text stop the game or vanish: keep it aside, start empty.
    std::string kept = s.KeepAside(kListKey, text);
    s.SetString(kListKey, eng::ToJson(EventList{}));
    s.Flush();
    eng::Log::Error("QuillmoorEvent: stored queue unreadable (" + err.message + "); kept as " + kept +
                    ", starting with an empty queue");
    read = EventList{};
  }
  for (EventInfo& e : read.list) {
    e.localId = nextLocalId_++;
    e.rejections = 0;
    e.send = false;
  }
  eventListLocal_ = std::move(read);
  if (eventListLocal_.list.size() > kMaxQueued) {
    size_t extra = eventListLocal_.list.size() - kMaxQueued;
    eventListLocal_.list.erase(eventListLocal_.list.begin(), eventListLocal_.list.begin() + static_cast<long>(extra));
    dropped_ += extra;
    StoreQueue();
  }
}

void QuillmoorEvent::StoreQueue() {
  Store().SetString(kListKey, eng::ToJson(eventListLocal_));
  queueFlushPending_ = true;
}

void QuillmoorEvent::FlushQueue(bool wait) {
  lastQueueFlush_ = eng::Time::realtimeSinceStartup;
  if (!queueFlushPending_) return;
  queueFlushPending_ = false;
  if (!wait) {
    // From a frame: the store's thread does the commit, and retries a failed one.
    Store().StartFlush();
    return;
  }
  std::string why;
  if (!Store().Flush(&why)) {
    queueFlushPending_ = true;
    eng::Log::Warning("QuillmoorEvent: storing the queue failed: " + why);
  }
}

void QuillmoorEvent::Queue(EventInfo record, Outcome why) {
  record.send = false;
  record.localId = nextLocalId_++;
  record.rejections = why == Outcome::Rejected ? 1 : 0;
  eventListLocal_.list.push_back(std::move(record));
  if (eventListLocal_.list.size() > kMaxQueued) {
    eventListLocal_.list.erase(eventListLocal_.list.begin());
    if (dropped_++ == 0) eng::Log::Warning("QuillmoorEvent: queue full; the oldest events are dropped");
  }
  StoreQueue();
}

// ---- sending ----

void QuillmoorEvent::SendEvent(const std::string& key, EventParam param01, EventParam param02, EventParam param03,
                               EventParam param04, EventParam param05) {
  if (!loaded_) Load();
  EventInfo e;
  e.key = CleanField(key);
  e.param01 = Clean(param01);
  e.param02 = Clean(param02);
  e.param03 = Clean(param03);
  e.param04 = Clean(param04);
  e.param05 = Clean(param05);
  e.gameTime = PlaySeconds();
  e.systemTime = eng::Device::Format(eng::Device::UtcNow());
  eventList_.list.push_back(e);
  size_t runIndex = eventList_.list.size() - 1;

  if (serverURL.empty()) {
    Queue(std::move(e), Outcome::Unreached);
    return;
  }
  std::string line = FirstLine(e);
  eng::HttpClient::RequestId id = Post(line, [this, runIndex, e](Outcome o) mutable {
    pendingFirst_.erase(std::remove_if(pendingFirst_.begin(), pendingFirst_.end(),
                                       [&](const PendingFirst& p) { return p.runIndex == runIndex; }),
                        pendingFirst_.end());
    if (o == Outcome::Delivered) {
      if (runIndex < eventList_.list.size()) eventList_.list[runIndex].send = true;
    } else {
      Queue(std::move(e), o);
    }
  });
  if (id) pendingFirst_.push_back(PendingFirst{id, runIndex});
}

void QuillmoorEvent::SendProgression(Progression type, EventParam param01, EventParam param02, EventParam param03,
                                     EventParam param04, EventParam param05) {
  const char* key = "";
  switch (type) {
    case Progression::Start: key = "_Start"; break;
    case Progression::Complete: key = "_Complete"; break;
    case Progression::Fail: key = "_Fail"; break;
  }
  SendEvent(key, std::move(param01), std::move(param02), std::move(param03), std::move(param04), std::move(param05));
}

void QuillmoorEvent::RequestSendEvent(const std::string& data, std::function<void(int)> sendResult) {
  Post(data, [cb = std::move(sendResult)](Outcome o) {
    if (cb) cb(o == Outcome::Delivered ? 1 : 0);
  });
}

eng::HttpClient::RequestId QuillmoorEvent::Post(const std::string& line, std::function<void(Outcome)> done) {
  std::string url = SendUrl();
  std::string data = AESCipher::AES256_encrypt(line, GameSettings::Main().eventKey);
  if (url.empty() || data.empty()) {
    static bool warned = false;
    if (data.empty() && !url.empty() && !warned) {
      warned = true;
      eng::Log::Warning("QuillmoorEvent: the eventKey setting is not 32 bytes; events are kept, not sent");
    }
    // Callers expect the answer later, never inside the call.
    if (done) done(Outcome::Unreached);
    return 0;
  }
  eng::FormFields form{{"gameName", eng::Base64Encode(eng::AppInfo::ProductName())}, {"data", std::move(data)}};
  return http_.PostForm(url, form, [done = std::move(done)](const eng::HttpResult& r) {
    if (!r.completed) eng::Log::Warning("Network Error " + r.error);
    if (done) done(ParseAnswer(r));
  });
}

void QuillmoorEvent::CheckResend() {
  if (localSending_ || eventListLocal_.list.empty() || serverURL.empty()) return;
  localSending_ = true;
  const EventInfo& head = eventListLocal_.list.front();
  uint64_t id = head.localId;
  Post(ResendLine(head), [this, id](Outcome o) {
    localSending_ = false;
    auto& list = eventListLocal_.list;
    auto it = std::find_if(list.begin(), list.end(), [&](const EventInfo& e) { return e.localId == id; });
    if (it == list.end()) return;  // dropped by the cap meanwhile
    if (o == Outcome::Delivered) {
      list.erase(it);
      StoreQueue();
    } else if (o == Outcome::Rejected && ++it->rejections >= kMaxRejections) {
      eng::Log::Warning("QuillmoorEvent: \"" + it->key + "\" refused " + std::to_string(it->rejections) +
                        " times by the server; dropped");
      list.erase(it);
      ++dropped_;
      StoreQueue();
    }
  });
}

void QuillmoorEvent::Update() {
  http_.Poll();
  if (queueFlushPending_ && eng::Time::realtimeSinceStartup - lastQueueFlush_ >= kQueueFlushInterval)
    FlushQueue(false);
  localSendTime_ += eng::Time::unscaledDeltaTime;
  if (localSendTime_ > kResendInterval) {
    localSendTime_ = 0;
    CheckResend();
  }
}

bool QuillmoorEvent::FlushOnExit() {
  bool clean = http_.DrainFor(kExitDrainSeconds);
  if (!clean) {
    // Unanswered first posts: keep them for the next run rather than lose them.
    std::vector<PendingFirst> left;
    left.swap(pendingFirst_);
    for (const PendingFirst& p : left) {
      http_.Cancel(p.id);
      if (p.runIndex < eventList_.list.size()) Queue(eventList_.list[p.runIndex], Outcome::Unreached);
    }
  }
  FlushQueue();
  return clean;
}

void QuillmoorEvent::OnApplicationPause(bool paused) {
  if (paused) FlushQueue();
}

void QuillmoorEvent::OnApplicationQuit() {
  Immortal<QuillmoorEvent>::OnApplicationQuit();
  FlushOnExit();
}

}  // namespace farm
