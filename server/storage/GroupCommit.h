#pragma once

#include <algorithm>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "server/metrics/Histogram.h"
#include "server/storage/StorageResult.h"

namespace propwash::server {

// Group commit over one writer connection: writes that arrive while a batch is being committed
// wait and then go together in the next transaction, so one sync serves many callers. The storage
// commits a batch (one transaction, a savepoint per write, its own SQL); this queues the writes,
// hands the turn to commit from one caller to the next (each waiter is woken alone, not all at
// once) and answers every caller exactly once.
// `WorkType` is what one write hands the committer: by default a function run on the connection.
template <class Connection, class WorkType = std::function<StorageStatus(Connection&)>>
class GroupCommit {
public:
    using Work = WorkType;
    enum class Turn { Finished, Commit };
    // A write waiting for a group commit. The queue and then the committing batch own it; its caller
    // holds only the future, so answering never touches memory the caller may already have left.
    struct Pending {
        const Work* work = nullptr;
        StorageStatus* status = nullptr;  // the caller's; final before its turn is answered
        std::string lockKey;              // what the write locks first, for a committer that orders by it
        bool runAgain = false;            // set by the committer: a later transaction may well succeed
        std::promise<Turn> turn;
        bool toldToCommit = false;
    };
    // Runs a batch in one transaction; each write's status is final when it returns, and runAgain
    // set on those worth another transaction. It must not throw.
    using BatchCommitter = std::function<void(std::vector<Pending>& batch)>;

    // A write marked runAgain runs at most `maxRuns` times, each time in a transaction of its own
    // after the batch that refused it has committed.
    explicit GroupCommit(BatchCommitter commit, int maxRuns = 1) : _commit(std::move(commit)), _maxRuns(maxRuns) {}

    // Runs `work` in a write transaction: durable when it returns Ok, undone otherwise.
    StorageStatus Run(const Work& work, const std::string& lockKey = std::string()) {
        StorageStatus status = StorageStatus::Failed;
        std::future<Turn> turn;
        bool commitNow = false;
        {
            std::lock_guard lock(_mutex);
            Pending& write = _pending.emplace_back();
            write.work = &work;
            write.status = &status;
            write.lockKey = lockKey;
            turn = write.turn.get_future();
            commitNow = !_committing;
            _committing = true;
        }
        // While a commit is under way, writes queue up; the committer then hands the turn to the
        // first of them, which commits them all in one transaction.
        if (commitNow || turn.get() == Turn::Commit) CommitQueue();
        return status;
    }

    // How many writes each transaction carried.
    const Histogram& BatchSizes() const { return _batchSizes; }

private:
    // Commits everything queued (the caller's own write included) and the writes worth another
    // run, hands the turn to the first write queued meanwhile, then answers the rest of the batch.
    void CommitQueue() {
        std::vector<Pending> batch;
        {
            std::lock_guard lock(_mutex);
            batch.swap(_pending);
        }
        for (int run = 1;; ++run) {
            _batchSizes.Observe(static_cast<double>(batch.size()));
            _commit(batch);
            auto again = std::stable_partition(batch.begin(), batch.end(), [&](const Pending& write) {
                return !write.runAgain || run >= _maxRuns;
            });
            if (again == batch.end()) break;
            std::vector<Pending> next(std::make_move_iterator(again), std::make_move_iterator(batch.end()));
            batch.erase(again, batch.end());
            AnswerFinished(batch);
            batch = std::move(next);
        }
        {
            std::lock_guard lock(_mutex);
            if (_pending.empty()) {
                _committing = false;
            } else {
                _pending.front().toldToCommit = true;
                _pending.front().turn.set_value(Turn::Commit);
            }
        }
        AnswerFinished(batch);
    }

    // The committer's own write was told to commit already: its promise is used.
    static void AnswerFinished(std::vector<Pending>& writes) {
        for (Pending& done : writes) {
            if (!done.toldToCommit) done.turn.set_value(Turn::Finished);
        }
    }

    BatchCommitter _commit;
    int _maxRuns;
    std::mutex _mutex;
    std::vector<Pending> _pending;
    bool _committing = false;  // a caller is committing; the others queue and wait for their turn
    Histogram _batchSizes{Histogram::BatchSizeBounds()};
};

}  // namespace propwash::server
