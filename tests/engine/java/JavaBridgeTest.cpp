#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/java/JavaClass.h"
#include "engine/java/JavaException.h"
#include "engine/java/JavaObject.h"
#include "engine/java/JavaProxy.h"
#include "engine/java/JavaRegistry.h"
#include "engine/java/JavaValue.h"

namespace {

using engine::JavaArgs;
using engine::JavaClass;
using engine::JavaException;
using engine::JavaObject;
using engine::JavaParam;
using engine::JavaProxy;
using engine::JavaRegistry;
using engine::JavaType;
using engine::JavaValue;

const std::string kBase = "test.bridge.Base";
const std::string kDevice = "test.bridge.Device";
const std::string kListener = "test.bridge.Device$Listener";
const std::string kHost = "test.bridge.Host";
const std::string kChurn = "test.bridge.Churn";

// The stand-in object behind instances of kDevice.
struct FakeDevice {
    std::string name;
    int volume = 0;
    // Guards pattern and repeat, which SetVibrator may write from several threads at once.
    std::mutex mutex;
    std::vector<std::int64_t> pattern;
    int repeat = 0;
    std::atomic<int> vibrations{0};
    // Written on the worker without the mutex. The test reads it after joining worker, and that
    // join is what makes the write visible.
    JavaValue listenerAnswer;
    // Filled by load. Assigning to a std::thread that is still joinable ends the process, so a
    // worker must be joined before load is called again on the same device.
    std::thread worker;

    // Destroying a joinable std::thread calls std::terminate, so the worker has to be joined or
    // detached before the members go.
    ~FakeDevice() {
        if (!worker.joinable()) return;
        // The last handle may be dropped on the worker itself.
        if (worker.get_id() == std::this_thread::get_id()) {
            // A thread that joins itself gets a std::system_error, which would leave this
            // destructor and end the process. Detaching lets the worker run out by itself.
            worker.detach();
        } else {
            worker.join();
        }
    }
};

// Records the callbacks it receives and answers each with true.
class RecordingListener : public JavaProxy {
public:
    RecordingListener() : JavaProxy(kListener) {}

    // Runs on whichever thread calls the listener, hence the lock. The tests read calls and
    // threads without it, after that thread has been joined.
    JavaValue Invoke(const std::string& pMethod, const JavaArgs& pArgs) override {
        std::lock_guard lock(mutex);
        calls.emplace_back(pMethod, pArgs);
        threads.push_back(std::this_thread::get_id());
        return true;
    }

    std::mutex mutex;
    std::vector<std::pair<std::string, JavaArgs>> calls;
    std::vector<std::thread::id> threads;
};

class JavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        JavaRegistry::DefineClass(kBase);
        // Registered on the superclass alone, so calling kind on a kDevice object shows that
        // method lookup climbs to kBase.
        JavaRegistry::AddMethod(kBase, "kind", {}, [](const JavaObject&, const JavaArgs&) { return "base"; });

        JavaRegistry::DefineClass(kDevice, kBase);
        // The shared_ptr a constructor returns becomes the object behind the new JavaObject, and
        // As<FakeDevice>() later gets it back.
        JavaRegistry::AddConstructor(kDevice, {}, [](const JavaArgs&) { return std::make_shared<FakeDevice>(); });
        JavaRegistry::AddConstructor(kDevice, {JavaType::String}, [](const JavaArgs& pArgs) {
            auto device = std::make_shared<FakeDevice>();
            device->name = pArgs[0].As<std::string>();
            return device;
        });
        // Reads m_Shared when called, not when registered, so it can be set up before m_Shared is
        // filled at the end of SetUp. The name argument is ignored: any string gives the same
        // object.
        JavaRegistry::AddStatic(kDevice, "GetInstance", {JavaType::String}, [this](const JavaArgs&) { return m_Shared; });
        JavaRegistry::AddStatic(kDevice, "sum", {JavaType::LongArray}, [](const JavaArgs& pArgs) {
            std::int64_t total = 0;
            for (auto value : pArgs[0].As<std::vector<std::int64_t>>()) total += value;
            return total;
        });
        // Registered without a parameter list, so arguments of any number and type get through to
        // the lambda. With a list they would first be matched against it.
        JavaRegistry::AddStatic(kDevice, "record", [this](const JavaArgs& pArgs) { m_Recorded = pArgs; });
        JavaRegistry::AddStatic(kDevice, "checked", [](const JavaArgs& pArgs) { return pArgs.at(0).As<int>(); });
        // Throws something other than JavaException. The caller is still expected to receive a
        // JavaException, with this text as its detail.
        JavaRegistry::AddStatic(kDevice, "fail", [](const JavaArgs&) -> JavaValue { throw std::runtime_error("device offline"); });
        // The form with a template argument hands the lambda the FakeDevice behind the object; the
        // plain form used for load hands over the JavaObject itself.
        JavaRegistry::AddMethod<FakeDevice>(kDevice, "SetVibrator", {JavaType::LongArray, JavaType::Int},
                                            [](FakeDevice& pSelf, const JavaArgs& pArgs) {
                                                std::lock_guard lock(pSelf.mutex);
                                                pSelf.pattern = pArgs[0].As<std::vector<std::int64_t>>();
                                                pSelf.repeat = pArgs[1].As<int>();
                                                ++pSelf.vibrations;
                                            });
        JavaRegistry::AddMethod<FakeDevice>(kDevice, "getName", {},
                                            [](FakeDevice& pSelf, const JavaArgs&) { return pSelf.name; });
        // Three overloads share one name, and each answers with the name of its own parameter
        // type, so the result tells which one was chosen.
        for (auto type : {JavaType::Int, JavaType::Long, JavaType::String}) {
            JavaRegistry::AddMethod(kDevice, "scale", {type}, [type](const JavaObject&, const JavaArgs&) {
                return JavaValue::TypeName(type);
            });
        }
        // load(listener, fill) answers on a thread of its own, as an SDK does.
        JavaRegistry::AddMethod(kDevice, "load", {JavaParam::ProxyOf(kListener), JavaType::Bool},
                                [](const JavaObject& pSelf, const JavaArgs& pArgs) {
                                    auto device = pSelf.As<FakeDevice>();
                                    auto listener = pArgs[0].As<std::shared_ptr<JavaProxy>>();
                                    bool fill = pArgs[1].As<bool>();
                                    // The thread holds its own copies of pSelf, device and
                                    // listener, so they stay alive even if the caller drops its
                                    // handles at once. That is also how the last FakeDevice handle
                                    // can end up being released on the worker.
                                    device->worker = std::thread([pSelf, device, listener, fill] {
                                        device->listenerAnswer = fill ? listener->Call("onLoaded", pSelf, 3)
                                                                      : listener->Call("onFailed", "no fill");
                                    });
                                });
        JavaRegistry::AddField(
            kDevice, "volume", [](const JavaObject& pSelf) { return pSelf.As<FakeDevice>()->volume; },
            [](const JavaObject& pSelf, const JavaValue& pValue) { pSelf.As<FakeDevice>()->volume = pValue.As<int>(); });
        // A getter without a setter makes the field final: reading it works, while Set fails with
        // "field is final".
        JavaRegistry::AddField(kDevice, "serial", [](const JavaObject&) { return "S-1"; });

        // Has to come after the String constructor is registered, since New looks it up.
        m_Shared = JavaObject::New(kDevice, "shared");
    }

    void TearDown() override {
        // Not every test defines kHost and kChurn, so RemoveClass is also given names that are not
        // registered.
        for (const auto& name : {kBase, kDevice, kHost, kChurn}) JavaRegistry::RemoveClass(name);
    }

    // Destroyed with the fixture, after TearDown, so the object outlives the registration of its
    // class.
    JavaObject m_Shared;
    JavaArgs m_Recorded;
};

TEST_F(JavaBridgeTest, ArgumentsArriveWithTheirJavaTypes) {
    auto proxy = std::make_shared<RecordingListener>();
    JavaObject device = JavaObject::New(kDevice);
    // long long and std::int64_t may be different C++ types (on 64-bit Linux the latter is long),
    // yet both must arrive as a Java long, and vectors of either as long[]. The last three
    // arguments are three ways to pass null: nullptr, an empty JavaObject and an empty proxy
    // pointer.
    JavaClass(kDevice).CallStatic("record", 7, 8LL, std::int64_t{9}, 1.5f, 2.5, true, "text", std::string("str"),
                                  std::vector<long long>{0, 30}, std::vector<std::int64_t>{1}, std::vector<int>{1, 2},
                                  std::vector<float>{0.5f}, std::vector<std::string>{"a"}, device, proxy, nullptr,
                                  JavaObject(), std::shared_ptr<JavaProxy>());

    const std::vector<JavaType> expected = {
        JavaType::Int,      JavaType::Long,     JavaType::Long,       JavaType::Float,       JavaType::Double,
        JavaType::Bool,     JavaType::String,   JavaType::String,     JavaType::LongArray,   JavaType::LongArray,
        JavaType::IntArray, JavaType::FloatArray, JavaType::StringArray, JavaType::Object, JavaType::Proxy,
        JavaType::Null,     JavaType::Null,     JavaType::Null};
    // Must stop the test on a mismatch, because the loop and the checks below index m_Recorded.
    ASSERT_EQ(m_Recorded.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m_Recorded[i].Type(), expected[i]) << "argument " << i << " is " << m_Recorded[i].Describe();
    }
    EXPECT_EQ(m_Recorded[1].As<long long>(), 8);
    EXPECT_EQ(m_Recorded[3].As<float>(), 1.5f);
    EXPECT_EQ(m_Recorded[7].As<std::string>(), "str");
    EXPECT_EQ(m_Recorded[8].As<std::vector<long long>>(), (std::vector<long long>{0, 30}));
    EXPECT_EQ(m_Recorded[10].As<std::vector<int>>(), (std::vector<int>{1, 2}));
    EXPECT_EQ(m_Recorded[13].As<JavaObject>(), device);
    EXPECT_EQ(m_Recorded[14].As<std::shared_ptr<JavaProxy>>(), proxy);
    // Null fits any reference type: the same argument reads as a null object and, on the next
    // line, as an empty string, without an exception.
    EXPECT_TRUE(m_Recorded[15].As<JavaObject>().IsNull());
    EXPECT_EQ(m_Recorded[15].As<std::string>(), "");
    // No widening: an int is not a long, a float not a double.
    EXPECT_THROW(m_Recorded[0].As<std::int64_t>(), JavaException);
    EXPECT_THROW(m_Recorded[3].As<double>(), JavaException);
    // The same notation appears in overload errors: Java type names, the class name for an object,
    // and "proxy" plus the interface name for a listener.
    EXPECT_EQ(JavaValue::Describe(m_Recorded), "(int, long, long, float, double, boolean, String, String, long[], long[], "
                                               "int[], float[], String[], test.bridge.Device, proxy test.bridge.Device$Listener, "
                                               "null, null, null)");
}

TEST_F(JavaBridgeTest, ConstructorsStaticAndInstanceMethodsReachTheStandIn) {
    JavaClass device(kDevice);
    EXPECT_EQ(device.New().Call<std::string>("getName"), "");
    JavaObject named = device.New("pad");
    EXPECT_EQ(named.ClassName(), kDevice);
    EXPECT_EQ(named.Call<std::string>("getName"), "pad");
    EXPECT_EQ(named.Call<std::string>("kind"), "base");

    JavaObject shared = device.CallStatic<JavaObject>("GetInstance", "ball");
    // GetInstance hands back a copy of m_Shared, and the copy must compare equal to it. named has
    // a FakeDevice of its own and must not.
    EXPECT_EQ(shared, m_Shared);
    EXPECT_NE(shared, named);
    shared.Call("SetVibrator", std::vector<long long>{0, 30}, -1);
    auto fake = shared.As<FakeDevice>();
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->pattern, (std::vector<std::int64_t>{0, 30}));
    EXPECT_EQ(fake->repeat, -1);
    // Asking for the wrong C++ type gives an empty pointer rather than an exception.
    EXPECT_EQ(named.As<RecordingListener>(), nullptr);

    EXPECT_EQ(device.CallStatic<long long>("sum", std::vector<long long>{1, 2, 3}), 6);
    // An empty vector still counts as long[], because the element type comes from the vector's
    // type and not from its contents.
    EXPECT_TRUE(device.CallStatic("sum", std::vector<long long>{}) == JavaValue(std::int64_t{0}));

    named.Set("volume", 5);
    EXPECT_EQ(named.Get<int>("volume"), 5);
    EXPECT_EQ(named.Get<std::string>("serial"), "S-1");
    // No toString registered: Java's default text.
    EXPECT_EQ(named.ToString().rfind(kDevice + "@", 0), 0u) << named.ToString();
    EXPECT_EQ(JavaObject().ToString(), "null");
}

TEST_F(JavaBridgeTest, OverloadsAreChosenByExactArgumentType) {
    // Null selects String because int and long are primitive types in Java and cannot hold it.
    // Each arg is already a JavaValue and must be passed on as the value it holds, so 7 still
    // picks the int overload.
    const struct {
        JavaValue arg;
        std::string chosen;
    } cases[] = {{7, "int"}, {7LL, "long"}, {"7", "String"}, {nullptr, "String"}};
    for (const auto& c : cases) {
        EXPECT_EQ(m_Shared.Call<std::string>("scale", c.arg), c.chosen) << c.arg.Describe();
    }
}

TEST_F(JavaBridgeTest, FailuresNameTheClassAndMember) {
    JavaObject device = JavaObject::New(kDevice);
    // Each call must throw a JavaException that carries the class, the member and a detail.
    // Constructors are reported as "<init>", the JVM's own name for them, and a call on a null
    // object reports the class as "null". detail is searched for as a part of the text, so a case
    // can give just the telling piece.
    const struct {
        const char* what;
        std::function<void()> call;
        std::string className;
        std::string member;
        std::string detail;
    } cases[] = {
        {"unknown class", [] { JavaClass("test.bridge.Missing").CallStatic("init"); }, "test.bridge.Missing", "init",
         "class not found"},
        {"unknown class constructed", [] { JavaObject::New("test.bridge.Missing", 1); }, "test.bridge.Missing", "<init>",
         "class not found"},
        {"unknown method", [&] { device.Call("vibrate"); }, kDevice, "vibrate", "method not found"},
        {"unknown static method", [] { JavaClass(kDevice).CallStatic("vibrate"); }, kDevice, "vibrate", "method not found"},
        {"int[] for long[]", [&] { device.Call("SetVibrator", std::vector<int>{0, 30}, -1); }, kDevice, "SetVibrator",
         "no overload accepts (int[], int); declared (long[], int)"},
        {"missing argument", [&] { device.Call("SetVibrator", std::vector<long long>{0, 30}); }, kDevice, "SetVibrator",
         "no overload accepts (long[])"},
        {"no matching constructor", [] { JavaObject::New(kDevice, 1.5); }, kDevice, "<init>", "no overload accepts (double)"},
        {"proxy of another interface", [&] { device.Call("load", JavaProxy::Make("other.Listener", {}), true); }, kDevice,
         "load", "accepts (proxy other.Listener, boolean); declared (proxy test.bridge.Device$Listener, boolean)"},
        {"stand-in rejects the type", [] { JavaClass(kDevice).CallStatic("checked", "seven"); }, kDevice, "checked",
         "expected int, got String"},
        {"stand-in throws", [] { JavaClass(kDevice).CallStatic("fail"); }, kDevice, "fail", "device offline"},
        {"return type", [&] { device.Call<int>("getName"); }, kDevice, "getName", "return value: expected int, got String"},
        {"null object", [] { JavaObject().Call("getName"); }, "null", "getName", "called on a null object"},
        {"missing static field", [] { JavaClass(kDevice).GetStatic("current"); }, kDevice, "current",
         "static field not found"},
        {"missing field", [&] { device.Get("weight"); }, kDevice, "weight", "field not found"},
        {"final field", [&] { device.Set("serial", "S-2"); }, kDevice, "serial", "field is final"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const JavaException& e) {
            EXPECT_EQ(e.ClassName(), c.className) << c.what;
            EXPECT_EQ(e.Member(), c.member) << c.what;
            EXPECT_NE(e.Detail().find(c.detail), std::string::npos) << c.what << ": " << e.what();
            // The full text must contain class and member joined by a dot, such as
            // "test.bridge.Device.vibrate: ".
            EXPECT_NE(std::string(e.what()).find(c.className + "." + c.member + ": "), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

TEST_F(JavaBridgeTest, StaticFieldsReachTheCurrentActivity) {
    JavaClass host(kHost);
    // SetUp does not define kHost. Setting a static field on it is what brings the class into
    // being.
    EXPECT_FALSE(host.Exists());
    host.SetStatic("currentActivity", m_Shared);
    EXPECT_TRUE(host.Exists());
    JavaObject activity = host.GetStatic<JavaObject>("currentActivity");
    EXPECT_EQ(activity, m_Shared);
    EXPECT_EQ(activity.Call<std::string>("getName"), "shared");
    // A subclass reads its superclass's static fields.
    JavaRegistry::DefineClass(kChurn, kHost);
    EXPECT_EQ(JavaClass(kChurn).GetStatic<JavaObject>("currentActivity"), m_Shared);
}

TEST_F(JavaBridgeTest, ListenerCallsFromAStandInThreadArriveAsMethodAndArguments) {
    const struct {
        bool fill;
        std::string method;
        JavaArgs args;
    } cases[] = {{true, "onLoaded", {m_Shared, 3}}, {false, "onFailed", {"no fill"}}};
    for (const auto& c : cases) {
        auto listener = std::make_shared<RecordingListener>();
        m_Shared.Call("load", listener, c.fill);
        auto device = m_Shared.As<FakeDevice>();
        // Joining first makes the listener's records and listenerAnswer readable without a lock.
        // It also leaves worker empty, so the second case can assign a new thread to it.
        device->worker.join();

        ASSERT_EQ(listener->calls.size(), 1u) << c.method;
        EXPECT_EQ(listener->calls[0].first, c.method);
        EXPECT_EQ(listener->calls[0].second, c.args) << JavaValue::Describe(listener->calls[0].second);
        EXPECT_NE(listener->threads[0], std::this_thread::get_id());
        EXPECT_EQ(device->listenerAnswer, JavaValue(true)) << "the listener's result reaches the stand-in";
    }
}

TEST_F(JavaBridgeTest, AThrowingListenerIsLoggedAndAnswersNull) {
    std::vector<std::string> errors;
    // The sink holds a reference to the local errors, so it must be removed before this test
    // returns.
    int sink = engine::Log::AddSink([&errors](engine::LogLevel pLevel, const std::string& pText) {
        if (pLevel == engine::LogLevel::Error) errors.push_back(pText);
    });
    auto listener = JavaProxy::Make(kListener, [](const std::string&, const JavaArgs&) -> JavaValue {
        throw std::runtime_error("boom");
    });
    // The exception must not come out of Call: in real use it would unwind into the code that
    // raised the callback. It becomes one error line and a null answer.
    JavaValue answer = listener->Call("onLoaded", 1);
    engine::Log::RemoveSink(sink);

    EXPECT_TRUE(answer.IsNull());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(kListener + ".onLoaded"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("boom"), std::string::npos) << errors[0];
}

TEST_F(JavaBridgeTest, CallsFromSeveralThreadsWhileClassesComeAndGo) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    std::atomic<int> failures{0};
    std::atomic<bool> stop{false};
    // Registers and removes a class the whole time the callers run.
    std::thread churn([&stop] {
        while (!stop) {
            // No DefineClass comes first: adding a member to an unknown name creates the class, so
            // each round starts from nothing after the RemoveClass of the round before.
            JavaRegistry::AddStatic(kChurn, "ping", {}, [](const JavaArgs&) { return 1; });
            JavaRegistry::SetStatic(kChurn, "ready", true);
            JavaRegistry::RemoveClass(kChurn);
        }
    });
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([t, &failures, this] {
            // Name and field differ per thread, so a value that leaks from one caller to another
            // shows up as a mismatch. With a shared field, one thread could rightly read another's
            // round and be counted as a failure.
            const std::string name = "pad" + std::to_string(t);
            const std::string field = "field" + std::to_string(t);
            for (int round = 0; round < kRounds; ++round) {
                try {
                    JavaObject own = JavaObject::New(kDevice, name);
                    if (own.Call<std::string>("getName") != name) ++failures;
                    // All callers reach the one shared FakeDevice here, and each call that gets
                    // through adds one to vibrations.
                    JavaClass(kDevice).CallStatic<JavaObject>("GetInstance", name).Call("SetVibrator",
                                                                                        std::vector<long long>{0, round}, t);
                    JavaClass(kHost).SetStatic(field, round);
                    if (JavaClass(kHost).GetStatic<int>(field) != round) ++failures;
                } catch (const JavaException&) {
                    ++failures;
                }
                try {
                    JavaClass(kChurn).CallStatic("ping");
                } catch (const JavaException&) {
                    // The class may be gone at this moment; only a clean exception is allowed.
                }
            }
        });
    }
    // The callers finish before stop is set, so classes keep coming and going during all their
    // rounds. Both joins must precede the end of the test, since the threads refer to its locals.
    for (auto& caller : callers) caller.join();
    stop = true;
    churn.join();

    EXPECT_EQ(failures.load(), 0);
    // 4 threads times 300 rounds make 1200 calls; a smaller count would mean some were lost.
    EXPECT_EQ(m_Shared.As<FakeDevice>()->vibrations.load(), kThreads * kRounds);
}

}  // namespace
