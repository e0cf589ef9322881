#pragma once
// The farmer as the player sees it, and the two objects a play scene needs for
// it: the character with its attachment points, alerts, guide arrow and contact
// zone, and the following camera.
namespace eng {
class GameObject;
class Scene;
class Transform;
}

namespace farm {

class Player;
class CameraController;
class PlayerEffect;

// The carry and speed flashes under `go` (hidden until shown).
PlayerEffect* AddUpgradeEffects(eng::GameObject& go);
// Registers the costume models ("Prefab\Player\<Costume>") once.
void RegisterCharacterLooks();
// The player's farmer at the origin, registered as the game's player.
Player* CreatePlayer(eng::Scene& scene, eng::Transform* parent = nullptr);
// The main camera following `player` (or whoever the game's player is).
CameraController* CreateGameCamera(eng::Scene& scene, Player* player = nullptr);

}  // namespace farm
