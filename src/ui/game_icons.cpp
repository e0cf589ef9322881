#include "ui/game_icons.h"

#include <vector>

#include "platform/ui/sprite_library.h"

namespace farm {

namespace {

using namespace eng;
using namespace eng::sprite_ops;

void Add(const char* name, std::vector<SpriteShapeOp> ops) { SpriteLibrary::Register(name, Square(std::move(ops))); }

void Face(std::vector<SpriteShapeOp>& ops, Color skin = Color::Hex(0xffd23f)) {
  Outlined(ops, Circle(Vec2(0.5f), 0.42f, skin));
}

}  // namespace

void RegisterScreenIcons();

void RegisterGameIcons() {
  RegisterScreenIcons();
  const Color W(1, 1, 1, 1);

  // ---- currency ----
  {
    std::vector<SpriteShapeOp> o;
    Outlined(o, Circle(Vec2(0.5f), 0.43f, Color::Hex(0xf7c21b)));
    o.push_back(Ring(Vec2(0.5f), 0.32f, 0.05f, Color::Hex(0xd99a00)));
    o.push_back(Star(Vec2(0.5f), 0.2f, Color::Hex(0xfff0a0)));
    o.push_back(Ellipse(Vec2(0.36f, 0.66f), Vec2(0.14f, 0.08f), Color(1, 1, 1, 0.6f), 0, 40));
    Add("coin", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    std::vector<Vec2> body = {{0.12f, 0.62f}, {0.3f, 0.84f}, {0.7f, 0.84f}, {0.88f, 0.62f}, {0.5f, 0.1f}};
    Outlined(o, Poly(body, Color::Hex(0x2fa8ff)));
    o.push_back(Poly({{0.12f, 0.62f}, {0.3f, 0.84f}, {0.7f, 0.84f}, {0.88f, 0.62f}}, Color::Hex(0x86d6ff)));
    o.push_back(Poly({{0.34f, 0.62f}, {0.66f, 0.62f}, {0.5f, 0.1f}}, Color::Hex(0x1b7fd6)));
    o.push_back(Poly({{0.34f, 0.62f}, {0.42f, 0.84f}, {0.58f, 0.84f}, {0.66f, 0.62f}}, Color::Hex(0xc2ecff)));
    Add("gem", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Outlined(o, Box(Vec2(0.5f, 0.4f), Vec2(0.64f, 0.6f), 0.2f, Color::Hex(0xd9b26f)));
    Outlined(o, Poly({{0.3f, 0.9f}, {0.7f, 0.9f}, {0.58f, 0.74f}, {0.42f, 0.74f}}, Color::Hex(0xd9b26f)));
    o.push_back(Box(Vec2(0.5f, 0.73f), Vec2(0.22f, 0.06f), 0.02f, Color::Hex(0x8c5a24)));
    o.push_back(Ellipse(Vec2(0.42f, 0.42f), Vec2(0.1f, 0.14f), Color::Hex(0xf2d35b), 0, 20));
    o.push_back(Ellipse(Vec2(0.58f, 0.38f), Vec2(0.1f, 0.14f), Color::Hex(0xf2d35b), 0, -20));
    o.push_back(Ellipse(Vec2(0.5f, 0.52f), Vec2(0.1f, 0.14f), Color::Hex(0xf2d35b)));
    Add("feed", o);
  }

  // ---- goods ----
  {
    std::vector<SpriteShapeOp> o;
    Outlined(o, Ellipse(Vec2(0.5f, 0.46f), Vec2(0.56f, 0.76f), Color::Hex(0xfff3dc)));
    o.push_back(Ellipse(Vec2(0.4f, 0.58f), Vec2(0.1f, 0.18f), Color(1, 1, 1, 0.9f), 0, 20));
    Add("egg", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Outlined(o, Box(Vec2(0.5f, 0.7f), Vec2(0.24f, 0.2f), 0.02f, W));
    Outlined(o, Box(Vec2(0.5f, 0.36f), Vec2(0.46f, 0.56f), 0.1f, W));
    o.push_back(Box(Vec2(0.5f, 0.7f), Vec2(0.24f, 0.2f), 0.02f, W));
    o.push_back(Box(Vec2(0.5f, 0.34f), Vec2(0.46f, 0.18f), 0, Color::Hex(0x3d8bfd)));
    Outlined(o, Box(Vec2(0.5f, 0.85f), Vec2(0.3f, 0.1f), 0.03f, Color::Hex(0x3d8bfd)));
    Add("milk", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    const Vec2 puffs[] = {{0.32f, 0.42f}, {0.5f, 0.36f}, {0.68f, 0.42f}, {0.4f, 0.6f}, {0.6f, 0.6f}};
    for (Vec2 p : puffs) o.push_back(Circle(p, 0.17f, kInk, kOutline));
    for (Vec2 p : puffs) o.push_back(Circle(p, 0.17f, Color::Hex(0xf4f1ea)));
    Add("wool", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Outlined(o, Box(Vec2(0.5f, 0.44f), Vec2(0.8f, 0.44f), 0.2f, Color::Hex(0xd9913a)));
    for (float x : {0.34f, 0.5f, 0.66f}) o.push_back(Line({{x - 0.05f, 0.34f}, {x + 0.05f, 0.56f}}, 0.05f, Color::Hex(0xa8631c)));
    Add("bread", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Outlined(o, Poly({{0.12f, 0.3f}, {0.88f, 0.3f}, {0.88f, 0.56f}, {0.2f, 0.72f}}, Color::Hex(0xffd34d)));
    o.push_back(Circle(Vec2(0.36f, 0.48f), 0.06f, Color::Hex(0xe0a800)));
    o.push_back(Circle(Vec2(0.62f, 0.42f), 0.08f, Color::Hex(0xe0a800)));
    o.push_back(Circle(Vec2(0.76f, 0.52f), 0.04f, Color::Hex(0xe0a800)));
    Add("cheese", o);
  }

  // ---- animals ----
  {
    std::vector<SpriteShapeOp> o;
    o.push_back(Circle(Vec2(0.6f, 0.86f), 0.07f, Color::Hex(0xe53935)));
    o.push_back(Circle(Vec2(0.68f, 0.84f), 0.06f, Color::Hex(0xe53935)));
    Outlined(o, Circle(Vec2(0.46f, 0.4f), 0.3f, W));
    Outlined(o, Circle(Vec2(0.62f, 0.68f), 0.16f, W));
    o.push_back(Circle(Vec2(0.46f, 0.4f), 0.3f, W));
    o.push_back(Poly({{0.76f, 0.72f}, {0.9f, 0.66f}, {0.76f, 0.6f}}, Color::Hex(0xffa726)));
    o.push_back(Circle(Vec2(0.66f, 0.71f), 0.03f, kInk));
    o.push_back(Ellipse(Vec2(0.4f, 0.4f), Vec2(0.3f, 0.2f), Color::Hex(0xe6e6e6), 0, -15));
    Add("chicken", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Outlined(o, Poly({{0.2f, 0.74f}, {0.1f, 0.9f}, {0.3f, 0.8f}}, Color::Hex(0xe8dcc8)));
    Outlined(o, Poly({{0.8f, 0.74f}, {0.9f, 0.9f}, {0.7f, 0.8f}}, Color::Hex(0xe8dcc8)));
    Outlined(o, Ellipse(Vec2(0.18f, 0.62f), Vec2(0.2f, 0.12f), W, 0, 20));
    Outlined(o, Ellipse(Vec2(0.82f, 0.62f), Vec2(0.2f, 0.12f), W, 0, -20));
    Outlined(o, Box(Vec2(0.5f, 0.52f), Vec2(0.56f, 0.62f), 0.2f, W));
    o.push_back(Ellipse(Vec2(0.36f, 0.66f), Vec2(0.16f, 0.14f), kInk));
    o.push_back(Ellipse(Vec2(0.66f, 0.5f), Vec2(0.1f, 0.12f), kInk));
    Outlined(o, Ellipse(Vec2(0.5f, 0.3f), Vec2(0.5f, 0.28f), Color::Hex(0xf6a5b5)));
    o.push_back(Ellipse(Vec2(0.42f, 0.3f), Vec2(0.06f, 0.08f), Color::Hex(0x9c4a5a)));
    o.push_back(Ellipse(Vec2(0.58f, 0.3f), Vec2(0.06f, 0.08f), Color::Hex(0x9c4a5a)));
    o.push_back(Circle(Vec2(0.4f, 0.56f), 0.035f, W));
    o.push_back(Circle(Vec2(0.6f, 0.56f), 0.035f, kInk));
    Add("cow", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    const Color pink = Color::Hex(0xf7a8b8);
    Outlined(o, Poly({{0.18f, 0.64f}, {0.22f, 0.9f}, {0.4f, 0.76f}}, pink));
    Outlined(o, Poly({{0.82f, 0.64f}, {0.78f, 0.9f}, {0.6f, 0.76f}}, pink));
    Outlined(o, Circle(Vec2(0.5f, 0.48f), 0.38f, pink));
    Outlined(o, Ellipse(Vec2(0.5f, 0.38f), Vec2(0.32f, 0.22f), Color::Hex(0xf58ba2)));
    o.push_back(Ellipse(Vec2(0.43f, 0.38f), Vec2(0.06f, 0.1f), Color::Hex(0x9c3d55)));
    o.push_back(Ellipse(Vec2(0.57f, 0.38f), Vec2(0.06f, 0.1f), Color::Hex(0x9c3d55)));
    o.push_back(Circle(Vec2(0.36f, 0.6f), 0.04f, kInk));
    o.push_back(Circle(Vec2(0.64f, 0.6f), 0.04f, kInk));
    Add("pig", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    const Vec2 puffs[] = {{0.3f, 0.6f}, {0.5f, 0.72f}, {0.7f, 0.6f}, {0.26f, 0.4f}, {0.74f, 0.4f}, {0.5f, 0.26f}};
    for (Vec2 p : puffs) o.push_back(Circle(p, 0.18f, kInk, kOutline));
    for (Vec2 p : puffs) o.push_back(Circle(p, 0.18f, Color::Hex(0xf7f4ee)));
    o.push_back(Circle(Vec2(0.5f, 0.48f), 0.24f, Color::Hex(0xf7f4ee)));
    Outlined(o, Ellipse(Vec2(0.5f, 0.46f), Vec2(0.3f, 0.38f), Color::Hex(0x4a3b32)));
    o.push_back(Circle(Vec2(0.44f, 0.52f), 0.035f, W));
    o.push_back(Circle(Vec2(0.56f, 0.52f), 0.035f, W));
    Add("sheep", o);
  }

  // ---- emoji faces ----
  {
    std::vector<SpriteShapeOp> o;
    Face(o);
    o.push_back(Ellipse(Vec2(0.38f, 0.58f), Vec2(0.08f, 0.13f), kInk));
    o.push_back(Ellipse(Vec2(0.62f, 0.58f), Vec2(0.08f, 0.13f), kInk));
    o.push_back(Line(Arc(Vec2(0.5f, 0.46f), 0.2f, 200, 340), 0.05f, kInk));
    Add("emoji_smile", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Face(o);
    o.push_back(Line({{0.3f, 0.58f}, {0.38f, 0.64f}, {0.46f, 0.58f}}, 0.05f, kInk));
    o.push_back(Line({{0.54f, 0.58f}, {0.62f, 0.64f}, {0.7f, 0.58f}}, 0.05f, kInk));
    std::vector<Vec2> mouth = Arc(Vec2(0.5f, 0.44f), 0.22f, 180, 360);
    o.push_back(Poly(mouth, Color::Hex(0x8e2a2a)));
    o.push_back(Ellipse(Vec2(0.5f, 0.3f), Vec2(0.2f, 0.08f), Color::Hex(0xff7b8a)));
    Add("emoji_laugh", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Face(o);
    o.push_back(Heart(Vec2(0.37f, 0.58f), Vec2(0.18f, 0.16f), Color::Hex(0xff3b5c)));
    o.push_back(Heart(Vec2(0.63f, 0.58f), Vec2(0.18f, 0.16f), Color::Hex(0xff3b5c)));
    o.push_back(Line(Arc(Vec2(0.5f, 0.44f), 0.18f, 200, 340), 0.05f, kInk));
    Add("emoji_love", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Face(o);
    o.push_back(Ellipse(Vec2(0.38f, 0.56f), Vec2(0.08f, 0.12f), kInk));
    o.push_back(Ellipse(Vec2(0.62f, 0.56f), Vec2(0.08f, 0.12f), kInk));
    o.push_back(Line(Arc(Vec2(0.5f, 0.2f), 0.18f, 40, 140), 0.05f, kInk));
    o.push_back(Ellipse(Vec2(0.3f, 0.42f), Vec2(0.07f, 0.12f), Color::Hex(0x5ab4ff)));
    Add("emoji_sad", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Face(o, Color::Hex(0xff8a50));
    o.push_back(Line({{0.28f, 0.7f}, {0.44f, 0.62f}}, 0.06f, kInk));
    o.push_back(Line({{0.72f, 0.7f}, {0.56f, 0.62f}}, 0.06f, kInk));
    o.push_back(Circle(Vec2(0.38f, 0.54f), 0.05f, kInk));
    o.push_back(Circle(Vec2(0.62f, 0.54f), 0.05f, kInk));
    o.push_back(Line(Arc(Vec2(0.5f, 0.18f), 0.2f, 50, 130), 0.05f, kInk));
    Add("emoji_angry", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Face(o);
    o.push_back(Circle(Vec2(0.38f, 0.6f), 0.06f, kInk));
    o.push_back(Circle(Vec2(0.62f, 0.6f), 0.06f, kInk));
    o.push_back(Ellipse(Vec2(0.5f, 0.34f), Vec2(0.16f, 0.2f), Color::Hex(0x8e2a2a)));
    Add("emoji_surprise", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Outlined(o, Line({{0.36f, 0.28f}, {0.36f, 0.82f}, {0.76f, 0.9f}, {0.76f, 0.36f}}, 0.07f, kInk));
    Outlined(o, Ellipse(Vec2(0.28f, 0.26f), Vec2(0.2f, 0.15f), kInk, 0, 20));
    Outlined(o, Ellipse(Vec2(0.68f, 0.34f), Vec2(0.2f, 0.15f), kInk, 0, 20));
    Add("emoji_music", o);
  }
}

}  // namespace farm

namespace farm {

// The HUD's buttons and the settings switches.
void RegisterScreenIcons() {
  using namespace eng;
  using namespace eng::sprite_ops;
  const Color W(1, 1, 1, 1);
  {
    std::vector<SpriteShapeOp> o;
    for (int i = 0; i < 4; ++i) o.push_back(Box(Vec2(0.5f), Vec2(0.2f, 0.9f), 0.04f, W, 0, 45.0f * i));
    o.push_back(Circle(Vec2(0.5f), 0.33f, W));
    o.push_back(Circle(Vec2(0.5f), 0.14f, Color::Hex(0x4a4a4a)));
    Add("gear", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Outlined(o, Box(Vec2(0.5f, 0.46f), Vec2(0.62f, 0.76f), 0.06f, Color::Hex(0xf4e2b8)));
    o.push_back(Box(Vec2(0.5f, 0.86f), Vec2(0.3f, 0.1f), 0.03f, Color::Hex(0x8c5a24)));
    for (int i = 0; i < 3; ++i) {
      o.push_back(Line({{0.3f, 0.62f - 0.16f * i}, {0.36f, 0.56f - 0.16f * i}, {0.44f, 0.68f - 0.16f * i}}, 0.05f,
                       Color::Hex(0x3aa845)));
      o.push_back(Box(Vec2(0.6f, 0.62f - 0.16f * i), Vec2(0.2f, 0.05f), 0.02f, kInk));
    }
    Add("mission", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Outlined(o, Poly({{0.2f, 0.7f}, {0.36f, 0.84f}, {0.64f, 0.84f}, {0.8f, 0.7f}, {0.7f, 0.58f}, {0.66f, 0.62f},
                      {0.66f, 0.16f}, {0.34f, 0.16f}, {0.34f, 0.62f}, {0.3f, 0.58f}},
                     Color::Hex(0xe5533d)));
    o.push_back(Ellipse(Vec2(0.5f, 0.8f), Vec2(0.14f, 0.06f), Color::Hex(0xb33a28)));
    Add("costume", o);
  }
  for (int off = 0; off < 2; ++off) {
    std::vector<SpriteShapeOp> o;
    o.push_back(Poly({{0.16f, 0.38f}, {0.32f, 0.38f}, {0.52f, 0.2f}, {0.52f, 0.8f}, {0.32f, 0.62f}, {0.16f, 0.62f}}, W));
    if (off) {
      o.push_back(Line({{0.62f, 0.36f}, {0.86f, 0.64f}}, 0.07f, W));
      o.push_back(Line({{0.62f, 0.64f}, {0.86f, 0.36f}}, 0.07f, W));
    } else {
      o.push_back(Line(Arc(Vec2(0.52f, 0.5f), 0.16f, -50, 50, 10), 0.05f, W));
      o.push_back(Line(Arc(Vec2(0.52f, 0.5f), 0.3f, -50, 50, 12), 0.05f, W));
    }
    Add(off ? "sound_off" : "sound_on", o);
  }
  for (int off = 0; off < 2; ++off) {
    std::vector<SpriteShapeOp> o;
    o.push_back(Box(Vec2(0.5f), Vec2(0.34f, 0.6f), 0.06f, W));
    o.push_back(Box(Vec2(0.5f), Vec2(0.24f, 0.44f), 0.02f, Color(0.4f, 0.4f, 0.4f, 1)));
    if (off) {
      o.push_back(Line({{0.18f, 0.16f}, {0.82f, 0.84f}}, 0.07f, W));
    } else {
      o.push_back(Line({{0.2f, 0.3f}, {0.14f, 0.4f}, {0.2f, 0.5f}, {0.14f, 0.6f}, {0.2f, 0.7f}}, 0.04f, W));
      o.push_back(Line({{0.8f, 0.3f}, {0.86f, 0.4f}, {0.8f, 0.5f}, {0.86f, 0.6f}, {0.8f, 0.7f}}, 0.04f, W));
    }
    Add(off ? "vibrate_off" : "vibrate_on", o);
  }
}

}  // namespace farm
