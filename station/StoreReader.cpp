/*
 * Questions run one at a time on a worker thread, and each answer travels back as a queued event
 * to the thread the reader lives in. The mutex covers the job queue and the stop flag.
 */
#include "station/StoreReader.h"

namespace kx::station {

// thread_ is declared last, so the mutex, queue and flag already exist when work() starts using
// them.
StoreReader::StoreReader(store::Store& store, QObject* parent)
    : QObject(parent), store_(store), thread_([this] { work(); })
{
}

StoreReader::~StoreReader()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    thread_.join();
}

void StoreReader::post(Job job)
{
    ++pending_;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void StoreReader::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs with the lock released, so post() does not wait for a slow read.
        std::function<void()> answer = job(store_);
        // Dropped with the reader when it is gone before the answer is handed back.
        QMetaObject::invokeMethod(
            this,
            [this, answer = std::move(answer)] {
                --pending_;
                answer();
            },
            Qt::QueuedConnection);
    }
}

} // namespace kx::station
