/*
 * Keeps one toast alive through a shared weak reference. Show finds or instantiates it and passes
 * the text to ShowMessage, which starts the animation. Update then polls the animator and destroys
 * the object at the end state.
 */
#include "ui/ZelTipMessage.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/Text.h"

namespace {
constexpr const char* kPlayState = "play";
constexpr const char* kEndState = "end";
}  // namespace

void ZelTipMessage::Show(const std::string& pTxt) {
    ZelTipMessage* tip = m_Instance.Get();
    // A toast already marked for destruction is not reused, as the new message would vanish with
    // it.
    if (!tip || tip->IsDestroyRequested()) {
        engine::GameObject* go = engine::Resources::Instantiate(TemplatePath, nullptr);
        if (!go) {
            engine::Log::Error("ZelTipMessage: no toast template, tip not shown: " + pTxt);
            return;
        }
        tip = go->GetComponent<ZelTipMessage>();
        if (!tip) {
            engine::Log::Error("ZelTipMessage: the toast template has no ZelTipMessage, tip not shown: " + pTxt);
            engine::Object::Destroy(go);
            return;
        }
        m_Instance = tip;
    }
    tip->ShowMessage(pTxt);
}

void ZelTipMessage::ShowMessage(const std::string& pTxt) {
    if (engine::Text* text = TipText.Get()) text->SetText(pTxt);
    if (engine::Animator* animator = TipAnimator.Get()) animator->Play(kPlayState, 0, 0);
}

void ZelTipMessage::Update() {
    engine::Animator* animator = TipAnimator.Get();
    if (!animator || !animator->GetCurrentAnimatorStateInfo(0).IsName(kEndState)) return;
    // Cleared before the destroy request, so Instance stops returning this toast at once.
    if (m_Instance.Get() == this) m_Instance.Reset();
    engine::Object::Destroy(gameObject());
}

void ZelTipMessage::OnDestroy() {
    // A newer toast may hold the reference by now, so only this one's own entry is cleared.
    if (m_Instance.Get() == this) m_Instance.Reset();
}
