/*
 * Shows one container and animates its balls, keeping two lists in step: the shared record in
 * SelfContainer and the ball views in AllBalls, both bottom first. Lifting or lowering runs from
 * SetFirstBallUpDown to FinishUpDown; a transfer runs from MoveBall on the receiving view through
 * ArriveFrom to Land. The steps are chained by callbacks that hold weak references. Input goes off
 * when a chain starts and must come back on in a later step, also when the ball has vanished. Init
 * must run first, as it supplies the record and the subscriptions.
 */
#include "game/GameBallContainerControl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/GameEvents.h"
#include "data/GameData.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/Tweens.h"
#include "engine/render/Renderer.h"
#include "game/GameAnimatorEvents.h"
#include "game/GameBallInfoControl.h"
#include "game/GameManager.h"
#include "game/GameResources.h"
#include "media/GameSoundBank.h"
#include "media/ZelSoundManager.h"

namespace {

// The level controller when there is a live one; views work without it (tests, tools).
GameManager* Controller() {
    GameManager* manager = GameManager::Instance;
    return manager && !manager->IsDestroyRequested() ? manager : nullptr;
}

void SetInput(bool pEnabled) {
    if (GameManager* manager = Controller()) manager->SetOperationStatus(pEnabled);
}

// Brings any animation still running on a ball to its end, callbacks included, before a new
// one starts; two tweens on the same axis would otherwise fight over the ball. Completing a
// step may start the next one, so repeat a few times.
void FinishRunningTweens(engine::Transform* pBall) {
    // The bound of eight ends the loop even if callbacks keep starting new tweens.
    for (int i = 0; i < 8; ++i)
        if (engine::Tweens::Kill(pBall, true) == 0) return;
}

void PlayEffect(const char* pPath) {
    if (ZelSoundManager* sound = ZelSoundManager::Instance) sound->PlaySound(pPath, SoundLayer::Main);
}

// Handlers are registered as lambdas, so the owner together with this member-function key is what
// lets Unsubscribe find them again.
const void* SkinKey() {
    return ZelAction<const std::string&, int>::KeyOf<&GameBallContainerControl::OnSelectSkinEvent>();
}
const void* AnimKey() { return ZelAction<const std::string&>::KeyOf<&GameBallContainerControl::OnAnimEvents>(); }

}  // namespace

// Returns null when the template can't be instantiated or lacks the component; in the second case
// the instance is destroyed so that no stray object stays under pParent. The name uses the sibling
// index, so it is set after the object has its parent.
GameBallContainerControl* GameBallContainerControl::Create(std::shared_ptr<GameBallContainer> pContainer,
                                                           engine::Transform* pParent) {
    engine::GameObject* go = engine::Resources::Instantiate(TemplatePath, pParent);
    if (!go) return nullptr;
    auto* view = go->GetComponent<GameBallContainerControl>();
    if (!view) {
        engine::Log::Error(std::string("template \"") + TemplatePath + "\" has no container view");
        engine::Object::Destroy(go);
        return nullptr;
    }
    go->SetName(std::string(TemplatePath) + "_" + std::to_string(go->transform()->GetSiblingIndex()));
    view->Init(std::move(pContainer));
    return view;
}

engine::Transform* GameBallContainerControl::BallParent() const {
    return SelfAnim ? SelfAnim->transform() : transform();
}

void GameBallContainerControl::Init(std::shared_ptr<GameBallContainer> pContainer) {
    // A second Init starts over instead of doubling subscriptions and ball views.
    Unsubscribe();
    for (auto& ball : AllBalls)
        if (GameBallInfoControl* view = ball.Get()) engine::Object::Destroy(view->gameObject());

    if (!SelfAnim)
        if (engine::Transform* node = transform()->Find("SelfAnim"))
            SelfAnim = node->gameObject()->GetComponent<engine::Animator>();
    if (!SelfAnim) engine::Log::Error("container view " + name() + " has no SelfAnim animator; balls sit on the root");

    m_AnimEvents = SelfAnim ? SelfAnim->gameObject()->GetComponent<GameAnimatorEvents>() : nullptr;
    // Handlers hold a weak reference, so a view that is gone is never called even if its
    // destroy step did not run.
    engine::Weak<GameBallContainerControl> self(this);
    if (GameAnimatorEvents* events = m_AnimEvents.Get())
        events->OnAnimEventAc.Add(this, AnimKey(), [self](const std::string& pKey) {
            if (auto* view = self.Get()) view->OnAnimEvents(pKey);
        });

    if (!pContainer) {
        engine::Log::Error("container view " + name() +
                           " initialised without a container record; showing an empty one");
        pContainer = std::make_shared<GameBallContainer>();
    }
    SelfContainer = std::move(pContainer);
    AllBalls.clear();
    GameEvents::SelectUnlockItemAc.Add(this, SkinKey(), [self](const std::string& pType, int pIndex) {
        if (auto* view = self.Get()) view->OnSelectSkinEvent(pType, pIndex);
    });
    UpdateContainerModel();

    engine::Transform* parent = BallParent();
    for (size_t i = 0; i < SelfContainer->AllBalls.size(); ++i) {
        GameBallInfoControl* ball = GameBallInfoControl::Create(SelfContainer->AllBalls[i], parent);
        if (!ball) continue;
        // Height follows the record index, the lowest ball at y = 1 and the fourth at y = 4. If a
        // view cannot be created, its place stays empty and the balls above keep their heights.
        ball->transform()->SetLocalPosition({0, float(i + 1), 0});
        AllBalls.emplace_back(ball);
    }
    if (SelfContainer->IsSelect) {
        if (!AllBalls.empty())
            if (GameBallInfoControl* top = AllBalls.back().Get()) top->transform()->SetLocalPosition({0, UpPosY, 0});
        if (GameManager* manager = Controller()) manager->CurSelectContainer = this;
    }
    if (!SelectGlow)
        if (engine::Transform* glow = transform()->Find("SelectGlow")) SelectGlow = glow->gameObject();
    if (!FinishCap && SelfAnim)
        if (engine::Transform* cap = SelfAnim->transform()->Find("FinishCap")) FinishCap = cap->gameObject();
    if (engine::GameObject* glow = SelectGlow.Get()) glow->SetActive(SelfContainer->IsSelect);
    // Hidden first because RefreshFinishCap returns early when the visibility already matches; a
    // cap active in the template would otherwise keep its template position and size.
    if (engine::GameObject* cap = FinishCap.Get()) cap->SetActive(false);
    RefreshFinishCap(false);
}

// Stricter than IsFinished, which also accepts an empty container: this needs at least four balls,
// all of one type, and none lifted.
bool GameBallContainerControl::IsFinishedFull() const {
    return SelfContainer && SelfContainer->AllBalls.size() >= 4 && !SelfContainer->IsSelect && IsFinished();
}

bool GameBallContainerControl::ShowsFinishCap() const {
    const engine::GameObject* cap = FinishCap.Get();
    return cap && cap->activeSelf();
}

// Acts on changes of visibility only, so calling it again while the cap is already right neither
// resizes it nor replays the pop. The Pool child follows the cap.
void GameBallContainerControl::RefreshFinishCap(bool pPop) {
    engine::GameObject* cap = FinishCap.Get();
    if (!cap) return;
    const bool show = IsFinishedFull();
    if (show == cap->activeSelf()) return;
    cap->SetActive(show);
    if (engine::Transform* pool = transform()->Find("Pool")) pool->gameObject()->SetActive(show);
    if (!show) return;
    // The band sits on the rim of whichever glass the container wears.
    engine::Vector3 size{1.3f, 0, 1.3f};
    float top = cap->transform()->localPosition().y;
    if (engine::GameObject* model = CurContainerModel.Get()) {
        bool any = false;
        engine::Bounds all;
        for (engine::Renderer* renderer : model->GetComponentsInChildren<engine::Renderer>(true)) {
            const engine::Bounds b = renderer->bounds();
            if (!any) {
                all = b;
            } else {
                all.Encapsulate(b.min());
                all.Encapsulate(b.max());
            }
            any = true;
        }
        if (any) {
            const engine::Transform* node = cap->transform()->parent();
            // The bounds are in world space, while the cap's position is local to its parent, so
            // the top is converted before use.
            top = node ? node->InverseTransformPoint(all.max()).y : all.max().y;
            size = all.size();
        }
    }
    engine::Transform* t = cap->transform();
    t->SetLocalPosition({0, top + 0.02f, 0});
    // Half the narrower horizontal side, at least 0.3. A 1.3 by 1.3 glass gives radius 0.65 and
    // scale (0.65, 0.52, 0.65); the pop starts at 0.4 of that, 0.26 in x, and overshoots slightly
    // before settling.
    const float radius = std::max(0.3f, std::min(size.x, size.z) * 0.5f);
    const engine::Vector3 scale{radius, radius * 0.8f, radius};
    if (!pPop) {
        t->SetLocalScale(scale);
        return;
    }
    t->SetLocalScale(scale * 0.4f);
    engine::Tweens::Scale(t, scale, 0.3f).SetEase(engine::Ease::OutBack);
}

void GameBallContainerControl::LateUpdate() {
    // The light follows the selection at once; the lid only comes off here (a ball leaving or
    // being lifted) and goes on when a ball comes to rest.
    const bool selected = SelfContainer && SelfContainer->IsSelect;
    if (engine::GameObject* glow = SelectGlow.Get())
        if (glow->activeSelf() != selected) glow->SetActive(selected);
    if (ShowsFinishCap() && !IsFinishedFull()) {
        FinishCap.Get()->SetActive(false);
        if (engine::Transform* pool = transform()->Find("Pool")) pool->gameObject()->SetActive(false);
    }
}

void GameBallContainerControl::PlayFullShake() {
    engine::Transform* t = transform();
    // The rest position is taken when no shake is running. Reading it during a swing would store a
    // displaced position, and repeated shakes would push the container sideways.
    if (!m_Shaking) m_ShakeBase = t->localPosition();
    m_Shaking = true;
    engine::Tweens::Kill(t);
    const engine::Vector3 base = m_ShakeBase;
    const float reach = FullShakeReach;
    engine::Weak<GameBallContainerControl> self(this);
    // The sine runs through three full periods while 1 - pT shrinks its reach: at pT = 1/12 the
    // offset is 11/12 of FullShakeReach, at pT = 0.75 a quarter of it.
    engine::Tweens::Value(t, 0.0f, 1.0f, FullShakeTime, [t, base, reach](float pT) {
        // Three swings that die away, ending exactly at rest.
        const float swing = std::sin(pT * 6.0f * 3.14159265f) * reach * (1.0f - pT);
        t->SetLocalPosition(base + engine::Vector3(swing, 0, 0));
    }).SetEase(engine::Ease::Linear).OnComplete([self, t, base] {
        t->SetLocalPosition(base);
        if (auto* view = self.Get()) view->m_Shaking = false;
    });
}

void GameBallContainerControl::UpdateContainerModel() {
    std::string path = SkinModelPath(GameData::ContainerType, CurrentSkinIndex(GameData::ContainerType));
    if (engine::GameObject* current = CurContainerModel.Get()) {
        // The model's object name doubles as the record of its skin path, so choosing the same
        // skin again keeps the model; SetName below must keep writing the path.
        if (current->name() == path) return;
        engine::Object::Destroy(current);
    }
    // Cleared before the template check, so that a skin without a model doesn't leave a reference
    // to the one just destroyed.
    CurContainerModel.Reset();
    // A skin without a model leaves the container bare, silently.
    if (!engine::Resources::HasTemplate(path)) return;
    engine::GameObject* model = engine::Resources::Instantiate(path, BallParent());
    if (!model) return;
    model->SetName(path);
    model->transform()->SetLocalPosition({0, 0, 0});
    CurContainerModel = model;
}

void GameBallContainerControl::UpdateBallModels() {
    for (auto& ball : AllBalls)
        if (GameBallInfoControl* view = ball.Get()) view->UpdateModel();
}

void GameBallContainerControl::OnSelectSkinEvent(const std::string& pType, int pIndex) {
    if (pType == GameData::BallType)
        UpdateBallModels();
    else if (pType == GameData::ContainerType)
        UpdateContainerModel();
}

bool GameBallContainerControl::IsFull() const { return SelfContainer && SelfContainer->AllBalls.size() > 3; }

// An empty container counts as finished, one to three balls do not, and from four on the types
// must agree. Types 2,2,2 give false, 2,2,2,2 true and 2,2,2,5 false.
bool GameBallContainerControl::IsFinished() const {
    if (AllBalls.empty() || !SelfContainer) return true;
    const auto& balls = SelfContainer->AllBalls;
    if (balls.empty()) return true;
    if (balls.size() <= 3) return false;
    return std::all_of(balls.begin(), balls.end(),
                       [&](const GameBallInfo& pBall) { return pBall.TypeIndex == balls.front().TypeIndex; });
}

// Does nothing when the ball is already in the asked state, so a repeated call adds no step. The
// record changes here, before any animation; the views catch up afterwards.
void GameBallContainerControl::SetFirstBallUpDown(bool pUp) {
    if (AllBalls.empty() || !SelfContainer || SelfContainer->IsSelect == pUp) return;
    GameData::Instance().LevelPlayedStep = GameData::SaturatingAdd(GameData::Instance().LevelPlayedStep, 1);
    SelfContainer->IsSelect = pUp;

    int top = int(AllBalls.size()) - 1;
    engine::Weak<GameBallInfoControl> ball = AllBalls.back();
    if (!ball) {
        engine::Log::Warning("container view " + name() + " lost its top ball view; nothing to animate");
        return;
    }
    SetInput(false);
    engine::Transform* bt = ball->transform();
    // Must come before the position is read, as finishing a tween moves the ball to its end point.
    FinishRunningTweens(bt);

    engine::Weak<GameBallContainerControl> self(this);
    auto next = [self, ball, pUp, top] {
        if (auto* view = self.Get()) view->FinishUpDown(ball, pUp, top);
    };
    engine::Vector3 at = bt->localPosition();
    if (at.x == 0 && at.z == 0) {
        engine::Tweens::DelayedCall(gameObject(), 0, next);
        return;
    }
    // A drag left the ball off the container's axis: bring it back over the container first.
    if (pUp) {
        // Lifting corrects x and z and leaves y to FinishUpDown; lowering goes to FallMaxPosY as
        // well, so that the ball comes down from above.
        engine::Tweens::MoveLocalX(bt, 0, MoveAnimTime).SetEase(engine::Ease::OutQuad);
        engine::Tweens::MoveLocalZ(bt, 0, MoveAnimTime).SetEase(engine::Ease::OutQuad);
    } else {
        engine::Tweens::MoveLocal(bt, {0, FallMaxPosY, 0}, MoveAnimTime).SetEase(engine::Ease::OutQuad);
    }
    engine::Tweens::DelayedCall(gameObject(), MoveAnimTime, next);
}

void GameBallContainerControl::FinishUpDown(engine::Weak<GameBallInfoControl> pBall, bool pUp, int pTopIndex) {
    GameBallInfoControl* ball = pBall.Get();
    if (!ball) {
        SetInput(true);
        return;
    }
    engine::Transform* bt = ball->transform();
    GameData::Instance().ProcessShake(name());
    if (pUp) {
        PlayEffect(GameSoundBank::kLiftPath);
        engine::Tweens::MoveLocalY(bt, UpPosY, UpAnimTime).SetEase(engine::Ease::Linear);
        SetInput(true);
        return;
    }
    // The rise takes a quarter of FallAnimTime and the drop three quarters, but the drop also
    // waits for the length of the rise. With FallAnimTime = 0.4 that is 0.1 up, 0.1 waiting and
    // 0.3 down, 0.5 in all.
    float up = FallAnimTime * 0.25f;
    float down = FallAnimTime - up;
    float slot = float(pTopIndex + 1);
    engine::Weak<GameBallContainerControl> self(this);
    engine::Tweens::MoveLocalY(bt, FallMaxPosY, up).SetEase(engine::Ease::Linear).OnComplete([self, pBall, slot, up, down] {
        // Comes before the ball is checked, so input returns even if the view is gone; the drop
        // itself plays with input on.
        SetInput(true);
        if (GameBallInfoControl* b = pBall.Get())
            engine::Tweens::MoveLocalY(b->transform(), slot, down)
                .SetDelay(up)
                .SetEase(engine::Ease::Linear)
                .OnComplete([self] {
                    PlayEffect(GameSoundBank::kDropPath);
                    if (auto* view = self.Get()) view->RefreshFinishCap(true);
                });
    });
}

// Called on the receiving view. During the flight both records still show the ball in the source;
// they change in ArriveFrom. IsFull is not consulted, so deciding whether there is room is up to
// the caller.
void GameBallContainerControl::MoveBall(GameBallContainerControl* pFromContain) {
    if (!pFromContain || pFromContain == this) {
        engine::Log::Warning("container view " + name() + ": a ball can only come from another container");
        return;
    }
    if (pFromContain->AllBalls.empty() || !pFromContain->AllBalls.back() || !pFromContain->SelfContainer ||
        pFromContain->SelfContainer->AllBalls.empty()) {
        engine::Log::Warning("container view " + name() + ": " + pFromContain->name() + " has no ball to move");
        return;
    }
    GameData::Instance().LevelPlayedStep = GameData::SaturatingAdd(GameData::Instance().LevelPlayedStep, 1);

    engine::Weak<GameBallInfoControl> ball = pFromContain->AllBalls.back();
    engine::Transform* bt = ball->transform();
    FinishRunningTweens(bt);
    // Reparented before the tween, because the target of MoveLocal is in this container's space.
    bt->SetParent(BallParent(), true);
    SetInput(false);
    GameData::Instance().ProcessShake(name());
    PlayEffect(GameSoundBank::kMovePath);

    engine::Weak<GameBallContainerControl> self(this);
    engine::Weak<GameBallContainerControl> from(pFromContain);
    // Holding the record keeps it alive when the source view is destroyed during the flight, so
    // ArriveFrom can still take the ball off it.
    std::shared_ptr<GameBallContainer> fromRecord = pFromContain->SelfContainer;
    engine::Tweens::MoveLocal(bt, {0, FallMaxPosY, 0}, MoveAnimTime)
        .SetEase(engine::Ease::OutQuad)
        .OnComplete([self, from, fromRecord, ball] {
            if (auto* view = self.Get()) view->ArriveFrom(from, fromRecord, ball);
        });
}

void GameBallContainerControl::ArriveFrom(engine::Weak<GameBallContainerControl> pFrom,
                                          std::shared_ptr<GameBallContainer> pFromRecord,
                                          engine::Weak<GameBallInfoControl> pBall) {
    GameBallInfoControl* ball = pBall.Get();
    if (!ball) {
        SetInput(true);
        return;
    }
    if (GameBallContainerControl* from = pFrom.Get())
        std::erase_if(from->AllBalls, [ball](const engine::Weak<GameBallInfoControl>& w) { return w.Get() == ball; });
    // The ball view's own copy is the fallback for a source record that is null or empty;
    // otherwise the entry popped from the source record is used.
    GameBallInfo record = ball->SelfInfo;
    if (pFromRecord && !pFromRecord->AllBalls.empty()) {
        record = pFromRecord->AllBalls.back();
        pFromRecord->AllBalls.pop_back();
    }
    SelfContainer->AllBalls.push_back(record);
    AllBalls.emplace_back(ball);

    // Read after the push, so it is the ball's slot: the third ball comes to rest at y = 3,
    // matching Init.
    float height = float(SelfContainer->AllBalls.size());
    GameData::Instance().ProcessShake(name());
    // Input returns while the ball is still falling. If it is moved again early,
    // FinishRunningTweens completes the fall and Land runs then.
    SetInput(true);
    engine::Weak<GameBallContainerControl> self(this);
    engine::Tweens::MoveLocalY(ball->transform(), height, FallAnimTime + 0.05f)
        .SetEase(engine::Ease::OutQuad)
        .OnComplete([self] {
            if (auto* view = self.Get()) view->Land();
        });
}

// The controller's check comes first and sees the record that ArriveFrom has already updated. The
// test for balls is needed because IsFinished is true for an empty container.
void GameBallContainerControl::Land() {
    if (GameManager* manager = Controller()) manager->CheckAllFinished();
    GameData::Instance().ProcessShake(name());
    if (IsFinished() && SelfContainer && !SelfContainer->AllBalls.empty()) {
        PlayEffect(GameSoundBank::kFinishPath);
        PlayFinishAnim(0, 0);
    } else {
        PlayEffect(GameSoundBank::kDropPath);
    }
    RefreshFinishCap(true);
}

// A negative time selects the animator's default start; Land passes 0 for both layer and time.
void GameBallContainerControl::PlayFinishAnim(int pLayer, float pTime) {
    if (!SelfAnim) return;
    SelfAnim->Play(FinishState, pLayer, pTime >= 0 ? pTime : engine::Animator::kDefaultStart);
}

void GameBallContainerControl::OnAnimEvents(const std::string& pKey) {
    if (pKey == FinishedEventKey && EnableShake) GameData::Instance().ProcessShake(name());
}

// Owner and key must match those given to Add in Init. This also runs at the start of Init, when
// there may be nothing to remove yet.
void GameBallContainerControl::Unsubscribe() {
    GameEvents::SelectUnlockItemAc.Remove(this, SkinKey());
    if (GameAnimatorEvents* events = m_AnimEvents.Get()) events->OnAnimEventAc.Remove(this, AnimKey());
}

void GameBallContainerControl::OnDestroy() { Unsubscribe(); }
