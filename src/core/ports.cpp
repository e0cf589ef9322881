#include "core/ports.h"

namespace farm::Ports {

namespace {
PlayerPort noPlayer;
TutorialPort noTutorial;
HudPort noHud;
PopupPort noPopup;
MissionPort noMission;
RaidPort noRaid;
FactoryPort noFactory;
GameFlowPort noFlow;
WorkerPort noWorker;
SoundPort noSound;
DialogPort noDialog;

PortSet Defaults() {
  return {&noPlayer, &noTutorial, &noHud, &noPopup, &noMission, &noRaid, &noFactory, &noFlow, &noWorker, &noSound, &noDialog};
}
PortSet installed = Defaults();

template <class P>
void Take(P*& slot, P* port) {
  if (port) slot = port;
}
}  // namespace

void Install(const PortSet& set) {
  Take(installed.player, set.player);
  Take(installed.tutorial, set.tutorial);
  Take(installed.hud, set.hud);
  Take(installed.popup, set.popup);
  Take(installed.mission, set.mission);
  Take(installed.raid, set.raid);
  Take(installed.factory, set.factory);
  Take(installed.flow, set.flow);
  Take(installed.worker, set.worker);
  Take(installed.sound, set.sound);
  Take(installed.dialog, set.dialog);
}

void Clear() { installed = Defaults(); }

PlayerPort& player() { return *installed.player; }
TutorialPort& tutorial() { return *installed.tutorial; }
HudPort& hud() { return *installed.hud; }
PopupPort& popup() { return *installed.popup; }
MissionPort& mission() { return *installed.mission; }
RaidPort& raid() { return *installed.raid; }
FactoryPort& factory() { return *installed.factory; }
GameFlowPort& flow() { return *installed.flow; }
WorkerPort& worker() { return *installed.worker; }
SoundPort& sound() { return *installed.sound; }
DialogPort& dialog() { return *installed.dialog; }

}  // namespace farm::Ports
