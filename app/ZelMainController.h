#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"

class ZelBasicService;

// The root controller of the persistent service object: at creation it initialises the
// player data, draws this installation's channel, creates the configured preload objects
// under itself and starts every service on its object, in component order.
class ZelMainController : public engine::Component {
public:
    // The live controller; null until one wakes.
    static inline ZelMainController* Instance = nullptr;
    // The channel id drawn at boot (empty before).
    static inline std::string BootChanelId;

    // The services found on this object at creation.
    std::vector<ZelBasicService*> AllBasicServices;

    // Creates a copy of every template listed under "PreLoadPrefabs" in the app-info text,
    // named with its path; paths without a template are skipped.
    void PreloadObjects();
    // InitService on every service of this object, in component order.
    void InitBasicServices();

private:
    void Awake() override;
    void OnDestroy() override;
};
