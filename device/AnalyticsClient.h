#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// The phone's analytics client, as the game reaches it through the Java bridge. Like a real
// client it queues every event on the phone and sends it later: each event is appended to a
// durable queue (SQLite, "analytics.sqlite3" in the data folder, apart from the game's
// settings), and a worker thread sends the queue in batches to a local collector file,
// "analytics.jsonl", one JSON object per event. An event leaves the queue only once it is
// written; every event carries an id and the collector never takes an id twice, so a kill at
// any moment loses no queued event and writes none twice. The application key given at start
// is used to tell whether the client runs and is never written anywhere.
class AnalyticsClient {
public:
    // The Java class the game calls.
    static constexpr const char* JavaClassName = "com.ballsort.analytics.AnalyticsAgent";
    static constexpr const char* QueueFile = "analytics.sqlite3";
    static constexpr const char* CollectorFile = "analytics.jsonl";
    // Most events one send writes.
    static constexpr int BatchSize = 50;

    // Registers the Java class with the bridge.
    static void Register();

    // Opens the queue and the collector in pFolder (the data folder when empty) and starts the
    // worker. Events queued before this wait in memory and are queued on opening. False when
    // the queue can't be opened; events are then kept in memory only.
    static bool Open(const std::string& pFolder = "");
    // Sends what is queued, stops the worker and closes the queue.
    static void Close();

    // Java calls: start with the application key and channel, the client's own logging, an
    // event by id, with a label, with attributes, page begin and end.
    static void Init(const std::string& pAppKey, const std::string& pChannel);
    static void SetLogEnabled(bool pEnabled);
    static void OnEvent(const std::string& pId);
    static void OnEventLabel(const std::string& pId, const std::string& pLabel);
    static void OnEventObject(const std::string& pId, const nlohmann::json& pAttributes);
    static void OnPageStart(const std::string& pPage);
    static void OnPageEnd(const std::string& pPage);

    // Puts one event ("key" and "value" or "attributes"; time, session and channel are added)
    // on the queue; its id, or 0 when it is only kept in memory.
    static std::int64_t Enqueue(nlohmann::json pEvent);
    // Sends everything queued now, on the calling thread, and waits for the worker's batch.
    static void Flush();

    // {"queued": n, "sent": n, "last": [the last 50 events as written]}.
    static nlohmann::json Snapshot();
    // Forgets the in-memory state (tests); the files stay.
    static void ResetForTests();
};
