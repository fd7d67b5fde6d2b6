#pragma once

namespace engine {

// Hooks every engine subsystem (tweens, UI layout and events, animators, particles, audio)
// into the frame. The player calls it at start-up; tests call it after World::Reset, which
// clears the hooks.
void InstallEngineSystems();

}  // namespace engine
