#pragma once
// The station's reads of the results store on a thread of their own, one
// after another in the order asked: a PostgreSQL round trip, or a SQLite
// file another bench holds locked, never stalls the window. Each answer is
// handed back on the window's thread.
#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "store/Store.h"

namespace kx::station {

class StoreReader : public QObject {
    Q_OBJECT
public:
    // `store` outlives the reader.
    explicit StoreReader(store::Store& store, QObject* parent = nullptr);
    // Waits for the read under way; the reads not begun are dropped.
    ~StoreReader() override;

    // Runs `question` with the store on the reader's thread, then `answer`
    // with its result on the thread that made the reader.
    template <class T>
    void ask(std::function<T(store::Store&)> question, std::function<void(T)> answer)
    {
        post([question = std::move(question), answer = std::move(answer)](store::Store& s) -> std::function<void()> {
            auto result = std::make_shared<T>(question(s));
            return [answer, result] { answer(std::move(*result)); };
        });
    }

    // Reads asked whose answers have not been handed back yet.
    int pending() const { return pending_; }

private:
    using Job = std::function<std::function<void()>(store::Store&)>;
    void post(Job job);
    void work();

    store::Store& store_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    int pending_ = 0; // the window's thread's alone
    std::thread thread_;
};

} // namespace kx::station
