/*
 * Packs consecutive calls on one store into a shared transaction and tells each waiting caller how
 * that transaction ended. A call takes the store mutex, runs its work in a savepoint, commits the
 * batch if the duty falls to it, and then waits outside the mutex on the batch it joined. Settling
 * a batch puts a fresh one in its place; the shared pointers keep the old one alive for callers
 * still waiting on it.
 */
#include "server/commit_group.h"

#include <exception>
#include <utility>

namespace server {

namespace {

// Under a steady stream of calls the store is never idle; a batch is committed after this
// many calls at the latest, so that none waits for long.
constexpr int kMaxBatchCalls = 256;

}  // namespace

CommitGroup::CommitGroup(PlayerStore& store) : _store(store), _current(std::make_shared<Batch>()) {}

CommitGroup::~CommitGroup() {
    std::lock_guard storeLock(_storeMutex);
    CommitBatch();
}

void CommitGroup::Run(const std::function<void(PlayerStore&)>& work) {
    // Counted before the mutex is requested and discounted once it is held, so a nonzero count
    // means another call will follow and can take over the commit.
    ++_queued;
    std::shared_ptr<Batch> mine;
    std::exception_ptr failure;
    {
        std::lock_guard storeLock(_storeMutex);
        --_queued;
        bool wrote = false;
        failure = RunInSavepoint(work, wrote);
        if (_open && !_store.InTransaction()) {
            // SQLite gave the transaction up after a failure: the whole batch is gone.
            LoseBatch();
            if (!failure) {
                failure = std::make_exception_ptr(StoreFailure("the transaction was lost"));
            }
        } else {
            ++_current->calls;
            if (wrote || _store.ReadUncommitted()) {
                mine = _current;
            }
            if (_queued.load() == 0 || _current->calls >= kMaxBatchCalls) {
                CommitBatch();
            }
        }
    }
    if (mine) {
        mine->outcome.wait(Batch::kOpen);
        // A lost batch outranks whatever the work itself threw: the caller gets StoreFailure.
        if (mine->outcome.load() != Batch::kDurable) {
            failure = std::make_exception_ptr(StoreFailure("the commit of this call failed"));
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

std::exception_ptr CommitGroup::RunInSavepoint(const std::function<void(PlayerStore&)>& work,
                                               bool& wrote) {
    try {
        if (!_open) {
            _store.Begin();
            _open = true;
        }
        const std::int64_t before = _store.ChangeCount();
        _store.Savepoint();
        try {
            work(_store);
            _store.Release();
        } catch (...) {
            // Read before the rollback and compared with the count from before the savepoint, so
            // that undone writes still count.
            wrote = _store.ChangeCount() != before;
            _store.RollbackToSavepoint();
            throw;
        }
        wrote = _store.ChangeCount() != before;
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

void CommitGroup::CommitBatch() {
    const auto batch = std::exchange(_current, std::make_shared<Batch>());
    bool durable = true;
    if (_open) {
        // Cleared before the attempt, so that after a failed commit the next call begins a
        // transaction of its own.
        _open = false;
        try {
            _store.Commit();
        } catch (const StoreFailure&) {
            durable = false;
            ++_failedBatches;
        }
    }
    batch->outcome.store(durable ? Batch::kDurable : Batch::kLost);
    batch->outcome.notify_all();
}

void CommitGroup::LoseBatch() {
    _store.Rollback();
    _open = false;
    ++_failedBatches;
    const auto batch = std::exchange(_current, std::make_shared<Batch>());
    batch->outcome.store(Batch::kLost);
    batch->outcome.notify_all();
}

}  // namespace server
