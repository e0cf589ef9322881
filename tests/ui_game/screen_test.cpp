// The game's screen in a whole headless game: popups, pools, counters,
// settings, sound and the developer panel.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/common_func.h"
#include "core/game_message_process.h"
#include "core/game_settings.h"
#include "core/ports.h"
#include "data/localize_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/audio/audio_mixer.h"
#include "platform/device/app_info.h"
#include "platform/input/input.h"
#include "platform/ui/dev_overlay.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "support/headless_world.h"
#include "ui/game_sound.h"
#include "ui/rolling_number.h"
#include "ui/ui_debug.h"
#include "ui/ui_floating.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"
#include "ui/ui_play.h"
#include "ui/ui_popup_manager.h"
#include "ui/ui_popups.h"

namespace farm {
namespace {

using test::HeadlessWorld;
using test::HeadlessWorldOptions;

// A popup of the next screens, as the daily-mission one will use the manager.
class LockingPopup : public UIPopup {
 public:
  int closes = 0;
  void PopupClose() override { ++closes; }
};

struct Screen {
  HeadlessWorld world;
  explicit Screen(HeadlessWorldOptions o = {}) : world(o) { EXPECT_TRUE(world.Start()) << world.error; }
  UIManager* ui() const { return UIManager::instance(); }
  UIPopupManager* popups() const { return ui()->GetPopupManager(); }
  LockingPopup* AddLockingPopup() {
    eng::RectTransform* layer = popups()->GetComponent<eng::RectTransform>();
    eng::RectTransform* node = eng::NewUINode(world.scene(), "Pop_Test", layer);
    auto* p = node->gameObject()->AddComponent<LockingPopup>();
    popups()->Register("test", p);
    return p;
  }
};

TEST(ScreenPopups, OnlyOnePopupAndTheBackKeyClosesTheTopOneOnly) {
  Screen s;
  UIPopupManager* pm = s.popups();
  pm->Open_Setting();
  pm->Open_FreeGold(50);
  ASSERT_EQ(pm->openCount(), 1u);
  EXPECT_EQ(pm->Top(), pm->Pop_FreeGold.get());
  EXPECT_FALSE(pm->Pop_Setting->gameObject()->activeSelf());
  EXPECT_TRUE(s.ui()->GoToBack());
  EXPECT_EQ(pm->openCount(), 0u);
  EXPECT_FALSE(pm->Pop_FreeGold->gameObject()->activeSelf());
  // Nothing open: the back key is left to the exit dialog.
  EXPECT_FALSE(s.ui()->GoToBack());
}

TEST(ScreenPopups, TheBackKeyClosesAPopupFirstAndOnlyThenAsksToExit) {
  Screen s;
  s.popups()->Open_Setting();
  eng::Input::PressBack();
  s.world.Step(2);
  EXPECT_EQ(s.popups()->openCount(), 0u);
  EXPECT_FALSE(s.ui()->exitDialogShown());
  eng::Input::PressBack();
  s.world.Step(2);
  ASSERT_TRUE(s.ui()->exitDialogShown());
  eng::Input::PressBack();  // the back key again is "No"
  s.world.Step(2);
  EXPECT_FALSE(s.ui()->exitDialogShown());
  EXPECT_FALSE(eng::AppInfo::QuitRequested());
}

TEST(ScreenPopups, TheLockIsReleasedOnEveryClosePath) {
  enum class Path { BackKey, ReplacingOpen, Raid };
  for (Path path : {Path::BackKey, Path::ReplacingOpen, Path::Raid}) {
    SCOPED_TRACE(static_cast<int>(path));
    Screen s;
    UIPopupManager* pm = s.popups();
    LockingPopup* first = s.AddLockingPopup();
    int closed = 0;
    pm->OpenIgnoringLock(first, true, [&closed] { ++closed; });
    ASSERT_TRUE(pm->popupLock);
    pm->Open_Setting();
    EXPECT_EQ(pm->Top(), first) << "the lock keeps the settings out";
    switch (path) {
      case Path::BackKey: s.ui()->GoToBack(); break;
      case Path::ReplacingOpen: pm->OpenIgnoringLock(pm->Pop_Setting.get(), false, nullptr); break;
      case Path::Raid: pm->ClosePopupWildAnimal(); break;
    }
    EXPECT_FALSE(pm->popupLock);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(first->closes, 1);
    pm->ClosePopupAll();
    pm->Open_FreeGold(10);
    EXPECT_EQ(pm->Top(), pm->Pop_FreeGold.get()) << "lock-checking popups open again";
    EXPECT_EQ(closed, 1);
  }
}

TEST(ScreenPopups, FreeGoldStaysWhilePayingOutAndThenClosesItselfOnly) {
  Screen s;
  UIPopupManager* pm = s.popups();
  pm->Open_FreeGold(40);
  UIPopupFreeGold* fg = pm->Pop_FreeGold.get();
  fg->complete = true;
  EXPECT_TRUE(s.ui()->GoToBack());
  fg->OnClosePopup();
  EXPECT_TRUE(pm->IsOpen(fg));
  const int gold = UserDataManager::instance()->Gold();
  fg->complete = false;
  fg->OnGetReward();  // the stand-in ad plays and rewards
  ASSERT_TRUE(s.world.RunUntil([&] { return !pm->IsOpen(fg); }, 20));
  EXPECT_EQ(UserDataManager::instance()->Gold(), gold + 40);
  EXPECT_FALSE(fg->complete);
  s.world.Run(1.1);  // the counter has rolled
  EXPECT_EQ(s.ui()->GetFrontUI()->goldAmount->text, CommonFunc::GetResouceAmount(gold + 40));
}

TEST(ScreenPools, EveryCopyComesBackAndOverflowBubblesHide) {
  Screen s;
  UIPlay* play = s.ui()->GetPlayUI();
  std::vector<UIAnimalState*> taken;
  for (int i = 0; i < 25; ++i) taken.push_back(play->AllocAnimalStateUI());  // 20 made in advance
  for (UIAnimalState* a : taken) play->ReturnAnimalStateUI(a);
  EXPECT_EQ(play->animalStatePool.useList.size(), 0u);
  EXPECT_EQ(play->animalStatePool.freeList.size(), 25u);

  eng::GameObject* speaker = s.world.scene().Create("Speaker");
  int finished = 0;
  std::vector<UINPCDialog*> bubbles;
  for (int i = 0; i < 23; ++i) {
    UINPCDialog* d = play->AllocNPCDialogUI();
    d->SetEmoji("smile", speaker, [&finished] { ++finished; });
    bubbles.push_back(d);
  }
  s.world.Run(bubbles.front()->duration + 0.5);
  EXPECT_EQ(finished, 23);
  for (UINPCDialog* d : bubbles) EXPECT_FALSE(d->gameObject()->activeSelf());
  EXPECT_EQ(play->npcDialogPool.freeList.size(), 23u);
  s.world.Run(0.5);
  EXPECT_EQ(finished, 23) << "finish runs once";
}

TEST(ScreenPools, ABubbleWhoseSpeakerIsGoneGoesBack) {
  Screen s;
  UIPlay* play = s.ui()->GetPlayUI();
  eng::GameObject* speaker = s.world.scene().Create("Speaker");
  UINPCDialog* d = play->AllocNPCDialogUI();
  d->SetMessage(10000, speaker, nullptr);
  eng::DestroyImmediate(speaker);
  s.world.Step(2);
  EXPECT_FALSE(d->gameObject()->activeSelf());
  EXPECT_EQ(play->npcDialogPool.useList.size(), 0u);
}

TEST(ScreenPools, OwnersIndicatorsComeBackWhenAskedOrWhenTheOwnerIsGone) {
  Screen s;
  UIPlay* play = s.ui()->GetPlayUI();
  eng::GameObject* hen = s.world.scene().Create("Hen");
  eng::GameObject* worker = s.world.scene().Create("Worker");
  eng::GameObject* bear = s.world.scene().Create("Bear");
  HudPort& hud = Ports::hud();
  hud.ShowStateBadge(hen, HudPort::Badge::Hungry);
  hud.ShowStateBadge(hen, HudPort::Badge::Stun);  // the same badge, turned
  hud.ShowStateBadge(worker, HudPort::Badge::Stun);
  hud.ShowRecoverGauge(worker, 0.25f);
  hud.ShowRaiderBadge(bear, true);
  hud.AddWildAnimal(bear);
  EXPECT_EQ(play->animalStatePool.useList.size(), 2u);
  UIAnimalState* badge = play->animalStatePool.useList.front().get();
  EXPECT_FALSE(badge->hungry->activeSelf());
  EXPECT_TRUE(badge->stun->activeSelf());
  hud.ShowStateBadge(hen, HudPort::Badge::None);
  hud.ShowRecoverGauge(worker, -1);
  EXPECT_EQ(play->animalStatePool.useList.size(), 1u);
  EXPECT_EQ(play->stunRecoverPool.useList.size(), 0u);
  eng::DestroyImmediate(worker);
  eng::DestroyImmediate(bear);
  s.world.Step(2);
  EXPECT_EQ(play->ownedIndicatorCount(), 0u);
  EXPECT_EQ(play->animalStatePool.useList.size(), 0u);
  EXPECT_EQ(play->bearAttackPool.useList.size(), 0u);
  EXPECT_FALSE(play->wildAlertInUse());
}

TEST(ScreenPlay, TheJoystickIsDrawnWhereTheThumbIs) {
  Screen s;
  UIPlay* play = s.ui()->GetPlayUI();
  EXPECT_FALSE(play->joystickBase->activeSelf());
  eng::Input::PushPointer({eng::PointerEvent::Type::Down, 1, eng::Vec2(200, 700)});
  s.world.Step();
  eng::Input::PushPointer({eng::PointerEvent::Type::Move, 1, eng::Vec2(230, 670)});
  s.world.Step(2);
  ASSERT_TRUE(play->joystickBase->activeSelf());
  s.world.scene().GetSystem<eng::UISystem>()->ForceLayout();
  auto centre = [](eng::GameObject* go) {
    eng::UIRect r = go->GetComponent<eng::RectTransform>()->screenBounds();
    return r.min() + r.size() * 0.5f;
  };
  EXPECT_NEAR(centre(play->joystickBase.get()).x, 200, 2);
  EXPECT_NEAR(centre(play->joystickBase.get()).y, 700, 2);
  EXPECT_NEAR(centre(play->joystickKnob.get()).x, 230, 2);
  // Far out, the knob stops on the ring.
  eng::Input::PushPointer({eng::PointerEvent::Type::Move, 1, eng::Vec2(500, 700)});
  s.world.Step(2);
  s.world.scene().GetSystem<eng::UISystem>()->ForceLayout();
  EXPECT_NEAR(centre(play->joystickKnob.get()).x, 200 + eng::Input::joystickRadius(), 2);
  eng::Input::PushPointer({eng::PointerEvent::Type::Up, 1, eng::Vec2(500, 700)});
  s.world.Step(2);
  EXPECT_FALSE(play->joystickBase->activeSelf());
}

TEST(ScreenFloating, RollingNumberLandsOnTheExactValue) {
  Screen s;
  UIFront* front = s.ui()->GetFrontUI();
  eng::Text* label = front->goldAmount.get();
  auto* roll = label->GetComponent<RollingNumber>();
  roll->SetValue(0);
  front->SetGoldAmount(1234);
  s.world.Run(0.5);
  EXPECT_NE(label->text, CommonFunc::GetResouceAmount(1234));
  s.world.Run(0.6);
  EXPECT_EQ(label->text, CommonFunc::GetResouceAmount(1234));
  EXPECT_FALSE(roll->isRolling);
}

TEST(ScreenFloating, IconBurstSizesAndFinishRunsOnce) {
  Screen s;
  UIGoldGemThrow* t = s.ui()->GetGoldGemThrow();
  EXPECT_EQ(t->IconCount(3), 5);
  EXPECT_EQ(t->IconCount(1000), 30);
  t->countPerAmount = 0;
  t->minCount = 0;
  EXPECT_EQ(t->IconCount(500), 1) << "a burst of none would never finish";
  int done = 0;
  t->StartThrow(UIGoldGemThrow::ResIconType::gem, 0, eng::Vec2(100, 100), eng::Vec2(400, 40), [&done] { ++done; });
  ASSERT_TRUE(s.world.RunUntil([&] { return done > 0; }, 3));
  s.world.Run(0.5);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(t->flyingCount(), 0);
}

TEST(ScreenIndicators, OffScreenPointerPlacement) {
  struct Case {
    eng::Vec3 viewport;
    bool shown;
    float x, y, degrees;
  } cases[] = {
      {{0.5f, 0.5f, 5}, false, 0, 0, 0},
      {{-2.0f, 0.5f, 5}, true, 0.09f, 0.5f, 90},    // far left: points left
      {{0.5f, 0.97f, 5}, false, 0, 0, 0},           // just inside the border
      {{0.5f, 0.99f, 5}, true, 0.5f, 0.95f, 180},   // below the screen: points down
  };
  for (const Case& c : cases) {
    OffScreenPointer p = PlaceOffScreenPointer(c.viewport);
    EXPECT_EQ(p.shown, c.shown);
    if (!c.shown) continue;
    EXPECT_NEAR(p.viewport.x, c.x, 1e-5);
    EXPECT_NEAR(p.viewport.y, c.y, 1e-5);
    EXPECT_NEAR(p.degrees, c.degrees, 1e-3);
  }
}

TEST(ScreenHud, AFlatLevelRowFillsTheGaugeInsteadOfDividingByZero) {
  Screen s;
  // Levels past the table's end have equal thresholds.
  float r = UIFront::ExpRatio(100000, 5);
  EXPECT_TRUE(std::isfinite(r));
  EXPECT_EQ(r, 1.0f);
}

TEST(ScreenHud, ExperienceCrossingTwoLevelsRollsThroughBothWithinASecond) {
  Screen s;
  UserDataManager* udm = UserDataManager::instance();
  UIFront* front = s.ui()->GetFrontUI();
  ASSERT_EQ(udm->Lv(), 1);
  auto* tables = TableDataManager::instance();
  const float exp = tables->GetExp(3) + 0.5f * (tables->GetExp(4) - tables->GetExp(3));
  const int levelUps = GameSound::instance()->playedCount(SoundEffect::LevelUp);
  udm->SetExp(exp);
  udm->SetLv(3);
  front->SetExp(0, 1);
  EXPECT_EQ(GameSound::instance()->playedCount(SoundEffect::LevelUp), levelUps + 1);
  std::vector<int> shown;
  for (int i = 0; i < 66; ++i) {
    s.world.Step();
    if (shown.empty() || shown.back() != front->shownLevel()) shown.push_back(front->shownLevel());
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(front->expAnimating());
  EXPECT_FLOAT_EQ(front->expGauge->fillAmount, 0.5f);
  EXPECT_EQ(front->text_Lv->text, "Lv.3");
}

TEST(ScreenHud, TheFreeGoldBubbleComesAfterTheIntervalAndGoesAfterItsTime) {
  Screen s;
  UIFront* front = s.ui()->GetFrontUI();
  ASSERT_TRUE(front->freeGoldRunning());
  s.world.Run(88);
  EXPECT_FALSE(front->freeGoldShowing());
  s.world.Run(3);
  ASSERT_TRUE(front->freeGoldShowing());
  const int amount = front->freeGold->goldAmount;
  EXPECT_GE(amount, 50);  // the stage row's minimum and maximum, both included
  EXPECT_LE(amount, 100);
  EXPECT_TRUE(front->freeGold->gameObject()->activeSelf());
  s.world.Run(10.1);
  EXPECT_FALSE(front->freeGoldShowing());
  EXPECT_FALSE(front->freeGold->gameObject()->activeSelf());
}

TEST(ScreenSettings, SoundAndVibrationSurviveARestart) {
  HeadlessWorldOptions o;
  o.dataDir = test::FreshDataDir("screen-settings");
  {
    Screen s(o);
    UIPopupManager* pm = s.popups();
    pm->Open_Setting();
    pm->Pop_Setting->OnSoundDisable();
    pm->Pop_Setting->OnHapticDisable();
    EXPECT_TRUE(GameSound::instance()->muted());
    s.world.Run(11);  // past the save throttle
  }
  Screen s(o);
  EXPECT_TRUE(GameSound::instance()->muted());
  UIPopupManager* pm = s.popups();
  pm->Open_Setting();
  UIPopupSetting* set = pm->Pop_Setting.get();
  EXPECT_FALSE(set->button_Sound[0]->activeSelf());
  EXPECT_TRUE(set->button_Sound[1]->activeSelf());
  EXPECT_TRUE(set->button_Haptic[1]->activeSelf());
  set->OnSoundEnable();
  EXPECT_FALSE(GameSound::instance()->muted());
}

TEST(ScreenSound, MutedMixIsSilentAndPlayingIsNot) {
  eng::AudioMixer mixer;
  for (SoundEffect e : {SoundEffect::Coin, SoundEffect::Unlock, SoundEffect::Thud, SoundEffect::Ambience}) {
    mixer.StopAll();
    int clip = mixer.AddClip(GameSound::ClipName(e), GameSound::Synthesise(e));
    ASSERT_GT(mixer.clipLength(clip), 0u);
    std::vector<float> out(2048, 0.0f);
    mixer.SetMuted(true);
    mixer.Play(clip);
    mixer.Mix(out.data(), 2048);
    for (float v : out) ASSERT_EQ(v, 0.0f);
    mixer.SetMuted(false);
    mixer.Mix(out.data(), 2048);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.01f) << GameSound::ClipName(e);
    EXPECT_LE(peak, 1.0f);
  }
}

TEST(ScreenSound, AHeadlessRunCountsItsSoundsButMakesNone) {
  Screen s;
  GameSound* sound = GameSound::instance();
  const int coins = sound->playedCount(SoundEffect::Coin);
  sound->Play(SoundEffect::Coin);
  sound->Play(SoundEffect::Bell);
  EXPECT_EQ(sound->playedCount(SoundEffect::Coin), coins + 1);
  EXPECT_GE(sound->playedCount(SoundEffect::Ambience), 1);  // the load started the loop
  eng::AudioMixer& mixer = eng::AudioMixer::Main();
  ASSERT_TRUE(mixer.playsIntoNothing());
  for (int i = 0; i < static_cast<int>(SoundEffect::Count); ++i) {
    const int clip = mixer.FindClip(GameSound::ClipName(static_cast<SoundEffect>(i)));
    ASSERT_GE(clip, 0) << GameSound::ClipName(static_cast<SoundEffect>(i));
    EXPECT_EQ(mixer.clipLength(clip), 0u) << GameSound::ClipName(static_cast<SoundEffect>(i));
  }
}

TEST(ScreenDeveloper, PanelRefusedWhenTheBuildSwitchesItOff) {
  Screen s;
  const bool saved = GameSettings::Main().devPanelEnabled;
  UIDebug* debug = UIDebug::instance();
  GameSettings::Main().devPanelEnabled = false;
  GameMessageProcess::Send(MessageDefine::EnableDebugUI);
  EXPECT_FALSE(debug->panelShown());
  // The hidden sequence does nothing either.
  UIPopupManager* pm = s.popups();
  pm->Open_Setting();
  UIPopupSetting* set = pm->Pop_Setting.get();
  for (int i = 0; i < set->debugTaps; ++i) set->OnDebugTouch();
  set->OnDebugTouch2();
  set->OnDebugTouch3();
  EXPECT_FALSE(debug->panelShown());
  EXPECT_FALSE(set->developerShown());

  GameSettings::Main().devPanelEnabled = true;
  for (int i = 0; i < set->debugTaps; ++i) set->OnDebugTouch();
  set->OnDebugTouch2();
  set->OnDebugTouch3();
  EXPECT_TRUE(debug->panelShown());
  EXPECT_TRUE(set->developerShown());
  ASSERT_TRUE(eng::DevOverlay::Get().HasWindow(UIDebug::kWindowName));
  eng::DevOverlay::Get().RunHeadless(540, 960);  // the panel and the event client's window draw
  const int gold = UserDataManager::instance()->Gold();
  debug->OnAddGold();
  EXPECT_EQ(UserDataManager::instance()->Gold(), gold + 1000);
  debug->OnClose();
  GameSettings::Main().devPanelEnabled = saved;
}

TEST(ScreenDeveloper, AWrongRunResetsTheSequence) {
  Screen s;
  s.popups()->Open_Setting();
  UIPopupSetting* set = s.popups()->Pop_Setting.get();
  for (int i = 0; i < set->debugTaps - 1; ++i) set->OnDebugTouch();
  set->OnDebugTouch2();
  set->OnDebugTouch3();
  EXPECT_FALSE(UIDebug::instance()->panelShown());
}

TEST(ScreenHud, LevelGoldAndGemsSitWhereTheLayoutPutThemInBothLanguages) {
  for (LanguageType lang : {LanguageType::ENG, LanguageType::KOR}) {
    Screen s;
    LocalizeManager::instance()->ChangeLanguage(lang);
    UIFront* front = s.ui()->GetFrontUI();
    front->ShowGem();
    front->SetGoldAmount(UserDataManager::instance()->Gold());
    s.world.Run(1.2);
    s.world.scene().GetSystem<eng::UISystem>()->ForceLayout();
    eng::UIRect lv = front->text_Lv->GetComponent<eng::RectTransform>()->canvasBounds();
    eng::UIRect gold = front->goldAmount->GetComponent<eng::RectTransform>()->canvasBounds();
    eng::UIRect gem = front->gemAmount->GetComponent<eng::RectTransform>()->canvasBounds();
    EXPECT_EQ(front->text_Lv->text, "Lv." + std::to_string(UserDataManager::instance()->Lv()));
    EXPECT_EQ(front->goldAmount->text, CommonFunc::GetResouceAmount(UserDataManager::instance()->Gold()));
    EXPECT_EQ(front->gemAmount->text, CommonFunc::GetResouceAmount(UserDataManager::instance()->Gem()));
    EXPECT_LT(lv.xMax(), 540.0f);     // top-left
    EXPECT_GT(lv.yMin(), 1600.0f);
    EXPECT_GT(gold.xMin(), 540.0f);   // top-right
    EXPECT_GT(gold.yMin(), 1600.0f);
    EXPECT_LT(gem.yMax(), gold.yMin());  // under the gold
    EXPECT_TRUE(front->gemAmount->gameObject()->activeInHierarchy());
  }
}

}  // namespace
}  // namespace farm
