/*
 * Checks a worker that runs posted functions on its own thread, driving it through post(),
 * waitUntilIdle() and destruction. Cross-thread order is shown without sleeps: latches hold a job
 * at a known point, and EventClock stamps taken on different threads are compared afterwards. Jobs
 * write into locals of the test, so a test waits for idle before it reads those results or lets
 * the locals go. A deadlock or lost wake-up shows as a hang, not as a failed expectation.
 */
#include "util/QVRSingleFunctionWorkThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
/** Stamps events with a global order, to compare when things happened on
    different threads without timing them. */
struct EventClock
{
    // Stamps start at 1, so a variable still holding 0 means its event never happened.
    std::atomic<int> now { 0 };
    int tick() { return ++now; }
};

TEST (QVRSingleFunctionWorkThread, IdleWaitOnAFreshWorkerReturnsAtOnce)
{
    QVRSingleFunctionWorkThread worker;
    worker.waitUntilIdle();
}

TEST (QVRSingleFunctionWorkThread, PostReturnsBeforeTheJobRunsAndTheJobRunsOnTheWorker)
{
    QVRSingleFunctionWorkThread worker;
    std::latch gate (1);
    std::atomic<bool> finished { false };
    std::atomic<std::thread::id> jobThread {};

    // The job cannot finish before the gate opens, and only this thread opens it:
    // a post that waited for the job would never return.
    worker.post ([&] {
        gate.wait();
        jobThread = std::this_thread::get_id();
        finished = true;
    });
    // Must not return from the test on failure: the job is still blocked on the gate, and the
    // worker, declared first, is destroyed after the latch.
    EXPECT_FALSE (finished);

    gate.count_down();
    worker.waitUntilIdle();
    EXPECT_TRUE (finished);
    EXPECT_NE (jobThread.load(), std::this_thread::get_id());
}

TEST (QVRSingleFunctionWorkThread, JobsRunInPostingOrder)
{
    QVRSingleFunctionWorkThread worker;
    // Needs no lock: jobs run one after another on the worker, and this thread reads only after
    // waitUntilIdle().
    std::vector<int> order;
    for (int i = 0; i < 100; ++i)
        worker.post ([&order, i] { order.push_back (i); });
    worker.waitUntilIdle();

    ASSERT_EQ (order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (order[size_t (i)], i);
}

TEST (QVRSingleFunctionWorkThread, SecondPostReturnsOnlyAfterTheFirstJobHasFinished)
{
    QVRSingleFunctionWorkThread worker;
    EventClock clock;
    std::atomic<int> firstJobEnded { 0 }, secondPostReturned { 0 }, secondJobRan { 0 };
    std::latch firstStarted (1), gate (1), posterStarting (1);

    worker.post ([&] {
        firstStarted.count_down();
        gate.wait();
        firstJobEnded = clock.tick();
    });
    firstStarted.wait();

    // The second post blocks until the gate opens, and this thread opens it, so posting from here
    // would deadlock.
    std::thread poster ([&] {
        posterStarting.count_down();
        worker.post ([&] { secondJobRan = clock.tick(); });
        secondPostReturned = clock.tick();
    });
    posterStarting.wait();
    gate.count_down();
    poster.join();
    // The join shows only that the second post returned; its job may not have run yet.
    worker.waitUntilIdle();

    // The first job takes stamp 1; the second post's return and the second job take 2 and 3 in
    // either order, so those two are not compared.
    EXPECT_LT (firstJobEnded, secondPostReturned);
    EXPECT_LT (firstJobEnded, secondJobRan);
}

TEST (QVRSingleFunctionWorkThread, LastJobKeepsItsCapturesUntilTheNextPostOrDestruction)
{
    auto worker = std::make_unique<QVRSingleFunctionWorkThread>();
    auto first = std::make_shared<int> (1);
    std::weak_ptr<int> firstWatch = first;
    // Moving the pointer in leaves the job as sole owner, so the weak pointer expires exactly when
    // the worker drops the function.
    worker->post ([captured = std::move (first)] { (void) *captured; });
    worker->waitUntilIdle();
    EXPECT_FALSE (firstWatch.expired());

    auto second = std::make_shared<int> (2);
    std::weak_ptr<int> secondWatch = second;
    worker->post ([captured = std::move (second)] { (void) *captured; });
    EXPECT_TRUE (firstWatch.expired()); // replaced by the post, on this thread
    worker->waitUntilIdle();
    EXPECT_FALSE (secondWatch.expired());

    worker.reset();
    EXPECT_TRUE (secondWatch.expired());
}

TEST (QVRSingleFunctionWorkThread, DestructorWaitsForTheRunningJob)
{
    auto worker = std::make_unique<QVRSingleFunctionWorkThread>();
    EventClock clock;
    std::atomic<int> jobEnded { 0 }, destroyed { 0 };
    std::latch started (1), gate (1), destroyerStarting (1);

    worker->post ([&] {
        started.count_down();
        gate.wait();
        jobEnded = clock.tick();
    });
    started.wait();

    std::thread destroyer ([&] {
        destroyerStarting.count_down();
        worker.reset();
        destroyed = clock.tick();
    });
    destroyerStarting.wait();
    gate.count_down();
    destroyer.join();

    // A stamp of 0 would satisfy the next check even if the job had never finished.
    EXPECT_GT (jobEnded, 0);
    EXPECT_LT (jobEnded, destroyed);
}

struct FailingJobCase
{
    // Becomes the test name's suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void()> job;
};

class QVRSingleFunctionWorkThreadFailingJob : public ::testing::TestWithParam<FailingJobCase>
{
};

// An exception that escapes a thread's function calls std::terminate, so one the worker let
// through would end the whole test run.
TEST_P (QVRSingleFunctionWorkThreadFailingJob, WorkerGoesIdleAndRunsTheNextJob)
{
    QVRSingleFunctionWorkThread worker;
    worker.post (GetParam().job);
    worker.waitUntilIdle(); // would hang if busy stayed set

    std::atomic<bool> ran { false };
    worker.post ([&] { ran = true; });
    worker.waitUntilIdle();
    EXPECT_TRUE (ran);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, QVRSingleFunctionWorkThreadFailingJob,
    ::testing::Values (FailingJobCase { "ThrowsStdException", [] { throw std::runtime_error ("job failed"); } },
                       FailingJobCase { "ThrowsSomethingElse", [] { throw 42; } },
                       FailingJobCase { "Empty", std::function<void()>() }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (QVRSingleFunctionWorkThread, PostersAndIdleWaitersOnSeveralThreadsNeverMissAWakeUp)
{
    // The audio thread posts while the message thread waits for idle: with one
    // condition for all of them, a wake-up meant for one kind of waiter must not
    // strand the other. A lost wake-up shows as a hang.
    QVRSingleFunctionWorkThread worker;
    constexpr int jobsPerPoster = 2000;
    std::atomic<int> jobsRun { 0 };
    std::atomic<bool> postersDone { false };

    auto postMany = [&] {
        for (int i = 0; i < jobsPerPoster; ++i)
            worker.post ([&] { ++jobsRun; });
    };

    std::thread posterA (postMany), posterB (postMany);
    std::thread idleWaiter ([&] {
        while (! postersDone)
            worker.waitUntilIdle();
    });

    posterA.join();
    posterB.join();
    // Set only after both joins, so the idle waiter keeps competing with the posters until the
    // last post has returned.
    postersDone = true;
    idleWaiter.join();
    worker.waitUntilIdle();

    EXPECT_EQ (jobsRun, 2 * jobsPerPoster);
}
} // namespace
