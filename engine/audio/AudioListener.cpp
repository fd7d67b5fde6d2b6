#include "engine/AudioListener.h"

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine {

float AudioListener::volume() { return Audio::masterVolume(); }
void AudioListener::SetVolume(float pVolume) { Audio::SetMasterVolume(pVolume); }
bool AudioListener::pause() { return Audio::masterPaused(); }
void AudioListener::SetPause(bool pPaused) { Audio::SetMasterPaused(pPaused); }

AudioListener* AudioListener::current() {
    for (GameObject* go : World::Get().AllObjectsInHierarchyOrder()) {
        if (go->IsDestroyRequested() || !go->activeInHierarchy()) continue;
        for (AudioListener* l : go->GetComponents<AudioListener>())
            if (l->enabled()) return l;
    }
    return nullptr;
}

}  // namespace engine
