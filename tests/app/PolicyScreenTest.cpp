/*
 * Drives the two consent screens through their buttons and the back key, checking what they store,
 * which pages they open and when they vanish. Consent is the preference GamePolicyAgreed, which
 * the tests seed or read directly, so a button's effect is judged by the store. The fixture
 * supplies the canvas, dialog manager and back-key service, and its URL opener collects page
 * addresses in a vector. Frames have to run between an action and a check of visibility, since a
 * closing screen is still present until a frame ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GamePolicyPopup.h"
#include "app/GamePolicyServicePopup.h"
#include "app/GamePolicyTemplates.h"
#include "app/ZelBackEventService.h"
#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "support/GameFixture.h"
#include "ui/UiBuild.h"
#include "ui/ZelDialogManager.h"

namespace {

// The consent screens on a canvas with a popup manager and the back-key service; opened pages
// are recorded instead of reaching a browser.
class PolicyScreenTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GlobalSettingData::Unload();
        RegisterPolicyTemplates();
        // The opener holds a pointer to this fixture, so TearDown replaces it before the fixture
        // is destroyed.
        engine::Application::SetUrlOpener([this](const std::string& pUrl) {
            urls.push_back(pUrl);
            return true;
        });
        engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
        UiBuild::AddScaledCanvas(canvas);
        m_Canvas = canvas->transform();
        ZelDialogManager::CreateIn(m_Canvas);
        engine::GameObject::Create("Services")->AddComponent<ZelBackEventService>();
    }
    void TearDown() override {
        engine::Application::SetUrlOpener({});
        engine::Application::ClearQuitRequest();
        GlobalSettingData::Unload();
        GameFixture::TearDown();
    }
    // Finds active objects only, so an inactive layout counts as not shown.
    bool Shown(const std::string& pName) { return engine::World::Get().FindActiveByName(pName) != nullptr; }

    engine::Transform* m_Canvas = nullptr;
    std::vector<std::string> urls;
};

TEST_F(PolicyScreenTest, OnlyAStoredOneCountsAsConsent) {
    // 2 and -1 are non-zero yet give no consent: the stored value has to equal 1.
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {2, false}, {-1, false}};
    for (const auto& [stored, agreed] : cases) {
        engine::Prefs::SetInt("GamePolicyAgreed", stored);
        EXPECT_EQ(GamePolicyServicePopup::m_PolicyAgreed(), agreed) << stored;
        GamePolicyServicePopup* screen = GamePolicyServicePopup::Create(m_Canvas);
        GamePolicyPopup* popup = GamePolicyPopup::Create();
        // Create returns null once consent is stored, hence the comparison of a null result with
        // agreed.
        EXPECT_EQ(screen == nullptr, agreed) << stored;
        EXPECT_EQ(popup == nullptr, agreed) << stored;
        // No frame runs between rounds, so a deferred destroy would leave this round's screen
        // beside the next one.
        if (screen) engine::Object::DestroyImmediate(screen->gameObject());
        if (popup) engine::Object::DestroyImmediate(popup->gameObject());
    }
}

TEST_F(PolicyScreenTest, StartSceneScreenShowsTheChannelLayoutAndActsOnItsButtons) {
    GamePolicyServicePopup* screen = GamePolicyServicePopup::Create(m_Canvas);
    ASSERT_TRUE(screen);
    Frames(1);
    EXPECT_TRUE(Shown("XiaoMiLayout")) << "the packaged build is on the Xiaomi channel";
    EXPECT_FALSE(Shown("GeneralLayout"));

    // Four clicks give three pages, in click order, because the last name opens nothing.
    for (const char* link : {"PolicyBtn", "ServiceBtn", "XiaoMiSever", "SomethingElse"}) screen->ClickChildBtn(link);
    const GlobalSettingData& settings = GlobalSettingData::Instance();
    EXPECT_EQ(urls, (std::vector<std::string>{settings.PolicyPageUrl, settings.ServicePageUrl,
                                              settings.XiaoMiPrivacyPageUrl}));

    screen->ClickChildBtn("CancelBtn");
    EXPECT_TRUE(engine::Application::quitRequested());
    // HasKey is asked because a stored 0 would also read as no consent.
    EXPECT_FALSE(engine::Prefs::HasKey("GamePolicyAgreed")) << "declining stores nothing";
    engine::Application::ClearQuitRequest();

    // The back key is not the screen's: it stays.
    ZelBackEventService::Instance->ProcessBackEvent();
    // A close started by the back key would have taken effect after this frame.
    Frames(1);
    EXPECT_TRUE(Shown(GamePolicyServicePopup::TemplatePath));

    screen->ClickChildBtn("AgreeBtn");
    EXPECT_EQ(engine::Prefs::GetInt("GamePolicyAgreed"), 1);
    Frames(1);
    EXPECT_FALSE(Shown(GamePolicyServicePopup::TemplatePath)) << "gone at the end of the frame, without animation";
}

TEST_F(PolicyScreenTest, InSceneConsentPopupIgnoresTheBackKeyAndClosesOnAgree) {
    GamePolicyPopup* popup = GamePolicyPopup::Create();
    ASSERT_TRUE(popup);
    Frames(40);
    // The back key is tried only once this flag is set, so the refusal below comes from the opened
    // popup.
    ASSERT_TRUE(popup->handleBackEvent) << "shown";
    EXPECT_FALSE(popup->ProcessBackKeyEvent());
    ZelBackEventService::Instance->ProcessBackEvent();
    Frames(40);
    EXPECT_TRUE(Shown(GamePolicyPopup::TemplatePath));
    popup->ClickChildBtn("PolicyBtn");
    EXPECT_EQ(urls.size(), 1u);
    popup->ClickChildBtn("AgreeBtn");
    EXPECT_EQ(engine::Prefs::GetInt("GamePolicyAgreed"), 1);
    Frames(40);
    EXPECT_FALSE(Shown(GamePolicyPopup::TemplatePath));
}

}  // namespace
