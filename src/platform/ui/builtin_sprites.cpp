// The built-in pictures, described with the same shape ops the game uses to
// add its own. Generic shapes (panel, circle, arrow, ...) are white so a tint
// colours them; icons carry their own colours and a dark outline.
#include <cmath>

#include "platform/ui/sprite_library.h"

namespace eng {

namespace {

using K = SpriteShapeOp::Kind;

constexpr float kOutline = 0.035f;
const Color kInk = Color::Hex(0x3a2a1c);

SpriteShapeOp Circle(Vec2 c, float r, Color col, float grow = 0) {
  SpriteShapeOp op;
  op.kind = K::Circle;
  op.center = c;
  op.radius = r;
  op.color = col;
  op.grow = grow;
  return op;
}
SpriteShapeOp Ellipse(Vec2 c, Vec2 size, Color col, float grow = 0, float rot = 0) {
  SpriteShapeOp op;
  op.kind = K::Ellipse;
  op.center = c;
  op.size = size;
  op.color = col;
  op.grow = grow;
  op.rotation = rot;
  return op;
}
SpriteShapeOp Box(Vec2 c, Vec2 size, float radius, Color col, float grow = 0, float rot = 0) {
  SpriteShapeOp op;
  op.kind = radius > 0 ? K::RoundRect : K::Rect;
  op.center = c;
  op.size = size;
  op.radius = radius;
  op.color = col;
  op.grow = grow;
  op.rotation = rot;
  return op;
}
SpriteShapeOp Ring(Vec2 c, float r, float t, Color col, float grow = 0) {
  SpriteShapeOp op;
  op.kind = K::Ring;
  op.center = c;
  op.radius = r;
  op.thickness = t;
  op.color = col;
  op.grow = grow;
  return op;
}
SpriteShapeOp Poly(std::vector<Vec2> v, Color col, float grow = 0) {
  SpriteShapeOp op;
  op.kind = K::Polygon;
  op.vertices = std::move(v);
  op.color = col;
  op.grow = grow;
  return op;
}
SpriteShapeOp Line(std::vector<Vec2> v, float t, Color col, float grow = 0) {
  SpriteShapeOp op;
  op.kind = K::Line;
  op.vertices = std::move(v);
  op.thickness = t;
  op.color = col;
  op.grow = grow;
  return op;
}
SpriteShapeOp Star(Vec2 c, float r, Color col, float grow = 0, float inner = 0.45f) {
  SpriteShapeOp op;
  op.kind = K::Star;
  op.center = c;
  op.radius = r;
  op.innerRatio = inner;
  op.color = col;
  op.grow = grow;
  return op;
}
SpriteShapeOp Heart(Vec2 c, Vec2 size, Color col, float grow = 0) {
  SpriteShapeOp op;
  op.kind = K::Heart;
  op.center = c;
  op.size = size;
  op.color = col;
  op.grow = grow;
  return op;
}
// Points along an arc, angles in degrees counter-clockwise from +x.
std::vector<Vec2> Arc(Vec2 c, float r, float a0, float a1, int n = 16) {
  std::vector<Vec2> v;
  for (int i = 0; i <= n; ++i) {
    float a = (a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n)) * kDeg2Rad;
    v.push_back(c + Vec2(std::cos(a), std::sin(a)) * r);
  }
  return v;
}
// An op twice: grown in the ink colour first, then itself.
void Outlined(std::vector<SpriteShapeOp>& ops, SpriteShapeOp op) {
  SpriteShapeOp o = op;
  o.color = kInk;
  o.grow += kOutline;
  ops.push_back(o);
  ops.push_back(op);
}

void Add(const char* name, std::vector<SpriteShapeOp> ops, int size = 128, Vec4 border = Vec4(0)) {
  SpriteShape s;
  s.width = s.height = size;
  s.border = border;
  s.ops = std::move(ops);
  SpriteLibrary::Register(name, s);
}

void Face(std::vector<SpriteShapeOp>& ops, Color skin = Color::Hex(0xffd23f)) {
  Outlined(ops, Circle(Vec2(0.5f), 0.42f, skin));
}

}  // namespace

void RegisterBuiltinSprites(int& white, int& missing) {
  const Color W(1, 1, 1, 1);

  // ---- generic shapes (white, tinted by the image colour) ----
  {
    SpriteShape s;
    s.width = s.height = 8;
    s.ops.push_back(Box(Vec2(0.5f), Vec2(2, 2), 0, W));
    SpriteLibrary::Register("white", s);
  }
  Add("panel", {Box(Vec2(0.5f), Vec2(0.98f), 0.3f, W)}, 96, Vec4(32, 32, 32, 32));
  {
    // A rounded frame: the inner box cut out of the outer one.
    SpriteShape s;
    s.width = s.height = 96;
    s.border = Vec4(32, 32, 32, 32);
    s.ops.push_back(Box(Vec2(0.5f), Vec2(0.98f), 0.3f, W));
    SpriteShapeOp cut = Box(Vec2(0.5f), Vec2(0.8f), 0.21f, W);
    cut.erase = true;
    s.ops.push_back(cut);
    SpriteLibrary::Register("panel_outline", s);
  }
  Add("circle", {Circle(Vec2(0.5f), 0.48f, W)});
  Add("ring", {Ring(Vec2(0.5f), 0.42f, 0.12f, W)});
  Add("arrow", {Poly({{0.5f, 0.94f}, {0.88f, 0.52f}, {0.64f, 0.52f}, {0.64f, 0.08f}, {0.36f, 0.08f}, {0.36f, 0.52f},
                      {0.12f, 0.52f}},
                     W)});
  Add("close", {Line({{0.24f, 0.24f}, {0.76f, 0.76f}}, 0.16f, W), Line({{0.24f, 0.76f}, {0.76f, 0.24f}}, 0.16f, W)});
  Add("plus", {Line({{0.5f, 0.2f}, {0.5f, 0.8f}}, 0.18f, W), Line({{0.2f, 0.5f}, {0.8f, 0.5f}}, 0.18f, W)});
  Add("shadow", {Ellipse(Vec2(0.5f), Vec2(0.96f, 0.9f), Color(0, 0, 0, 0.35f), 0), Ellipse(Vec2(0.5f), Vec2(0.6f, 0.5f), Color(0, 0, 0, 0.4f))});

  // ---- currency and markers ----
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
  {
    std::vector<SpriteShapeOp> o;
    o.push_back(Line(Arc(Vec2(0.5f, 0.56f), 0.19f, 0, 180), 0.08f, kInk, kOutline));
    o.push_back(Line(Arc(Vec2(0.5f, 0.56f), 0.19f, 0, 180), 0.08f, Color::Hex(0x9aa3ad)));
    Outlined(o, Box(Vec2(0.5f, 0.36f), Vec2(0.64f, 0.46f), 0.08f, Color::Hex(0xf0b429)));
    o.push_back(Circle(Vec2(0.5f, 0.4f), 0.065f, kInk));
    o.push_back(Box(Vec2(0.5f, 0.31f), Vec2(0.05f, 0.13f), 0, kInk));
    Add("lock", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    o.push_back(Line({{0.2f, 0.52f}, {0.42f, 0.28f}, {0.82f, 0.74f}}, 0.14f, kInk, kOutline));
    o.push_back(Line({{0.2f, 0.52f}, {0.42f, 0.28f}, {0.82f, 0.74f}}, 0.14f, Color::Hex(0x43c65b)));
    Add("check", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Outlined(o, Star(Vec2(0.5f, 0.47f), 0.44f, Color::Hex(0xffcc33)));
    o.push_back(Star(Vec2(0.5f, 0.47f), 0.22f, Color::Hex(0xffe38a)));
    Add("star", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Outlined(o, Heart(Vec2(0.5f, 0.5f), Vec2(0.84f, 0.78f), Color::Hex(0xff4d6d)));
    o.push_back(Ellipse(Vec2(0.32f, 0.64f), Vec2(0.14f, 0.09f), Color(1, 1, 1, 0.55f), 0, 35));
    Add("heart", o);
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
  const Color ink = kInk;
  {
    std::vector<SpriteShapeOp> o;
    Face(o);
    o.push_back(Ellipse(Vec2(0.38f, 0.58f), Vec2(0.08f, 0.13f), ink));
    o.push_back(Ellipse(Vec2(0.62f, 0.58f), Vec2(0.08f, 0.13f), ink));
    o.push_back(Line(Arc(Vec2(0.5f, 0.46f), 0.2f, 200, 340), 0.05f, ink));
    Add("emoji_smile", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Face(o);
    o.push_back(Line({{0.3f, 0.58f}, {0.38f, 0.64f}, {0.46f, 0.58f}}, 0.05f, ink));
    o.push_back(Line({{0.54f, 0.58f}, {0.62f, 0.64f}, {0.7f, 0.58f}}, 0.05f, ink));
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
    o.push_back(Line(Arc(Vec2(0.5f, 0.44f), 0.18f, 200, 340), 0.05f, ink));
    Add("emoji_love", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Face(o);
    o.push_back(Ellipse(Vec2(0.38f, 0.56f), Vec2(0.08f, 0.12f), ink));
    o.push_back(Ellipse(Vec2(0.62f, 0.56f), Vec2(0.08f, 0.12f), ink));
    o.push_back(Line(Arc(Vec2(0.5f, 0.2f), 0.18f, 40, 140), 0.05f, ink));
    o.push_back(Ellipse(Vec2(0.3f, 0.42f), Vec2(0.07f, 0.12f), Color::Hex(0x5ab4ff)));
    Add("emoji_sad", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Face(o, Color::Hex(0xff8a50));
    o.push_back(Line({{0.28f, 0.7f}, {0.44f, 0.62f}}, 0.06f, ink));
    o.push_back(Line({{0.72f, 0.7f}, {0.56f, 0.62f}}, 0.06f, ink));
    o.push_back(Circle(Vec2(0.38f, 0.54f), 0.05f, ink));
    o.push_back(Circle(Vec2(0.62f, 0.54f), 0.05f, ink));
    o.push_back(Line(Arc(Vec2(0.5f, 0.18f), 0.2f, 50, 130), 0.05f, ink));
    Add("emoji_angry", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Face(o);
    o.push_back(Circle(Vec2(0.38f, 0.6f), 0.06f, ink));
    o.push_back(Circle(Vec2(0.62f, 0.6f), 0.06f, ink));
    o.push_back(Ellipse(Vec2(0.5f, 0.34f), Vec2(0.16f, 0.2f), Color::Hex(0x8e2a2a)));
    Add("emoji_surprise", o);
  }
  {
    std::vector<SpriteShapeOp> o;
    Outlined(o, Line({{0.36f, 0.28f}, {0.36f, 0.82f}, {0.76f, 0.9f}, {0.76f, 0.36f}}, 0.07f, ink));
    Outlined(o, Ellipse(Vec2(0.28f, 0.26f), Vec2(0.2f, 0.15f), ink, 0, 20));
    Outlined(o, Ellipse(Vec2(0.68f, 0.34f), Vec2(0.2f, 0.15f), ink, 0, 20));
    Add("emoji_music", o);
  }

  // ---- stand-in for unknown names ----
  Add("missing", {Box(Vec2(0.5f), Vec2(0.9f), 0.12f, Color(0.55f, 0.55f, 0.58f, 0.9f)),
                  Line({{0.3f, 0.3f}, {0.7f, 0.7f}}, 0.08f, W), Line({{0.3f, 0.7f}, {0.7f, 0.3f}}, 0.08f, W)},
      64);

  white = SpriteLibrary::Find("white")->id;
  missing = SpriteLibrary::Find("missing")->id;
}

}  // namespace eng
