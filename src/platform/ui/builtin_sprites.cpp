// The built-in pictures, described with the same shape ops the game uses to
// add its own. Generic shapes (panel, circle, arrow, ...) are white so a tint
// colours them; the icons carry their own colours and a dark outline.
#include <cmath>

#include "platform/ui/sprite_library.h"

namespace eng {

namespace sprite_ops {

using K = SpriteShapeOp::Kind;

SpriteShapeOp Circle(Vec2 c, float r, Color col, float grow) {
  SpriteShapeOp op;
  op.kind = K::Circle;
  op.center = c;
  op.radius = r;
  op.color = col;
  op.grow = grow;
  return op;
}
SpriteShapeOp Ellipse(Vec2 c, Vec2 size, Color col, float grow, float rot) {
  SpriteShapeOp op;
  op.kind = K::Ellipse;
  op.center = c;
  op.size = size;
  op.color = col;
  op.grow = grow;
  op.rotation = rot;
  return op;
}
SpriteShapeOp Box(Vec2 c, Vec2 size, float radius, Color col, float grow, float rot) {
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
SpriteShapeOp Ring(Vec2 c, float r, float t, Color col, float grow) {
  SpriteShapeOp op;
  op.kind = K::Ring;
  op.center = c;
  op.radius = r;
  op.thickness = t;
  op.color = col;
  op.grow = grow;
  return op;
}
SpriteShapeOp Poly(std::vector<Vec2> v, Color col, float grow) {
  SpriteShapeOp op;
  op.kind = K::Polygon;
  op.vertices = std::move(v);
  op.color = col;
  op.grow = grow;
  return op;
}
SpriteShapeOp Line(std::vector<Vec2> v, float t, Color col, float grow) {
  SpriteShapeOp op;
  op.kind = K::Line;
  op.vertices = std::move(v);
  op.thickness = t;
  op.color = col;
  op.grow = grow;
  return op;
}
SpriteShapeOp Star(Vec2 c, float r, Color col, float grow, float inner) {
  SpriteShapeOp op;
  op.kind = K::Star;
  op.center = c;
  op.radius = r;
  op.innerRatio = inner;
  op.color = col;
  op.grow = grow;
  return op;
}
SpriteShapeOp Heart(Vec2 c, Vec2 size, Color col, float grow) {
  SpriteShapeOp op;
  op.kind = K::Heart;
  op.center = c;
  op.size = size;
  op.color = col;
  op.grow = grow;
  return op;
}
std::vector<Vec2> Arc(Vec2 c, float r, float a0, float a1, int n) {
  std::vector<Vec2> v;
  for (int i = 0; i <= n; ++i) {
    float a = (a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n)) * kDeg2Rad;
    v.push_back(c + Vec2(std::cos(a), std::sin(a)) * r);
  }
  return v;
}
void Outlined(std::vector<SpriteShapeOp>& ops, SpriteShapeOp op) {
  SpriteShapeOp o = op;
  o.color = kInk;
  o.grow += kOutline;
  ops.push_back(o);
  ops.push_back(op);
}
SpriteShape Square(std::vector<SpriteShapeOp> ops, int size, Vec4 border) {
  SpriteShape s;
  s.width = s.height = size;
  s.border = border;
  s.ops = std::move(ops);
  return s;
}

}  // namespace sprite_ops

namespace {

using namespace sprite_ops;

void Add(const char* name, std::vector<SpriteShapeOp> ops, int size = 128, Vec4 border = Vec4(0)) {
  SpriteLibrary::Register(name, Square(std::move(ops), size, border));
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

  // ---- UI icons ----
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

  // ---- stand-in for unknown names ----
  Add("missing", {Box(Vec2(0.5f), Vec2(0.9f), 0.12f, Color(0.55f, 0.55f, 0.58f, 0.9f)),
                  Line({{0.3f, 0.3f}, {0.7f, 0.7f}}, 0.08f, W), Line({{0.3f, 0.7f}, {0.7f, 0.3f}}, 0.08f, W)},
      64);

  white = SpriteLibrary::Find("white")->id;
  missing = SpriteLibrary::Find("missing")->id;
}

}  // namespace eng
