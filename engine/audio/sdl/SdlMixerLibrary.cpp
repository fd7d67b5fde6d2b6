/*
 * Opens the SDL_mixer shared library at run time and fills a table of its function pointers.
 * LoadSdlMixerLibrary asks the one Loader, which runs Load under its mutex on the first request
 * and keeps the outcome, failure included. An empty error text is what marks the table as
 * complete.
 */
#include "engine/audio/sdl/SdlMixerLibrary.h"

#include <SDL.h>

#include <mutex>
#include <optional>

namespace engine {
namespace {

struct LoadResult {
    SdlMixerFunctions functions;
    std::string error;  // empty: loaded
};

template <class Fn>
bool Resolve(void* pLibrary, const char* pName, Fn& pOut) {
    pOut = reinterpret_cast<Fn>(SDL_LoadFunction(pLibrary, pName));
    return pOut != nullptr;
}

LoadResult Load(const std::string& pName) {
    LoadResult result;
    // Never unloaded (see the header): the handle is dropped on purpose.
    void* library = SDL_LoadObject(pName.c_str());
    if (!library) {
        result.error = SDL_GetError();  // "Failed loading <name>: <why>"
        return result;
    }
// Leaves Load at the first name not found: if Mix_QuerySpec is absent, QuerySpec and the entries
// after it stay null, and the error text keeps that partial table from callers.
#define BALLSORT_RESOLVE_MIX_FUNCTION(name)                             \
    if (!Resolve(library, "Mix_" #name, result.functions.name)) {       \
        result.error = pName + " has no Mix_" #name;                    \
        return result;                                                  \
    }
    BALLSORT_SDL_MIXER_FUNCTIONS(BALLSORT_RESOLVE_MIX_FUNCTION)
#undef BALLSORT_RESOLVE_MIX_FUNCTION
    return result;
}

// The process's one load, made when sound first opens and kept.
class Loader {
public:
    const LoadResult& Get() {
        std::lock_guard lock(m_Mutex);
        if (!m_Result) m_Result = Load(m_Name);
        return *m_Result;
    }

    void Reset(const std::string& pName) {
        std::lock_guard lock(m_Mutex);
        // Destroys the table that earlier callers may still point to; the next Get loads afresh.
        m_Result.reset();
        m_Name = pName.empty() ? kSdlMixerLibraryName : pName;
    }

private:
    std::mutex m_Mutex;
    std::string m_Name = kSdlMixerLibraryName;
    std::optional<LoadResult> m_Result;
};

Loader& TheLoader() {
    static Loader loader;
    return loader;
}

}  // namespace

const SdlMixerFunctions* LoadSdlMixerLibrary(std::string* pError) {
    const LoadResult& result = TheLoader().Get();
    // Points into the Loader's kept result, so it holds until a Reset.
    if (result.error.empty()) return &result.functions;
    if (pError) *pError = result.error;
    return nullptr;
}

namespace detail {
void ResetSdlMixerLibrary(const std::string& pName) { TheLoader().Reset(pName); }
}  // namespace detail

}  // namespace engine
