// What the game registers with the engine at start-up, and that registering
// again (every test world does) changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "core/game_layers.h"
#include "game/game_identity.h"
#include "platform/device/app_info.h"
#include "platform/physics/layers.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/sprite_library.h"
#include "platform/ui/ui_atlas.h"

namespace {

const char* kIcons[] = {"coin", "gem",     "feed", "egg",         "milk",        "wool",       "bread",
                        "cheese", "chicken", "cow",  "pig",         "sheep",       "emoji_smile", "emoji_laugh",
                        "emoji_love", "emoji_sad", "emoji_angry", "emoji_surprise", "emoji_music"};

TEST(GameIdentity, NameIconsAndLayersAreThereAndASecondCallChangesNothing) {
  farm::RegisterGameIdentity();
  eng::SpriteLibrary::Rasterize();
  const eng::Sprite coin = *eng::SpriteLibrary::Find("coin");
  const size_t names = eng::SpriteLibrary::Names().size();
  const int atlasHeight = eng::SpriteLibrary::atlas().height();

  farm::RegisterGameIdentity();
  for (const char* icon : kIcons) EXPECT_NE(eng::SpriteLibrary::Find(icon), nullptr) << icon;
  EXPECT_EQ(eng::SpriteLibrary::Names().size(), names);
  EXPECT_EQ(eng::SpriteLibrary::Find("coin")->x, coin.x);
  EXPECT_EQ(eng::SpriteLibrary::Find("coin")->y, coin.y);
  EXPECT_EQ(eng::SpriteLibrary::atlas().height(), atlasHeight);

  EXPECT_EQ(eng::Layers::NameToLayer("Floor"), farm::kLayerFloor);
  EXPECT_EQ(eng::Layers::NameToLayer("Wall"), farm::kLayerWall);
  EXPECT_EQ(eng::Layers::NameToLayer("Player"), farm::kLayerPlayer);
  EXPECT_EQ(eng::LayerMask::GetMask({"Floor", "Player"}),
            eng::LayerMask::Of(farm::kLayerFloor) | eng::LayerMask::Of(farm::kLayerPlayer));

  EXPECT_EQ(eng::AppInfo::Identity().name, "farm");
  EXPECT_EQ(eng::AppInfo::Identity().title, "Farm");
  EXPECT_EQ(eng::AppInfo::Version(), FARM_VERSION);
  const std::string dir = eng::KeyValueStore::DefaultDataDir();
  ASSERT_GE(dir.size(), 5u) << "no home directory here";
  EXPECT_EQ(dir.substr(dir.size() - 5), "/farm") << dir;
}

}  // namespace
