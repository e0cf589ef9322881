#pragma once
// Pictures of the UI by name ("panel", "circle", "star"). Every picture lives
// in one RGBA atlas. The built-in set is drawn from vector shape descriptions;
// the game adds its own the same way (a list of circles, rounded boxes,
// polygons, ...), or from raw pixels. Places, sizes and borders are known at
// once without drawing; a picture is drawn into the atlas only once it has
// been looked up (Find, Get), at the next Rasterize, so pictures nothing shows
// (a closed popup's icons, everything in a headless run) cost no drawing.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

namespace eng {

class UIAtlas;

// One primitive of a picture. Coordinates are in a unit box (0..1, y up,
// scaled to the picture's width and height); lengths are fractions of the
// shorter side.
struct SpriteShapeOp {
  enum class Kind { Circle, Ellipse, Rect, RoundRect, Ring, Polygon, Line, Star, Heart };
  Kind kind = Kind::Circle;
  Color color{1, 1, 1, 1};
  Vec2 center{0.5f, 0.5f};
  Vec2 size{1, 1};          // Ellipse, Rect, RoundRect, Heart: full extent
  float radius = 0.5f;      // Circle, Ring; RoundRect corner; Star outer
  float thickness = 0.1f;   // Ring, Line
  float innerRatio = 0.45f; // Star: inner radius / outer radius
  int points = 5;           // Star
  float rotation = 0;       // degrees, counter-clockwise about center
  std::vector<Vec2> vertices;  // Polygon (counter-clockwise or not), Line (a polyline)
  float grow = 0;           // widens the shape: an outline is the same shape grown, drawn first
  bool erase = false;       // cuts the shape out of what is drawn so far
  bool operator==(const SpriteShapeOp&) const = default;
};

struct SpriteShape {
  int width = 128;
  int height = 128;
  // Nine-slice borders in pixels: left, bottom, right, top.
  Vec4 border{0, 0, 0, 0};
  std::vector<SpriteShapeOp> ops;
  bool operator==(const SpriteShape&) const = default;
};

struct Sprite {
  std::string name;
  int id = -1;
  int x = 0, y = 0, w = 0, h = 0;  // in the atlas, pixels, top-left origin
  Vec4 border{0, 0, 0, 0};          // left, bottom, right, top (pixels)
  UIRect uv() const { return UIRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)); }
  bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

class SpriteLibrary {
 public:
  // Adds or replaces a picture. False (logged) for a bad size or a full atlas.
  // The same name with the same description keeps the picture there, so a
  // set registered at every start-up takes no new atlas space.
  static bool Register(const std::string& name, const SpriteShape& shape);
  static bool RegisterPixels(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba,
                             Vec4 border = Vec4(0));
  // Shape descriptions as JSON: {"sprites":[{"name":"x","width":128,"height":128,
  // "border":[l,b,r,t],"ops":[{"kind":"circle","color":"#ffcc00","center":[0.5,0.5],
  // "radius":0.4}, ...]}]}. False with the first problem in *error; nothing is
  // registered from a file with an error.
  static bool RegisterJson(const std::string& json, std::string* error);

  // Null for an unknown name.
  static const Sprite* Find(const std::string& name);
  static const Sprite& Get(int id);
  // A solid white patch (plain coloured quads) and the stand-in for unknown names.
  static const Sprite& White();
  static const Sprite& Missing();
  static std::vector<std::string> Names();

  // Draws every picture looked up and not drawn yet into the atlas (the
  // renderer calls it before each upload).
  static void Rasterize();
  static const UIAtlas& atlas();

  // Back to the built-in set only.
  static void Reset();

  // The built-in pictures: generic shapes, white so a tint colours them
  // (white, panel, panel_outline, circle, ring, arrow, close, plus, shadow),
  // a few outlined UI icons (lock, check, star, heart) and "missing".
  static void RegisterBuiltins();
};

// Building blocks of shape descriptions; the built-in pictures are made of them.
namespace sprite_ops {

// The outlined icons' look: the shape grown by kOutline in ink, under itself.
inline constexpr float kOutline = 0.035f;
inline constexpr Color kInk = Color::Hex(0x3a2a1c);

SpriteShapeOp Circle(Vec2 c, float r, Color col, float grow = 0);
SpriteShapeOp Ellipse(Vec2 c, Vec2 size, Color col, float grow = 0, float rot = 0);
// A rectangle, with rounded corners when radius > 0.
SpriteShapeOp Box(Vec2 c, Vec2 size, float radius, Color col, float grow = 0, float rot = 0);
SpriteShapeOp Ring(Vec2 c, float r, float t, Color col, float grow = 0);
SpriteShapeOp Poly(std::vector<Vec2> v, Color col, float grow = 0);
SpriteShapeOp Line(std::vector<Vec2> v, float t, Color col, float grow = 0);
SpriteShapeOp Star(Vec2 c, float r, Color col, float grow = 0, float inner = 0.45f);
SpriteShapeOp Heart(Vec2 c, Vec2 size, Color col, float grow = 0);
// Points along an arc, angles in degrees counter-clockwise from +x.
std::vector<Vec2> Arc(Vec2 c, float r, float a0, float a1, int n = 16);
// Appends the op twice: grown in ink first, then itself.
void Outlined(std::vector<SpriteShapeOp>& ops, SpriteShapeOp op);
// A square picture of these ops.
SpriteShape Square(std::vector<SpriteShapeOp> ops, int size = 128, Vec4 border = Vec4(0));

}  // namespace sprite_ops

// Draws a shape description into an RGBA buffer (top row first).
void RasterizeSpriteShape(const SpriteShape& shape, std::vector<uint8_t>& rgba);

}  // namespace eng
