/*
 * Forwards volume and pause to the state shared through Audio, so both work without any listener
 * existing, and searches the world for the listener in use.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

float AudioListener::volume() { return Audio::masterVolume(); }
void AudioListener::SetVolume(float pVolume) { Audio::SetMasterVolume(pVolume); }
bool AudioListener::pause() { return Audio::masterPaused(); }
void AudioListener::SetPause(bool pPaused) { Audio::SetMasterPaused(pPaused); }

AudioListener* AudioListener::current() {
    for (GameObject* go : World::Get().AllObjectsInHierarchyOrder()) {
        // Skips the object with all its listeners; the search then continues.
        if (go->IsDestroyRequested() || !go->activeInHierarchy()) continue;
        for (AudioListener* l : go->GetComponents<AudioListener>())
            if (l->enabled()) return l;
    }
    return nullptr;
}

}  // namespace engine
