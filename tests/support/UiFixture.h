/*
 * Adds a scaled canvas to the engine fixture, with builders for rectangles and images and queries
 * for what lies under a point. The builders take UI units relative to the parent, while the
 * queries take screen pixels, so a test has to convert: 100 units right of the canvas centre is
 * pixel x 540 + 150 = 690.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "support/EngineFixture.h"

// A 1080 x 1920 screen with a canvas laid out for 720 x 1280, so one UI unit is 1.5 pixels
// and the canvas centre is at screen pixel (540, 960).
class UiFixture : public EngineFixture {
protected:
    // The base set-up empties the world, so the canvas has to be made after it. The old screen
    // size is read before the new one is set, for TearDown to put back.
    void SetUp() override {
        EngineFixture::SetUp();
        m_Width = engine::Screen::width();
        m_Height = engine::Screen::height();
        engine::Screen::SetSize(1080, 1920);
        m_Canvas = MakeCanvas("Canvas", 0);
    }
    // The base call resets the world that holds the canvas, so m_Canvas must not be used after it;
    // the next SetUp assigns a new one.
    void TearDown() override {
        EngineFixture::TearDown();
        engine::Screen::SetSize(m_Width, m_Height);
    }

    // Canvases with a higher sorting order lie in front, so a test can make a second one to check
    // which canvas takes a hit.
    static engine::Canvas* MakeCanvas(const std::string& pName, int pSortingOrder) {
        engine::GameObject* go = engine::GameObject::CreateUI(pName);
        auto* canvas = go->AddComponent<engine::Canvas>();
        canvas->SetSortingOrder(pSortingOrder);
        auto* scaler = go->AddComponent<engine::CanvasScaler>();
        scaler->SetUiScaleMode(engine::ScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution({720, 1280});
        return canvas;
    }
    // A rectangle with centred anchors and pivot, placed at pPosition (UI units from the
    // parent's centre).
    static engine::GameObject* MakeRect(const std::string& pName, engine::Component* pParent,
                                        engine::Vector2 pPosition, engine::Vector2 pSize) {
        engine::GameObject* go = engine::GameObject::CreateUI(pName, pParent->transform());
        go->rectTransform()->SetAnchoredPosition(pPosition);
        go->rectTransform()->SetSizeDelta(pSize);
        return go;
    }
    // MakeRect leaves the object without a graphic; the Image added here gives hit tests something
    // to find.
    static engine::GameObject* MakeImage(const std::string& pName, engine::Component* pParent,
                                         engine::Vector2 pPosition, engine::Vector2 pSize) {
        engine::GameObject* go = MakeRect(pName, pParent, pPosition, pSize);
        go->AddComponent<engine::Image>();
        return go;
    }
    // Stretches to the parent's rectangle, so it covers the screen only when the parent does.
    static engine::GameObject* MakeFullScreenImage(const std::string& pName, engine::Component* pParent) {
        engine::GameObject* go = engine::GameObject::CreateUI(pName, pParent->transform());
        go->rectTransform()->StretchFull();
        go->AddComponent<engine::Image>();
        return go;
    }
    // Names of the objects under a screen point, topmost first.
    static std::vector<std::string> HitNames(engine::Vector2 pScreen) {
        std::vector<std::string> names;
        for (auto& hit : engine::EventSystem::RaycastAll(pScreen))
            names.push_back(hit.gameObject() ? hit.gameObject()->name() : "?");
        return names;
    }
    static std::string TopHit(engine::Vector2 pScreen) {
        auto names = HitNames(pScreen);
        // The list is checked first because front() on an empty vector is undefined.
        return names.empty() ? "" : names.front();
    }

    engine::Canvas* m_Canvas = nullptr;
    int m_Width = 0, m_Height = 0;
};
