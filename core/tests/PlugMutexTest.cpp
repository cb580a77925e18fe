/*
 * Checks that PlugMutex is recursive on one thread but still excludes other threads, that TryLock
 * follows the same rule, and that ProcessLock::Get returns one shared mutex.
 */
#include "core/PlugMutex.h"

#include <gtest/gtest.h>
#include <thread>

TEST(PlugMutex, IsRecursiveOnOneThread)
{
    PlugMutex m;
    m.Lock();
    m.Lock();
    m.Unlock();
    m.Unlock();
    // Reaching this line without hanging is the whole check, because a non-recursive lock would
    // block on the second Lock.
    SUCCEED();
}

TEST(PlugMutex, ExcludesOtherThreads)
{
    PlugMutex m;
    long counter = 0;
    auto work = [&]
    {
        for (int i = 0; i < 100000; ++i)
        {
            // Two nested guards per pass test recursion and exclusion together. The total of
            // 200000 (two threads times 100000) only holds if no two increments overlap.
            PlugLockGuard outer(m);
            PlugLockGuard inner(m);
            counter = counter + 1;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 200000);
}

TEST(PlugMutex, TryLockTakesAFreeOrOwnLockAndNeverAnotherThreads)
{
    PlugMutex m;
    ASSERT_TRUE(m.TryLock());
    EXPECT_TRUE(m.TryLock()); // recursive
    bool other = true;
    // A second thread must fail while this thread holds the lock, even though the lock is
    // recursive for its owner.
    std::thread([&] { other = m.TryLock(); }).join();
    EXPECT_FALSE(other);
    m.Unlock();
    m.Unlock();
    std::thread(
        [&]
        {
            other = m.TryLock();
            if (other)
                m.Unlock();
        })
        .join();
    EXPECT_TRUE(other);
}

TEST(ProcessLock, IsOneLockForTheProcess)
{
    EXPECT_EQ(&ProcessLock::Get(), &ProcessLock::Get());
    PlugLockGuard g(ProcessLock::Get());
    PlugLockGuard again(ProcessLock::Get());
}
