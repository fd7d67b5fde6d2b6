/*
 * Writes the application version once at start; without a text component nothing happens.
 */
#include "ui/ZelVersionText.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/ui/Text.h"

void ZelVersionText::Start() {
    if (auto* text = gameObject()->GetComponent<engine::Text>()) text->SetText("v " + engine::Application::version());
}
