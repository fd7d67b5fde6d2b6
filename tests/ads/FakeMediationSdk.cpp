/*
 * Builds a scripted Java-side ad SDK from registry entries: each class is defined under its Java
 * name, and its methods note their calls and keep the listeners they are given. The ad adapter
 * reaches them through the Java bridge; the test then takes the kept listener and calls it to give
 * the SDK's answer. No listener is called from here, and only runOnUiThread runs what it is
 * handed. The registered lambdas point back to this object, so the destructor has to remove the
 * classes.
 */
#include "FakeMediationSdk.h"

#include "ads/UnionAdsControl.h"
#include "engine/java/JavaRegistry.h"

using engine::JavaArgs;
using engine::JavaObject;
using engine::JavaRegistry;
using Obj = FakeMediationSdk::Obj;

namespace {

const char* kList = "java.util.ArrayList";
const char* kActivity = "android.app.Activity";

// Keeps what follows the last dot, so "java.util.ArrayList" becomes "ArrayList"; a name without a
// dot stays as it is.
std::string Short(const std::string& pClass) {
    const auto dot = pClass.rfind('.');
    return dot == std::string::npos ? pClass : pClass.substr(dot + 1);
}

// Constructor and destructor both walk this list, so a class that gets methods below but is left
// out here would not be removed again.
std::vector<std::string> AllClasses() {
    return {UnionAdsControl::SdkClass,
            UnionAdsControl::SdkConfigClass,
            UnionAdsControl::AdConfigClass,
            UnionAdsControl::DisplayManagerClass,
            UnionAdsControl::BannerLoaderClass,
            UnionAdsControl::RvLoaderClass,
            UnionAdsControl::PageLoaderClass,
            UnionAdsControl::FuScLoaderClass,
            UnionAdsControl::AdContextClass,
            FakeMediationSdk::BannerAd,
            FakeMediationSdk::RvAd,
            FakeMediationSdk::PageAd,
            FakeMediationSdk::FuScAd,
            kList,
            kActivity,
            "com.mltad.smp.views.BannerContainer"};
}

}  // namespace

FakeMediationSdk::FakeMediationSdk() {
    for (const std::string& c : AllClasses()) JavaRegistry::DefineClass(c);
    // The method lambdas take copies of this helper, so they can use it after the constructor has
    // returned.
    auto note = [this](const std::string& pClass, const std::string& pMethod) {
        calls.push_back(Short(pClass) + "." + pMethod);
    };
    auto plainObject = [note](const std::string& pClass) {
        JavaRegistry::AddConstructor(pClass, [note, pClass](const JavaArgs&) {
            note(pClass, "<init>");
            return std::make_shared<Obj>(Short(pClass));
        });
    };
    plainObject(UnionAdsControl::SdkConfigClass);
    plainObject(UnionAdsControl::AdConfigClass);
    for (const char* setter :
         {"setBannerContainer", "setBannerActivity", "setRewardVideoActivity", "setInsertActivity"})
        JavaRegistry::AddMethod<Obj>(UnionAdsControl::AdConfigClass, setter, [note, setter](Obj&, const JavaArgs&) {
            note(UnionAdsControl::AdConfigClass, setter);
        });

    JavaRegistry::AddStatic(UnionAdsControl::AdContextClass, "getActivity", [](const JavaArgs&) {
        // One activity serves every call and every instance of the fake, and asking for it leaves
        // no entry in calls.
        static auto activity = std::make_shared<Obj>("Activity");
        return JavaObject::Wrap(kActivity, activity);
    });
    JavaRegistry::AddStatic(UnionAdsControl::AdContextClass, "runOnUiThread", [note](const JavaArgs& pArgs) {
        note(UnionAdsControl::AdContextClass, "runOnUiThread");
        // The runnable runs at once on the calling thread, so the work is done when the call
        // returns; a null one is skipped.
        if (auto runnable = pArgs.at(0).As<std::shared_ptr<engine::JavaProxy>>()) runnable->Call("run");
    });
    JavaRegistry::AddStatic(UnionAdsControl::SdkClass, "init", [this, note](const JavaArgs& pArgs) {
        note(UnionAdsControl::SdkClass, "init");
        // The listener is the fifth argument. It is only kept, so initialisation stays unanswered
        // until the test calls it.
        initListener = pArgs.at(4).As<std::shared_ptr<engine::JavaProxy>>();
    });
    // This getter and the banner container's make a new object on each call and are not noted in
    // calls.
    JavaRegistry::AddStatic(UnionAdsControl::DisplayManagerClass, "getAdDisplayManager", [](const JavaArgs&) {
        return JavaObject::Wrap(UnionAdsControl::DisplayManagerClass, std::make_shared<Obj>("Manager"));
    });
    JavaRegistry::AddMethod<Obj>(UnionAdsControl::DisplayManagerClass, "getBannerContainer", [](Obj&, const JavaArgs&) {
        return JavaObject::Wrap("com.mltad.smp.views.BannerContainer", std::make_shared<Obj>("Container"));
    });

    struct Loader {
        const char* cls;
        std::vector<std::shared_ptr<engine::JavaProxy>>* loads;
    };
    // Each entry pairs a loader class with the member list that collects its listeners. The
    // lambdas copy the entry, and its list pointer stays valid as long as the fake lives.
    for (Loader l :
         {Loader{UnionAdsControl::BannerLoaderClass, &bannerLoads}, Loader{UnionAdsControl::RvLoaderClass, &rvLoads},
          Loader{UnionAdsControl::PageLoaderClass, &pageLoads}, Loader{UnionAdsControl::FuScLoaderClass, &fuScLoads}}) {
        plainObject(l.cls);
        JavaRegistry::AddMethod<Obj>(l.cls, "onCreate", [note, l](Obj&, const JavaArgs&) { note(l.cls, "onCreate"); });
        JavaRegistry::AddMethod<Obj>(l.cls, "load", [note, l](Obj&, const JavaArgs& pArgs) {
            note(l.cls, "load");
            // Every load adds one listener, so back() is the latest request of that kind.
            l.loads->push_back(pArgs.at(1).As<std::shared_ptr<engine::JavaProxy>>());
        });
    }

    for (const char* ad : {BannerAd, RvAd, PageAd, FuScAd}) {
        // Both methods take the listener as first argument and are treated alike, so a test finds
        // it in shown whichever way the ad was started. All four ad classes get all the methods.
        for (const char* method : {"show", "setInteractionListener"})
            JavaRegistry::AddMethod<Obj>(ad, method, [this, note, ad, method](Obj& pSelf, const JavaArgs& pArgs) {
                note(ad, method);
                pSelf.listener = pArgs.at(0).As<std::shared_ptr<engine::JavaProxy>>();
                shown.push_back(pSelf.listener);
            });
        for (const char* method : {"showAd", "destroy", "onDestroy"})
            JavaRegistry::AddMethod<Obj>(ad, method, [note, ad, method](Obj& pSelf, const JavaArgs&) {
                note(ad, method);
                // Either destroy method marks the ad; showAd leaves only its entry in calls.
                if (std::string(method) != "showAd") pSelf.destroyed = true;
            });
    }
    JavaRegistry::AddMethod<Obj>(kList, "size",
                                 [](Obj& pSelf, const JavaArgs&) { return static_cast<int>(pSelf.items.size()); });
    // at() throws on a missing argument or an index beyond the list.
    JavaRegistry::AddMethod<Obj>(
        kList, "get", [](Obj& pSelf, const JavaArgs& pArgs) { return pSelf.items.at(pArgs.at(0).As<int>()); });
}

FakeMediationSdk::~FakeMediationSdk() {
    for (const std::string& c : AllClasses()) JavaRegistry::RemoveClass(c);
}

int FakeMediationSdk::Count(const std::string& pCall) const {
    int n = 0;
    // The comparison counts as 0 or 1, so only exact matches such as "MMAdBanner.load" add up.
    for (const auto& c : calls) n += c == pCall;
    return n;
}

JavaObject FakeMediationSdk::NewAd(const std::string& pClass) {
    // The id is the ad's place in ads, counted from 1, and starts again at 1 after Clear. The
    // shared pointer kept here lets a test read the destroyed flag after the game has let go of
    // the ad.
    auto ad = std::make_shared<Obj>(Short(pClass), static_cast<int>(ads.size()) + 1);
    ads.push_back(ad);
    return JavaObject::Wrap(pClass, ad);
}

JavaObject FakeMediationSdk::List(std::vector<JavaObject> pItems) {
    auto list = std::make_shared<Obj>("List");
    list->items = std::move(pItems);
    return JavaObject::Wrap(kList, list);
}

// Only the records go; the classes and their methods stay registered.
void FakeMediationSdk::Clear() {
    calls.clear();
    initListener.reset();
    bannerLoads.clear();
    rvLoads.clear();
    pageLoads.clear();
    fuScLoads.clear();
    shown.clear();
    ads.clear();
}
