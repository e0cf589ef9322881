// The HUD drawn by GL in a whole farm, in English and in Korean: the level,
// gold and gem labels put ink where the layout put them. Skipped when no GL
// context can be made; the pictures go to <build>/hud_<lang>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <memory>

#include "characters/player_look.h"
#include "core/common_func.h"
#include "core/game_manager.h"
#include "core/scene_singleton.h"
#include "data/localize_manager.h"
#include "data/user_data_manager.h"
#include "game/farm_game.h"
#include "game/game_startup.h"
#include "platform/core/frame_loop.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/gl/gl_window.h"
#include "platform/render/png_writer.h"
#include "platform/render/render_system.h"
#include "platform/render/screen.h"
#include "platform/time/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "stage/scene_loader.h"
#include "support/gl_driver.h"
#include "support/headless_world.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"

namespace {

constexpr int kW = 540, kH = 960;

using farm::test::PinGlDriver;

// White pixels (the labels are white on dark pills and on the star) inside a label's box.
int InkIn(const std::vector<uint8_t>& px, int w, int h, const eng::UIRect& r) {
  int n = 0;
  for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(h, static_cast<int>(r.yMax())); ++y)
    for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(w, static_cast<int>(r.xMax())); ++x) {
      const uint8_t* q = &px[(static_cast<size_t>(y) * w + x) * 4];
      n += q[0] > 200 && q[1] > 200 && q[2] > 200;
    }
  return n;
}

TEST(HudScreenshot, LevelGoldAndGemsDrawWhereTheLayoutPutThem) {
  if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  for (const char* lang : {"en", "ko"}) {
    SCOPED_TRACE(lang);
    eng::GlWindow::Options o;
    o.width = kW;
    o.height = kH;
    o.hidden = true;
    o.resizable = false;
    o.vsync = false;
    std::string err;
    auto window = eng::GlWindow::Create(o, &err);
    if (!window) GTEST_SKIP() << "no GL context: " << err;
    PinGlDriver();
    auto backend = eng::GlBackend::Create(false, &err);
    ASSERT_TRUE(backend) << err;
    eng::Screen::width = kW;
    eng::Screen::height = kH;
    eng::Time::Reset();
    eng::Input::Reset();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    {
      auto scene = std::make_unique<eng::Scene>();
      eng::Scene::SetActive(scene.get());
      eng::FrameLoop loop(*scene);
      auto* rs = scene->AddSystem(std::make_unique<eng::RenderSystem>(*scene, std::move(backend)));
      scene->AddSystem(std::make_unique<eng::InputSystem>());
      farm::GameOptions g;
      g.dataDir = farm::test::FreshDataDir(std::string("hud-shot-") + lang);
      g.render = rs;
      ASSERT_TRUE(farm::BuildGame(*scene, g, &err)) << err;
      ASSERT_TRUE(farm::LoadFarmScene(*scene, farm::DefaultFarmScenePath(), &err)) << err;
      farm::Player* player = farm::CreatePlayer(*scene);
      farm::CreateGameCamera(*scene, player);
      farm::GameStartup::OnGameStart();
      double now = 0;
      auto frame = [&] {
        now += 1.0 / 60;
        loop.Frame(1.0f / 60, now);
      };
      for (int i = 0; i < 600 && !farm::GameManager::instance()->loadCompleted(); ++i) frame();
      ASSERT_TRUE(farm::GameManager::instance()->loadCompleted());
      farm::LocalizeManager::instance()->ChangeLanguage(std::string(lang) == "ko" ? farm::LanguageType::KOR
                                                                                 : farm::LanguageType::ENG);
      farm::UserDataManager::instance()->AddGold(1234);
      farm::UIFront* front = farm::UIManager::instance()->GetFrontUI();
      front->SetGoldAmount(farm::UserDataManager::instance()->Gold());
      front->ShowGem();
      for (int i = 0; i < 90; ++i) frame();
      ASSERT_TRUE(rs->backend()->ReadPixels(px, w, h));
      eng::WritePng(std::string(FARM_BINARY_DIR) + "/hud_" + lang + ".png", w, h, px);
      for (eng::Text* t : {front->text_Lv.get(), front->goldAmount.get(), front->gemAmount.get()}) {
        SCOPED_TRACE(t->text);
        eng::UIRect r = t->GetComponent<eng::RectTransform>()->screenBounds();
        EXPECT_GT(InkIn(px, w, h, r), 20);
      }
      // The gold shows the new total, drawn where its label is.
      EXPECT_EQ(front->goldAmount->text, farm::CommonFunc::GetResouceAmount(farm::UserDataManager::instance()->Gold()));
      scene->Quit();
      farm::ShutdownGame();
      scene.reset();
      eng::Scene::SetActive(nullptr);
      farm::ResetAllSingletonsForNewRun();
    }
    window.reset();
  }
}

}  // namespace
