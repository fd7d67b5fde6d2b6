#include "engine/java/JavaProxy.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {

JavaProxy::JavaProxy(std::string pInterfaceName, Handler pHandler)
    : m_InterfaceName(std::move(pInterfaceName)), m_Handler(std::move(pHandler)) {}

std::shared_ptr<JavaProxy> JavaProxy::Make(std::string pInterfaceName, Handler pHandler) {
    return std::make_shared<JavaProxy>(std::move(pInterfaceName), std::move(pHandler));
}

JavaValue JavaProxy::Invoke(const std::string& pMethod, const JavaArgs& pArgs) {
    if (!m_Handler) return {};
    return m_Handler(pMethod, pArgs);
}

JavaValue JavaProxy::CallWith(const std::string& pMethod, const JavaArgs& pArgs) {
    try {
        // Invoke is virtual, so overrides are guarded just like handlers.
        return Invoke(pMethod, pArgs);
    } catch (const std::exception& e) {
        Log::Error("JavaProxy " + m_InterfaceName + "." + pMethod + " threw: " + e.what());
    } catch (...) {
        Log::Error("JavaProxy " + m_InterfaceName + "." + pMethod + " threw an unknown exception");
    }
    // Reached only after an exception was logged.
    return {};
}

}  // namespace engine
