/*
 * Hides the button on Start outside debug mode; a click just raises refreshStoreItemEvent for its
 * subscribers.
 */
#include "ui/ZelGodButton.h"

#include "app/ZelEvents.h"
#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"

void ZelGodButton::Start() { gameObject()->SetActive(GlobalSettingData::Instance().isDebugMode); }

void ZelGodButton::OnBtnClickEvent() { ZelEvents::refreshStoreItemEvent.Invoke(); }
