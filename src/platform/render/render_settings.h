#pragma once
// Scene-wide lighting and shadow look. One directional light plus a sky/ground
// ambient; blob shadows are soft discs on the ground plane.
#include "platform/core/math.h"
#include "platform/render/material.h"

namespace eng {

struct RenderSettings {
  // Direction the light travels (from the sun towards the ground).
  Vec3 lightDirection = glm::normalize(Vec3(0.35f, -1.0f, 0.55f));
  Color lightColor = Color(1.0f, 0.95f, 0.86f);
  float lightIntensity = 0.62f;
  Color ambientSky = Color(0.50f, 0.54f, 0.62f);     // light from above
  Color ambientGround = Color(0.34f, 0.31f, 0.27f);  // bounce from below

  // Blob shadows lie on this height; casters fade out as they rise above it.
  float groundHeight = 0.0f;
  float shadowStrength = 0.5f;   // darkening at the centre of a blob, 0..1
  float shadowFadeHeight = 5.0f;  // a caster this high above the ground leaves none
  float shadowScale = 1.35f;      // blob size over the caster's footprint
  float shadowMinRadius = 0.12f;  // smaller casters (a nose, a button) leave none
  // How far a blob slides away from the light, as a share of where the caster's
  // centre would really cast (0: straight below).
  float shadowLean = 0.35f;

  // Distance fog towards the camera's background colour.
  bool fog = true;
  float fogStart = 45.0f;
  float fogEnd = 160.0f;

  // Multisampling of the GL target, clamped to what GL offers. -1: 4 on a GPU,
  // none on a software rasteriser (there it costs more than the whole scene).
  int msaaSamples = -1;

  // Off: Render() collects and draws nothing, and models skip their procedural
  // motion (a headless run that takes no picture).
  bool collect = true;
};

}  // namespace eng
