#pragma once
// One program at a time drives a card of the maker's: the windowed program,
// kx4160-check and the station each hold a lock per card number for as
// long as they drive it, so that a second one says so instead of writing the
// same registers at once. The simulated card needs none: each program has
// its own.
//
// The lock is a file the system locks for its holder and releases when the
// holder ends, however it ends (Linux: /run/lock, else the temporary folder,
// with flock; Windows: a named mutex in the global namespace). Beside it the
// holder leaves a way to ask it to come to the front: a FIFO in the user's
// runtime folder (only the same user can reach it), a named event on
// Windows.
#include <memory>
#include <string>

namespace kx {

class CardLock {
public:
    enum class Outcome { Held, Busy, Failed };

    CardLock(const CardLock&) = delete;
    CardLock& operator=(const CardLock&) = delete;
    ~CardLock();

    // Takes card `cardNo`'s lock for `program`. Held: `*lock` holds it.
    // Busy: another program holds it; `*holder` names it where it could be
    // told ("kx4160-test, process 1234"), and it was asked to come to the
    // front. Failed: the lock could not be made (`*error` says why).
    static Outcome take(int cardNo, const std::string& program, std::unique_ptr<CardLock>* lock,
                        std::string* holder, std::string* error);

    // The same for a station: one station at a time per backend ("sim",
    // "maker") and card number, for as long as it runs, so that two never
    // take turns at one card. Apart from the card's own lock, which the
    // station's runs take as any program's do.
    static Outcome takeStation(const std::string& backend, int cardNo, const std::string& program,
                               std::unique_ptr<CardLock>* lock, std::string* holder, std::string* error);

    int cardNo() const { return cardNo_; }

    // What a holder with windows watches: readable (Linux) or signalled
    // (Windows, an event HANDLE) when another program asked it to come to
    // the front; -1 / null where there is none. Clear it with takeRaiseRequests().
    int raiseRequestFd() const { return raiseFd_; }
    void* raiseRequestEvent() const { return raiseEvent_; }
    void takeRaiseRequests() const;

    // Where card `cardNo`'s lock lies (Linux), or its mutex's name (Windows),
    // and a station's for the backend and card.
    static std::string lockName(int cardNo);
    static std::string stationLockName(const std::string& backend, int cardNo);

private:
    CardLock() = default;
    // `lockId` the lock's own name ("kx4160-card-1"): that of its file, FIFO, mutex and event.
    static Outcome takeNamed(const std::string& lockId, int cardNo, const std::string& program,
                             std::unique_ptr<CardLock>* lock, std::string* holder, std::string* error);

    int cardNo_ = 0;
    int raiseFd_ = -1;
    void* raiseEvent_ = nullptr;
#ifdef _WIN32
    void* mutex_ = nullptr;
#else
    int fd_ = -1;
    int raiseWriteFd_ = -1; // kept open so that the FIFO never reads as ended
    std::string raisePath_;
#endif
};

} // namespace kx
