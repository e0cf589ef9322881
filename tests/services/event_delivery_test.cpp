#include <gtest/gtest.h>


#include "platform/device/device.h"
#include "platform/json/json_record.h"
#include "platform/ui/dev_overlay.h"
#include "services/quillmoor_event.h"
#include "services/quillmoor_timer.h"
#include "services/quillmoor_util.h"
#include "services/quillmoor_util_ui.h"
#include "services_fixture.h"

using farm::EventList;
using farm::QuillmoorEvent;
using farm::QuillmoorTimer;
using services_test::Server;
using services_test::World;

namespace {

QuillmoorEvent* Start(World& w, const std::string& url) {
  farm::GameSettings::Main().eventServerUrl = url;
  w.Launch();
  farm::QuillmoorUtil::OnGameStart();
  return QuillmoorEvent::instance();
}

// Nothing stored reads as an empty queue, as the game reads it at start; anything
// stored must parse.
EventList StoredQueue() {
  EventList l;
  std::string text = eng::KeyValueStore::Main().GetString(QuillmoorEvent::kListKey);
  const bool readable = text.empty() || eng::FromJson(text, l);
  EXPECT_TRUE(readable) << text;
  return l;
}

// Runs to the next resend check and waits (real time) for its answer.
void NextResend(World& w, QuillmoorEvent* ev) {
  w.Frames(601);
  ev->DrainRequests(5);
}

TEST(EventDelivery, UserKeyIsStoredOnceAndReadBack) {
  World w("key");
  QuillmoorEvent* ev = Start(w, "");
  std::string key = ev->userKey();
  EXPECT_FALSE(key.empty());
  EXPECT_EQ(eng::KeyValueStore::Main().GetString(QuillmoorEvent::kUserKeyKey), key);
  w.Quit();
  ev = Start(w, "");
  EXPECT_EQ(ev->userKey(), key);
}

TEST(EventDelivery, SendingWithoutTheStartHookLoadsFirst) {
  World w("nohook");
  w.Launch();
  eng::KeyValueStore::Main().SetString(QuillmoorEvent::kListKey, R"({"list":[{"key":"Old","gameTime":5}]})");
  QuillmoorEvent* ev = QuillmoorEvent::instance();
  ev->SendEvent("GameStart");
  EXPECT_FALSE(ev->userKey().empty());
  ASSERT_EQ(ev->undelivered().list.size(), 2u);
  EXPECT_EQ(ev->undelivered().list[0].key, "Old");
}

TEST(EventDelivery, AnswersDecideDeliveredOrQueued) {
  World w("answers");
  Server server;
  QuillmoorEvent* ev = Start(w, server.Url());
  struct Case {
    const char* answer;
    bool delivered;
  } cases[] = {{"1&x", true}, {"1", true}, {"0", false}, {"", false}, {"garbage", false}, {"7", false}};
  size_t queued = 0;
  for (const Case& c : cases) {
    server.c->SetAnswer(c.answer);
    ev->SendEvent("Sell", std::string(c.answer));
    ASSERT_TRUE(ev->DrainRequests(5));
    EXPECT_EQ(ev->GetEventList().list.back().send, c.delivered) << c.answer;
    if (!c.delivered) ++queued;
    ASSERT_EQ(ev->undelivered().list.size(), queued) << c.answer;
    EXPECT_EQ(StoredQueue().list.size(), queued);
  }
  EXPECT_EQ(ev->undelivered().list.back().param01, "7");
}

TEST(EventDelivery, FirstLineHasTwelveCleanFieldsAndDecrypts) {
  World w("line");
  Server server;
  QuillmoorEvent* ev = Start(w, server.Url());
  QuillmoorTimer::instance()->gameTime = 42.7;
  std::string logged;
  int tok = eng::Log::Subscribe([&](const std::string& m, const std::string& st, eng::LogKind) { logged += m + st; });
  ev->SendEvent("Build", std::string("7"), std::string("a\tb\nc"));
  ASSERT_TRUE(ev->DrainRequests(5));
  eng::Log::Unsubscribe(tok);
  ASSERT_EQ(server.c->count(), 1u);
  farm::tools::CollectedEvent got = server.c->received()[0];
  ASSERT_EQ(got.fields.size(), 12u);
  EXPECT_EQ(got.gameName, "farm");
  EXPECT_EQ(got.userKey, ev->userKey());
  EXPECT_EQ(got.key, "Build");
  EXPECT_EQ(got.params, (std::vector<std::string>{"7", "a b c", "", "", ""}));
  EXPECT_EQ(got.gameTime, "42");
  const std::string shape = "dddd-dd-dd dd:dd:dd";  // d: a digit
  bool timeShaped = got.systemTime.size() == shape.size();
  for (size_t i = 0; timeShaped && i < shape.size(); ++i) {
    const char c = got.systemTime[i];
    timeShaped = shape[i] == 'd' ? c >= '0' && c <= '9' : c == shape[i];
  }
  EXPECT_TRUE(timeShaped) << got.systemTime;
  EXPECT_EQ(got.installer, "");
  EXPECT_EQ(got.status, ev->statusText());
  EXPECT_EQ(got.version, eng::AppInfo::Version());
  EXPECT_TRUE(ev->GetEventList().list.back().send);
  EXPECT_EQ(logged.find(services_test::kEventKey), std::string::npos);
}

TEST(EventDelivery, OfflineEventsSurviveRestartAndGoOutOldestFirstOnePerCheck) {
  World w("offline");
  Server server;
  server.Down();
  QuillmoorEvent* ev = Start(w, server.Url());
  int networkErrors = 0;
  int tok = eng::Log::Subscribe([&](const std::string& m, const std::string&, eng::LogKind) {
    if (m.rfind("Network Error ", 0) == 0) ++networkErrors;
  });
  ev->SendEvent("A");
  ev->SendEvent("B", std::string(""));
  ev->SendEvent("C");
  ASSERT_TRUE(ev->DrainRequests(5));
  eng::Log::Unsubscribe(tok);
  EXPECT_EQ(networkErrors, 3);
  EXPECT_EQ(ev->undelivered().list.size(), 3u);
  w.Quit();

  server.Up();
  ev = Start(w, server.Url());
  ASSERT_EQ(ev->undelivered().list.size(), 3u);
  // A parameter that was never given stays absent; an empty one stays empty.
  EXPECT_FALSE(ev->undelivered().list[0].param01.has_value());
  EXPECT_EQ(ev->undelivered().list[1].param01, "");
  w.Frames(590);
  ev->DrainRequests(1);
  EXPECT_EQ(server.c->count(), 0u) << "nothing before the first 10 s check";
  for (size_t n = 1; n <= 3; ++n) {
    NextResend(w, ev);
    ASSERT_EQ(server.c->count(), n);
    EXPECT_EQ(ev->undelivered().list.size(), 3 - n);
    EXPECT_EQ(StoredQueue().list.size(), 3 - n);
  }
  auto got = server.c->received();
  EXPECT_EQ(got[0].key, "A");
  EXPECT_EQ(got[1].key, "B");
  EXPECT_EQ(got[2].key, "C");
  EXPECT_EQ(got[0].kind, "resend");
  EXPECT_EQ(got[0].fields.size(), 9u);
  EXPECT_EQ(got[0].userKey, ev->userKey());
}

TEST(EventDelivery, UnreadableAnswerToResendDoesNotStopResending) {
  World w("garbage");
  Server server;
  server.Down();
  QuillmoorEvent* ev = Start(w, server.Url());
  ev->SendEvent("A");
  ev->DrainRequests(5);
  server.Up();
  server.c->SetAnswer("<html>oops</html>");
  NextResend(w, ev);
  EXPECT_EQ(server.c->count(), 1u);
  EXPECT_FALSE(ev->resendInFlight());
  EXPECT_EQ(ev->undelivered().list.size(), 1u);
  server.c->SetAnswer("1");
  NextResend(w, ev);
  EXPECT_EQ(server.c->count(), 2u);
  EXPECT_TRUE(ev->undelivered().list.empty());
}

TEST(EventDelivery, RefusedHeadIsDroppedAfterItsRetriesAndTheRestFlows) {
  World w("refused");
  Server server;
  server.Down();
  QuillmoorEvent* ev = Start(w, server.Url());
  ev->SendEvent("Bad");
  ev->SendEvent("Good");
  ev->DrainRequests(5);
  server.Up();
  server.c->SetAnswer("0");
  for (int i = 0; i < QuillmoorEvent::kMaxRejections; ++i) NextResend(w, ev);
  ASSERT_EQ(ev->undelivered().list.size(), 1u);
  EXPECT_EQ(ev->undelivered().list.front().key, "Good");
  EXPECT_EQ(ev->droppedFromQueue(), 1u);
  EXPECT_EQ(StoredQueue().list.size(), 1u);
  server.c->SetAnswer("1");
  NextResend(w, ev);
  EXPECT_TRUE(ev->undelivered().list.empty());
}

TEST(EventDelivery, QueueIsCappedOldestFirstAndNothingIsSentWithoutUrl) {
  World w("cap");
  QuillmoorEvent* ev = Start(w, "");
  const int total = static_cast<int>(QuillmoorEvent::kMaxQueued) + 10;
  for (int i = 0; i < total; ++i) ev->SendEvent("Sell", std::to_string(i));
  EXPECT_EQ(ev->requestsInFlight(), 0u);
  EventList stored = StoredQueue();
  ASSERT_EQ(stored.list.size(), QuillmoorEvent::kMaxQueued);
  EXPECT_EQ(stored.list.front().param01, "10");
  EXPECT_EQ(stored.list.back().param01, std::to_string(total - 1));
  w.Frames(700);
  EXPECT_EQ(ev->requestsInFlight(), 0u);
}

TEST(EventDelivery, QueuedEventsReachTheDiskWithinASecondAndOnPause) {
  World w("flush");
  QuillmoorEvent* ev = Start(w, "");
  eng::KeyValueStore& store = eng::KeyValueStore::Main();
  ev->SendEvent("A");
  EXPECT_TRUE(store.hasPendingChanges());
  w.Seconds(1.1);
  EXPECT_FALSE(store.hasPendingChanges());
  ev->SendEvent("B");
  eng::Device::NotifyPause(true);
  EXPECT_FALSE(store.hasPendingChanges());
  eng::Device::NotifyPause(false);
}

TEST(EventDelivery, UnreadableStoredQueueIsKeptAsideAndPlayGoesOn) {
  World w("corrupt");
  w.Launch();
  eng::KeyValueStore::Main().SetString(QuillmoorEvent::kListKey, "{\"list\":[{\"key\":3");
  farm::QuillmoorUtil::OnGameStart();
  QuillmoorEvent* ev = QuillmoorEvent::instance();
  EXPECT_TRUE(ev->undelivered().list.empty());
  EXPECT_EQ(eng::KeyValueStore::Main().GetString("QuillmoorEventCorrupt.1"), "{\"list\":[{\"key\":3");
  ev->SendEvent("A");
  EXPECT_EQ(StoredQueue().list.size(), 1u);
}

TEST(EventDelivery, ExitGivesPostsInFlightTimeAndKeepsWhatIsStillUnanswered) {
  World w("exit");
  Server server;
  server.c->SetDelay(0.3);
  QuillmoorEvent* ev = Start(w, server.Url());
  ev->SendEvent("GameStart");
  w.Quit();  // at once: the answer is 0.3 s of real time away
  EXPECT_EQ(server.c->count(), 1u);

  server.c->SetDelay(2.6);
  ev = Start(w, server.Url());
  ev->SendEvent("Slow");
  w.Quit();  // waits 2 s, then keeps the event for the next run
  ev = Start(w, "");
  ASSERT_EQ(ev->undelivered().list.size(), 1u);
  EXPECT_EQ(ev->undelivered().list.front().key, "Slow");
}

TEST(EventDelivery, PlayTimeIsCountedStoredInWholeSecondsAndCarried) {
  World w("time");
  QuillmoorEvent* ev = Start(w, "");
  int64_t flushes = eng::KeyValueStore::Main().flushCount();
  w.Frames(5424);  // 90.4 s
  EXPECT_NEAR(QuillmoorTimer::instance()->GetGameTime(), 90.4, 1e-3);
  EXPECT_EQ(eng::KeyValueStore::Main().GetInt(QuillmoorTimer::kGameTimeKey), 90);
  // A flush about once a second, never one a frame. They run on the store's
  // thread, and the frames here outrun the disk, so some go out together.
  eng::KeyValueStore::Main().Flush();
  const int64_t flushed = eng::KeyValueStore::Main().flushCount() - flushes;
  EXPECT_GE(flushed, 1);
  EXPECT_LE(flushed, 91);
  ev->SendEvent("Sell", std::string("1"));
  EXPECT_EQ(ev->GetEventList().list.back().gameTime, 90);
  w.Quit();
  Start(w, "");
  EXPECT_EQ(QuillmoorTimer::instance()->GetGameTime(), 90.0);
}

TEST(EventDelivery, PlayTimeStoredAsTextIsKeptAsideAndCountedFromZero) {
  World w("timetext");
  ASSERT_TRUE(eng::KeyValueStore::Main().Open(w.dir));
  eng::KeyValueStore::Main().SetString(QuillmoorTimer::kGameTimeKey, "1234 seconds");
  eng::KeyValueStore::Main().Close();
  Start(w, "");
  EXPECT_EQ(QuillmoorTimer::instance()->GetGameTime(), 0.0);
  EXPECT_EQ(eng::KeyValueStore::Main().GetString("QuillmoorGameTimeCorrupt.1"), "1234 seconds");
  w.Frames(70);
  EXPECT_EQ(eng::KeyValueStore::Main().GetInt(QuillmoorTimer::kGameTimeKey), 1);
}

TEST(EventDelivery, PauseLengthIsMeasuredOnTheLocalClock) {
  World w("pause");
  w.Launch();
  eng::Device::SetFixedClock(1700000000.0, 540);
  QuillmoorTimer* timer = QuillmoorTimer::instance();
  eng::Device::NotifyPause(true);
  eng::Device::SetFixedClock(1700000042.0, 540);
  eng::Device::NotifyPause(false);
  eng::Device::SetClockOverride({});
  EXPECT_EQ(timer->GetPausedTime(), 42.0);
  EXPECT_GT(QuillmoorTimer::GetCurrentTime(), 0);
}

TEST(EventDelivery, DeveloperWindowTexts) {
  World w("devui");
  QuillmoorEvent* ev = Start(w, "");
  ev->SendEvent("GameStart");
  ev->SendEvent("Build", std::string("3"));
  farm::QuillmoorUtilUI* ui = farm::QuillmoorUtilUI::instance();
  EXPECT_FALSE(ui->windowShown());
  ui->Show();
  ui->ShowFPS(true);
  QuillmoorTimer::instance()->gameTime = 12.34;
  for (int i = 0; i < 200; ++i) ui->Step(1.0f / 60);
  EXPECT_EQ(ui->fpsText(), "(60fps 16.7ms )");
  EXPECT_EQ(ui->gameTimeText(), "12.3");
  ui->OnSelectEvent();
  EXPECT_EQ(ui->eventText(), "Build 3     0 False\r\nGameStart      0 False\r\n");
  EXPECT_TRUE(eng::DevOverlay::Get().HasWindow(farm::QuillmoorUtilUI::kWindowName));
  ui->Hide();
  EXPECT_FALSE(eng::DevOverlay::Get().HasWindow(farm::QuillmoorUtilUI::kWindowName));
}

}  // namespace
