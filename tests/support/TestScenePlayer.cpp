// A small scene for exercising the player's automation: a UI button, a drag target,
// a 3D cube under the camera, a back-key listener and an object that appears later.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/player/Runner.h"
#include "engine/player/StateSnapshot.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {
// Reads the setting, adds one and stores it back, so three clicks raise "clicks" by three. Counts
// go through the settings store and not through members, so they can be read without access to the
// scene's objects.
void Count(const std::string& pKey) { Prefs::SetInt(pKey, Prefs::GetInt(pKey) + 1); }

class ClickCounter : public Component, public IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData&) override { Count("clicks"); }
};

// Begins and ends are counted apart from moves, so a drag that started but never finished shows up
// as unequal counts.
class DragCounter : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    void OnBeginDrag(PointerEventData&) override { Count("drag_begins"); }
    void OnDrag(PointerEventData&) override { Count("drag_moves"); }
    void OnEndDrag(PointerEventData&) override { Count("drag_ends"); }
};

// Casts a ray from the main camera at every press, as the game does for its containers.
class PressProbe : public Component {
public:
    void Update() override {
        if (Input::GetMouseButtonDown(0)) {
            RaycastHit hit;
            // The ray is cast only when there is a main camera. The mask 1 << 8 is 256 and selects
            // layer 8 alone, the layer BuildScene gives the cube; on another layer the cube would
            // not be counted.
            if (Camera* cam = Camera::main();
                cam && Physics::Raycast(cam->ScreenPointToRay(Input::mousePosition()), hit, 1000, 1 << 8))
                Count("cube_hits");
        }
        if (Input::GetKeyDown("Escape")) Count("escapes");
    }
};

// Start launches the routine, which waits half a second of engine time before it creates the
// object, about 30 frames at 60 per second. Automation can thus be tested on something absent at
// the start.
class LateSpawner : public Component {
public:
    void Start() override { StartRoutine(Spawn()); }
    Routine Spawn() {
        co_await WaitSeconds{0.5f};
        GameObject::Create("Later");
    }
};

// Positions keep the targets apart. On the canvas the button spans 240 to 360 units above the
// centre and the slider 440 to 560, leaving 80 units between them, while the cube sits below the
// camera's axis. Moving one can make a press reach two targets.
void BuildScene() {
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    auto* camGo = GameObject::Create("Main Camera");
    camGo->transform()->SetPosition({0, 0, -10});
    camGo->AddComponent<Camera>()->SetMain(true);
    auto* cube = GameObject::Create("Cube");
    cube->SetLayer(8);
    cube->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
    cube->transform()->SetPosition({0, -2, 0});

    auto* canvasGo = GameObject::CreateUI("Canvas");
    canvasGo->AddComponent<Canvas>();
    canvasGo->AddComponent<CanvasScaler>()->SetReferenceResolution({720, 1280});
    auto* button = GameObject::CreateUI("Button", canvasGo->transform());
    button->rectTransform()->SetAnchoredPosition({0, 300});
    button->rectTransform()->SetSizeDelta({300, 120});
    button->AddComponent<Image>();
    button->AddComponent<ClickCounter>();
    auto* label = GameObject::CreateUI("Label", button->transform());
    label->AddComponent<Text>()->SetText("Press");
    // The label lies over the button, so it is kept out of hit tests and a press on the text lands
    // on the button's own image.
    label->GetComponent<Text>()->SetRaycastTarget(false);
    auto* slider = GameObject::CreateUI("Slider", canvasGo->transform());
    slider->rectTransform()->SetAnchoredPosition({0, 500});
    slider->rectTransform()->SetSizeDelta({600, 120});
    slider->AddComponent<Image>();
    slider->AddComponent<DragCounter>();

    auto* probe = GameObject::Create("Probe");
    probe->AddComponent<PressProbe>();
    probe->AddComponent<LateSpawner>();
}
}  // namespace

int main(int argc, char** argv) {
    Runner::Game game;
    game.setup = [] {
        World::Get().RegisterScene(0, BuildScene);
        // A fixed answer under a known name, so a test can tell that a provider's output reached
        // the snapshot.
        StateSnapshot::SetProvider("test", [] { return nlohmann::json{{"ok", true}}; });
        return 0;
    };
    return Runner::Run(argc, argv, game);
}
