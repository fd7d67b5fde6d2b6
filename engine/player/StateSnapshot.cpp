/*
 * Gathers the running player's state into one JSON object and can write it to a file. Build reads
 * the clock, world, settings and screen, asks SceneQuery about each active object, then appends
 * the sections of the registered providers. The provider table is shared by the whole process and
 * stays filled until entries are removed or cleared.
 */
#include "engine/player/StateSnapshot.h"

#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/player/SceneQuery.h"

namespace engine {
namespace {
std::map<std::string, StateSnapshot::Provider>& Providers() {
    // Created on first use, so a provider can be registered even during static initialisation. The
    // map keeps its keys sorted, which fixes the order in which providers run.
    static std::map<std::string, StateSnapshot::Provider> p;
    return p;
}
// Keeps two decimals, so 12.3456 becomes 12.35 and tiny float differences don't show up between
// snapshots.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }
}  // namespace

void StateSnapshot::SetProvider(const std::string& pKey, Provider pProvider) { Providers()[pKey] = std::move(pProvider); }
void StateSnapshot::RemoveProvider(const std::string& pKey) { Providers().erase(pKey); }
void StateSnapshot::ClearProviders() { Providers().clear(); }

nlohmann::json StateSnapshot::Build() {
    using nlohmann::json;
    json out = json::object();
    out["frame"] = Time::frameCount();
    out["time"] = Round2(Time::time());
    out["scene"] = World::Get().ActiveScene();
    json prefs = json::object();
    for (auto& e : Prefs::All()) {
        switch (e.kind) {
            case Prefs::Kind::Int: prefs[e.key] = e.i; break;
            case Prefs::Kind::Float: prefs[e.key] = e.f; break;
            case Prefs::Kind::String: prefs[e.key] = e.s; break;
        }
    }
    out["prefs"] = prefs;
    const Rect safe = Screen::safeArea();
    out["screen_size"] = {Screen::width(), Screen::height()};
    out["safe_area"] = {Round2(safe.x), Round2(safe.y), Round2(safe.width), Round2(safe.height)};
    json objects = json::array();
    for (GameObject* g : World::Get().AllObjectsInHierarchyOrder()) {
        // Objects already marked for destruction are left out even though they are still in the
        // hierarchy.
        if (g->IsDestroyRequested() || !g->activeInHierarchy()) continue;
        json o = {{"path", g->transform()->Path()}, {"name", g->name()}, {"active", true}};
        // The keys screen, rect and text appear only when the query has an answer; a reader must
        // allow for their absence.
        if (auto p = SceneQuery::ScreenPoint(g)) o["screen"] = {Round2(p->x), Round2(p->y)};
        if (auto r = SceneQuery::ScreenRect(g))
            o["rect"] = {Round2(r->x), Round2(r->y), Round2(r->width), Round2(r->height)};
        if (auto t = SceneQuery::ShownText(g)) o["text"] = *t;
        objects.push_back(std::move(o));
    }
    out["objects"] = objects;
    // Providers run last, so one registered under a built-in key such as "scene" replaces that
    // value. One that throws a standard exception is logged and the others still run.
    for (auto& [key, provider] : Providers()) {
        try {
            out[key] = provider();
        } catch (const std::exception& e) {
            Log::Error("snapshot section " + key + " failed: " + e.what());
        }
    }
    return out;
}

bool StateSnapshot::WriteTo(const std::string& pPath) {
    // The replace handler turns invalid UTF-8 into the replacement character; the default handler
    // would throw and lose the whole snapshot.
    std::string text = Build().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!Files::WriteAtomic(pPath, text)) {
        Log::Error("could not write the state snapshot to " + pPath);
        return false;
    }
    return true;
}

}  // namespace engine
