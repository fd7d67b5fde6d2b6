#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/java/JavaValue.h"

namespace engine {

// The C++ side of a Java interface implementation (a listener). Stand-ins call it back,
// often from their own threads, as (method name, arguments). Subclasses override Invoke, or
// a plain proxy forwards to the handler it was made with. Invoke runs on the caller's
// thread: an implementation that touches game state hands the work to the main thread.
class JavaProxy {
public:
    using Handler = std::function<JavaValue(const std::string& pMethod, const JavaArgs& pArgs)>;

    // A proxy for pInterfaceName, forwarding every call to pHandler (when given).
    explicit JavaProxy(std::string pInterfaceName, Handler pHandler = {});
    virtual ~JavaProxy() = default;
    JavaProxy(const JavaProxy&) = delete;
    JavaProxy& operator=(const JavaProxy&) = delete;

    // A shared proxy for pInterfaceName forwarding to pHandler.
    static std::shared_ptr<JavaProxy> Make(std::string pInterfaceName, Handler pHandler);

    // The full Java interface name, e.g. "com.example.Loader$Listener".
    const std::string& InterfaceName() const { return m_InterfaceName; }

    // The interface method pMethod was called with pArgs; returns its Java result (null for
    // void methods). The base forwards to the handler and ignores calls when there is none.
    virtual JavaValue Invoke(const std::string& pMethod, const JavaArgs& pArgs);

    // For stand-ins: converts the arguments and calls Invoke. Whatever Invoke throws is
    // logged and the call returns null, so a faulty listener never unwinds a stand-in thread.
    template <class... A>
    JavaValue Call(const std::string& pMethod, A&&... pArgs) {
        return CallWith(pMethod, JavaValue::List(std::forward<A>(pArgs)...));
    }
    // Call, with the arguments already converted.
    JavaValue CallWith(const std::string& pMethod, const JavaArgs& pArgs);

private:
    std::string m_InterfaceName;
    Handler m_Handler;
};

}  // namespace engine
