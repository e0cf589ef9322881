#pragma once
// The game's pictures in the engine's sprite library: coin, gem, feed, the
// goods (egg, milk, wool, bread, cheese), the animals (chicken, cow, pig,
// sheep) and the emoji faces (emoji_smile, _laugh, _love, _sad, _angry,
// _surprise, _music). They share the outlined look of the built-in icons.

namespace farm {

// Safe to call again: an icon already there keeps its place in the atlas.
void RegisterGameIcons();

}  // namespace farm
