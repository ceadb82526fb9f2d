// Group commit over the player store: calls run on the store one at a time, each inside a
// savepoint of one open transaction, and the transaction is committed (one fsync under
// synchronous=FULL) by the call that finds no other call waiting for the store, or that fills
// the batch. While a commit is on its way to the disk the calls arriving queue up, and they
// form the next batch. Run returns only when the commit that holds the call's changes is on
// disk, so an answer never goes out for a change that a crash could still take back. A call
// that changed nothing returns at once, unless it read something that others of its batch
// wrote (the store tells): then it waits for their commit too.
//
// A call that throws has its own changes rolled back and the exception passed on; the others'
// stay. A failed commit (or a transaction SQLite abandoned) fails every call of that batch
// with StoreFailure, and the store forgets what it kept in memory.
//
// Thread-safe; it has no thread of its own. The store must outlive it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "server/player_store.h"

namespace server {

class CommitGroup {
  public:
    explicit CommitGroup(PlayerStore& store);
    /// Commits what is still open.
    ~CommitGroup();
    CommitGroup(const CommitGroup&) = delete;
    CommitGroup& operator=(const CommitGroup&) = delete;

    /// Runs `work` alone on the store and returns once its changes are durable. Rethrows what
    /// `work` threw; throws StoreFailure when the transaction or its commit failed.
    void Run(const std::function<void(PlayerStore&)>& work);

    /// Batches whose commit failed or whose transaction was lost.
    std::uint64_t FailedBatches() const { return _failedBatches.load(); }

  private:
    /// The calls of one transaction.
    struct Batch {
        enum Outcome : int { kOpen, kDurable, kLost };
        int calls = 0;
        /// Waited on without a lock, so that a settled batch wakes its calls at once and none
        /// of them queues for a mutex on the way out.
        std::atomic<int> outcome = kOpen;
    };

    /// Runs `work` in a savepoint of the open transaction; what it threw, if anything.
    /// Runs `work` in a savepoint of the open transaction; what it threw, if anything. Sets
    /// `wrote` when it changed rows, even if they were rolled back.
    std::exception_ptr RunInSavepoint(const std::function<void(PlayerStore&)>& work, bool& wrote);
    /// Commits the open batch and wakes its calls.
    void CommitBatch();
    /// Settles the open batch as lost, after SQLite abandoned its transaction.
    void LoseBatch();

    PlayerStore& _store;
    /// Calls waiting for the store; the last of a burst commits.
    std::atomic<int> _queued = 0;
    std::atomic<std::uint64_t> _failedBatches = 0;
    /// Held by the one user of the store; guards what follows.
    std::mutex _storeMutex;
    bool _open = false;  // a transaction is open
    std::shared_ptr<Batch> _current;
};

}  // namespace server
