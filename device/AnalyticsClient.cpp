/*
 * Queues the game's analytics events in an SQLite table and moves them in batches to a JSON lines
 * file. An event enters through a Java call, Enqueue stamps and inserts it, and SendBatch later
 * copies it to the collector and deletes its row. Until Open succeeds, events wait in memory. One
 * static ClientState holds everything under two locks; where both are held, sendMutex is taken
 * before mutex. Open starts the worker thread that drains the queue; Close joins it, sends what is
 * left and lets go of both files.
 */
#include "device/AnalyticsClient.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/java/JavaRegistry.h"
#include "engine/platform/Files.h"

namespace {

// How long the worker waits between sends when nothing asks it to hurry.
constexpr auto kSendInterval = std::chrono::milliseconds(500);
constexpr size_t kLastShown = 50;
// Events kept in memory while no queue is open (a client never started); older ones give way.
constexpr size_t kMaxPending = 1000;

// Outlives any one Open: pending events, the session and the channel carry over when the queue is
// closed and opened again.
struct ClientState {
    std::mutex mutex;  // the queue connection, the memory queue and the counters
    sqlite3* db = nullptr;
    std::vector<nlohmann::json> pending;  // events from before the queue opened
    std::string session;
    std::string channel;
    bool started = false;
    bool logging = false;
    // Makes the warning about dropped events come once, not for each event past the limit.
    bool dropReported = false;

    std::mutex sendMutex;  // one sender at a time: the collector file and what it holds
    std::string collectorPath;
    // File descriptor, -1 while closed. SendBatch sends nothing when it is negative, so the events
    // stay in the queue.
    int collector = -1;
    // Ids the collector already holds, rebuilt at each Open. SendBatch looks here before writing,
    // so a resent event gets no second line.
    std::unordered_set<std::int64_t> written;
    std::deque<nlohmann::json> last;

    std::thread worker;
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<long long> sent{0};
};

ClientState& State() {
    static ClientState state;
    return state;
}

// Two random values printed as eight hex digits each give 16 characters; the 17th byte is for the
// terminator.
std::string NewSession() {
    std::random_device device;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", device(), device());
    return text;
}

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool Exec(sqlite3* pDb, const char* pSql) {
    char* error = nullptr;
    if (sqlite3_exec(pDb, pSql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    engine::Log::Error(std::string("analytics client: queue statement failed: ") + (error ? error : "?"));
    sqlite3_free(error);
    return false;
}

// Returns the new row's id, or 0 on failure; ids start at 1, so 0 can't be a real one. Both
// callers hold mutex, so no other insert on this connection comes between the step and the read of
// the last row id.
std::int64_t Insert(sqlite3* pDb, const nlohmann::json& pEvent) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(pDb, "INSERT INTO events(body) VALUES(?)", -1, &statement, nullptr) != SQLITE_OK)
        return 0;
    const std::string body = pEvent.dump();
    sqlite3_bind_text(statement, 1, body.c_str(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return ok ? sqlite3_last_insert_rowid(pDb) : 0;
}

// Reads the collector: the ids it holds and its last events. A line cut short by a kill is
// removed, so that its event is written again whole.
void ReadCollector(ClientState& pState) {
    pState.written.clear();
    pState.last.clear();
    std::ifstream in(pState.collectorPath, std::ios::binary);
    if (!in) return;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Only text up to the last newline counts as whole lines. With two lines of 10 bytes and 7
    // bytes of a third, that newline is at 19, complete is 20 and the file is cut from 27 bytes to
    // 20. With no newline at all, complete is 0.
    size_t complete = content.rfind('\n');
    complete = complete == std::string::npos ? 0 : complete + 1;
    if (complete < content.size()) {
        engine::Log::Warning("analytics client: the collector ended in a cut line; it is dropped and sent again");
        std::filesystem::resize_file(pState.collectorPath, complete);
    }
    size_t start = 0;
    // What lies below complete ends in a newline, so find always succeeds here. A line that
    // doesn't parse, or has no integer id, stays in the file but is neither counted nor shown.
    while (start < complete) {
        const size_t end = content.find('\n', start);
        std::string why;
        const auto read = engine::JsonText::Parse(std::string_view(content).substr(start, end - start), why);
        const nlohmann::json event = read ? *read : nlohmann::json();
        start = end + 1;
        if (!event.is_object() || !event.contains("id") || !event["id"].is_number_integer()) continue;
        pState.written.insert(event["id"].get<std::int64_t>());
        pState.last.push_back(event);
        if (pState.last.size() > kLastShown) pState.last.pop_front();
    }
    pState.sent = static_cast<long long>(pState.written.size());
}

// Writes the oldest batch of the queue to the collector and then takes it off the queue;
// the number of queued events it handled.
int SendBatch(ClientState& pState) {
    std::lock_guard send(pState.sendMutex);
    std::vector<std::pair<std::int64_t, std::string>> batch;
    {
        // The rows are copied out and mutex is released before any file work, so Enqueue can go on
        // adding events during the write and the sync.
        std::lock_guard lock(pState.mutex);
        if (!pState.db) return 0;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(pState.db, "SELECT id, body FROM events ORDER BY id LIMIT ?", -1, &statement,
                               nullptr) != SQLITE_OK)
            return 0;
        sqlite3_bind_int(statement, 1, AnalyticsClient::BatchSize);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            batch.emplace_back(sqlite3_column_int64(statement, 0), text ? text : "");
        }
        sqlite3_finalize(statement);
    }
    // A return of 0 ends the callers' loops. With 120 events queued, successive calls return 50,
    // 50, 20 and then 0.
    if (batch.empty() || pState.collector < 0) return 0;

    std::string lines;
    std::vector<nlohmann::json> added;
    for (const auto& [id, body] : batch) {
        // Already in the collector, for instance after a kill between the write and the delete. It
        // stays in batch, so the delete below still removes its row.
        if (pState.written.count(id)) continue;
        // The queue is a file on disk: read with the nesting limit, since the line is written
        // out again below.
        std::string why;
        auto read = engine::JsonText::Parse(body, why);
        // A body that isn't a JSON object is sent as raw text under its own key, so one bad row
        // can't block those behind it.
        nlohmann::json event = read && read->is_object() ? std::move(*read) : nlohmann::json::object({{"unreadable", body}});
        nlohmann::json line = {{"id", id}};
        line.update(event);
        lines += line.dump() + "\n";
        added.push_back(std::move(line));
    }
    size_t done = 0;
    // write may take only part of the data; done keeps the offset from which the next round goes
    // on.
    while (done < lines.size()) {
        const ssize_t n = ::write(pState.collector, lines.data() + done, lines.size() - done);
        if (n <= 0) {
            engine::Log::Error("analytics client: can't write the collector; the events stay queued");
            return 0;
        }
        done += static_cast<size_t>(n);
    }
    // The sync comes before the delete: the other way round, a power loss could take an event that
    // had left the queue but not reached the disk.
    if (!lines.empty()) ::fsync(pState.collector);
    for (nlohmann::json& line : added) {
        pState.written.insert(line["id"].get<std::int64_t>());
        pState.last.push_back(std::move(line));
        if (pState.last.size() > kLastShown) pState.last.pop_front();
    }
    pState.sent = static_cast<long long>(pState.written.size());

    // Rows added meanwhile have higher ids than the batch's last one, so the ranged delete takes
    // just the batch: with ids 7 to 56 read and 57 added since, it stops at 56.
    std::lock_guard lock(pState.mutex);
    if (!pState.db) return static_cast<int>(batch.size());
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(pState.db, "DELETE FROM events WHERE id <= ?", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(statement, 1, batch.back().first);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
    }
    return static_cast<int>(batch.size());
}

// Sleeps until the interval ends or Close wakes it, then drains the queue. Enqueue doesn't signal
// wake, so a new event may wait a full interval. The lock is released before SendBatch, which
// takes mutex itself.
void WorkerLoop() {
    ClientState& s = State();
    for (;;) {
        {
            std::unique_lock lock(s.mutex);
            s.wake.wait_for(lock, kSendInterval, [&s] { return s.stopping; });
            if (s.stopping) return;
        }
        while (SendBatch(s) > 0) {
        }
    }
}

// Call with mutex held, since session and channel are read here. The three keys overwrite any of
// the same name in the event.
nlohmann::json WithContext(nlohmann::json pEvent, ClientState& pState) {
    pEvent["time"] = NowMs();
    pEvent["session"] = pState.session;
    pEvent["channel"] = pState.channel;
    return pEvent;
}

std::vector<std::string> Strings(const engine::JavaValue& pValue) { return pValue.As<std::vector<std::string>>(); }

}  // namespace

void AnalyticsClient::Register() {
    using engine::JavaArgs;
    using engine::JavaRegistry;
    using engine::JavaType;
    const std::string name = JavaClassName;
    JavaRegistry::DefineClass(name);
    JavaRegistry::AddStatic(name, "init", {JavaType::String, JavaType::String}, [](const JavaArgs& pArgs) {
        Init(pArgs[0].As<std::string>(), pArgs[1].As<std::string>());
    });
    JavaRegistry::AddStatic(name, "setLogEnabled", {JavaType::Bool},
                            [](const JavaArgs& pArgs) { SetLogEnabled(pArgs[0].As<bool>()); });
    JavaRegistry::AddStatic(name, "onEvent", {JavaType::String},
                            [](const JavaArgs& pArgs) { OnEvent(pArgs[0].As<std::string>()); });
    JavaRegistry::AddStatic(name, "onEvent", {JavaType::String, JavaType::String}, [](const JavaArgs& pArgs) {
        OnEventLabel(pArgs[0].As<std::string>(), pArgs[1].As<std::string>());
    });
    // Attributes come as two arrays of the same length: names and values.
    JavaRegistry::AddStatic(name, "onEventObject", {JavaType::String, JavaType::StringArray, JavaType::StringArray},
                            [](const JavaArgs& pArgs) {
                                const auto keys = Strings(pArgs[1]);
                                const auto values = Strings(pArgs[2]);
                                nlohmann::json attributes = nlohmann::json::object();
                                // Stops at the shorter array, so a name without a value is left
                                // out. A repeated name keeps its last value.
                                for (size_t i = 0; i < keys.size() && i < values.size(); ++i)
                                    attributes[keys[i]] = values[i];
                                OnEventObject(pArgs[0].As<std::string>(), attributes);
                            });
    JavaRegistry::AddStatic(name, "onPageStart", {JavaType::String},
                            [](const JavaArgs& pArgs) { OnPageStart(pArgs[0].As<std::string>()); });
    JavaRegistry::AddStatic(name, "onPageEnd", {JavaType::String},
                            [](const JavaArgs& pArgs) { OnPageEnd(pArgs[0].As<std::string>()); });
    // The state is made before the exit step is registered, so the step runs while it lives.
    State();
    static bool exitStep = false;
    if (!exitStep) {
        exitStep = true;
        std::atexit([] { Close(); });
    }
}

// The database is prepared on a local handle and the collector is read before s.db is set; until
// then Enqueue keeps putting events in pending. A collector that can't be opened is logged, but
// the result is still true and events stay queued.
bool AnalyticsClient::Open(const std::string& pFolder) {
    Close();
    ClientState& s = State();
    const std::string folder = pFolder.empty() ? engine::Files::PersistentDataPath() : pFolder;
    const std::string queuePath = (std::filesystem::path(folder) / QueueFile).string();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(queuePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        engine::Log::Error("analytics client: can't open the queue " + queuePath + "; events stay in memory");
        // SQLite can hand back a handle even when the open fails, and it has to be closed all the
        // same.
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    // AUTOINCREMENT: an id is never given twice, even after its event left the queue.
    if (!Exec(db, "PRAGMA journal_mode=WAL") || !Exec(db, "PRAGMA synchronous=NORMAL") ||
        !Exec(db, "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT NOT NULL)")) {
        sqlite3_close(db);
        return false;
    }

    std::lock_guard send(s.sendMutex);
    s.collectorPath = (std::filesystem::path(folder) / CollectorFile).string();
    ReadCollector(s);
    s.collector = ::open(s.collectorPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (s.collector < 0) engine::Log::Error("analytics client: can't open the collector " + s.collectorPath);
    // A queue started afresh next to an old collector must not give out ids it already holds.
    std::int64_t highest = 0;
    for (std::int64_t id : s.written) highest = std::max(highest, id);
    if (highest > 0) {
        // sqlite_sequence has no row for events until a first insert, so a placeholder makes one
        // for the update. With ids up to 120 in the collector and a new queue, the placeholder
        // takes 1, seq is raised to 120 and the next event gets 121. Without this, SendBatch would
        // take new events 1 to 120 for ones already written.
        Exec(db, "INSERT INTO events(body) VALUES('{}')");
        const std::string bump = "UPDATE sqlite_sequence SET seq = max(seq, " + std::to_string(highest) +
                                 ") WHERE name = 'events'; DELETE FROM events WHERE body = '{}'";
        Exec(db, bump.c_str());
    }

    std::lock_guard lock(s.mutex);
    s.db = db;
    if (s.session.empty()) s.session = NewSession();
    // Waiting events go in first and under the lock, so they get lower ids than events that come
    // after opening.
    for (const nlohmann::json& event : s.pending) Insert(db, event);
    s.pending.clear();
    s.stopping = false;
    // The Close at the top has joined any earlier thread; assigning over one still joinable would
    // end the program.
    s.worker = std::thread(WorkerLoop);
    return true;
}

// The worker is joined with no lock held, because it needs both to finish its round, and only then
// is the rest sent on this thread. A call with no queue open returns at once, so Open,
// ResetForTests and the exit step can call it at any time.
void AnalyticsClient::Close() {
    ClientState& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (!s.db) return;
        s.stopping = true;
    }
    s.wake.notify_all();
    if (s.worker.joinable()) s.worker.join();
    while (SendBatch(s) > 0) {
    }
    std::lock_guard send(s.sendMutex);
    std::lock_guard lock(s.mutex);
    sqlite3_close(s.db);
    s.db = nullptr;
    if (s.collector >= 0) ::close(s.collector);
    s.collector = -1;
}

// The lock ends before Open, which takes the same non-recursive mutex. With the queue already
// open, a call only updates the channel and the started flag; events queued earlier keep the
// channel they were stamped with.
void AnalyticsClient::Init(const std::string& pAppKey, const std::string& pChannel) {
    ClientState& s = State();
    {
        std::lock_guard lock(s.mutex);
        s.channel = pChannel;
        s.started = !pAppKey.empty();
        if (s.db) return;
    }
    Open();
}

void AnalyticsClient::SetLogEnabled(bool pEnabled) {
    std::lock_guard lock(State().mutex);
    State().logging = pEnabled;
}

void AnalyticsClient::OnEvent(const std::string& pId) { Enqueue({{"kind", "event"}, {"key", pId}}); }

void AnalyticsClient::OnEventLabel(const std::string& pId, const std::string& pLabel) {
    Enqueue({{"kind", "event"}, {"key", pId}, {"value", pLabel}});
}

void AnalyticsClient::OnEventObject(const std::string& pId, const nlohmann::json& pAttributes) {
    Enqueue({{"kind", "event"}, {"key", pId}, {"attributes", pAttributes}});
}

void AnalyticsClient::OnPageStart(const std::string& pPage) { Enqueue({{"kind", "page_start"}, {"key", pPage}}); }

void AnalyticsClient::OnPageEnd(const std::string& pPage) { Enqueue({{"kind", "page_end"}, {"key", pPage}}); }

std::int64_t AnalyticsClient::Enqueue(nlohmann::json pEvent) {
    ClientState& s = State();
    std::lock_guard lock(s.mutex);
    // Made here if no Open has run yet, so events from before and after opening share one session.
    if (s.session.empty()) s.session = NewSession();
    nlohmann::json event = WithContext(std::move(pEvent), s);
    if (s.logging) engine::Log::Info("analytics client: queued " + event.dump());
    if (!s.db) {
        // At the limit the oldest event gives way: event 1001 pushes out event 1.
        if (s.pending.size() >= kMaxPending) {
            if (!s.dropReported)
                engine::Log::Warning("analytics client: not started; only the latest events are kept");
            s.dropReported = true;
            s.pending.erase(s.pending.begin());
        }
        s.pending.push_back(std::move(event));
        return 0;
    }
    const std::int64_t id = Insert(s.db, event);
    if (id == 0) {
        engine::Log::Error("analytics client: the queue refused an event; it is kept in memory");
        // The next Open tries to put it on the queue again.
        s.pending.push_back(std::move(event));
    }
    return id;
}

void AnalyticsClient::Flush() {
    while (SendBatch(State()) > 0) {
    }
}

nlohmann::json AnalyticsClient::Snapshot() {
    ClientState& s = State();
    long long queued = 0;
    {
        std::lock_guard lock(s.mutex);
        queued = static_cast<long long>(s.pending.size());
        sqlite3_stmt* statement = nullptr;
        if (s.db && sqlite3_prepare_v2(s.db, "SELECT COUNT(*) FROM events", -1, &statement, nullptr) == SQLITE_OK) {
            if (sqlite3_step(statement) == SQLITE_ROW) queued += sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
    }
    // Taken only after mutex is free again: SendBatch holds sendMutex while it asks for mutex, so
    // holding them the other way round here could deadlock.
    std::lock_guard send(s.sendMutex);
    nlohmann::json last = nlohmann::json::array();
    for (const nlohmann::json& event : s.last) last.push_back(event);
    return {{"queued", queued}, {"sent", s.sent.load()}, {"last", last}};
}

// written, last and sent can be dropped because the next Open reads them back from the collector.
void AnalyticsClient::ResetForTests() {
    Close();
    ClientState& s = State();
    std::lock_guard send(s.sendMutex);
    std::lock_guard lock(s.mutex);
    s.pending.clear();
    s.session.clear();
    s.channel.clear();
    s.started = false;
    s.logging = false;
    s.dropReported = false;
    s.written.clear();
    s.last.clear();
    s.sent = 0;
}
