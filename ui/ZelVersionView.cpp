/*
 * Blanks the child text at start and fills it from OnTapRun with a localised line, built afresh
 * from the application version and global settings on each call.
 */
#include "ui/ZelVersionView.h"

#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/ui/Text.h"
#include "media/GameLocalization.h"

ZelVersionView::ZelVersionView() {
    // Inherited fields cannot go in this constructor's initialiser list, so they are assigned in
    // the body.
    TapCount = 7;
    DurationCount = 0.6f;
}

void ZelVersionView::Start() {
    if (auto* text = gameObject()->GetComponentInChildren<engine::Text>(true)) text->SetText("");
}

void ZelVersionView::OnTapRun() {
    if (auto* text = gameObject()->GetComponentInChildren<engine::Text>(true)) text->SetText(VersionLine());
}

std::string ZelVersionView::VersionLine() {
    GlobalSettingData& settings = GlobalSettingData::Instance();
    const MultiPlatformItem* platform = settings.CurPlatform();
    // Without a current platform entry the line still appears, with version code 0.
    const int code = platform ? platform->bundleVersionCode : 0;
    return GameLocalization::Format(LineKey, {engine::Application::version(), code,
                                              ExtensionMethods::GetVersionPlatform(settings.CurPlatformType()),
                                              settings.CurChanelId()});
}
