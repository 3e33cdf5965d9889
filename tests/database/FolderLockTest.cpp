/*
 * Tests CFolderLock: one holder per folder and lock kind. TryOnce reports either held or taken
 * elsewhere, Block waits until the holder releases, and the exclusion holds across processes as
 * well as threads.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "database/CFolderLock.h"
#include "support/TempDir.h"

using database::CFolderLock;

TEST(FolderLockTest, OneHolderPerFolderAndKind)
{
    testsupport::TempDir folder;
    CFolderLock update(folder.path(), CFolderLock::Kind::Update, CFolderLock::Wait::TryOnce);
    ASSERT_TRUE(update.IsHeld());
    CFolderLock second(folder.path(), CFolderLock::Kind::Update, CFolderLock::Wait::TryOnce);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_TRUE(second.IsTakenElsewhere());
    // The other kind is another lock.
    CFolderLock catalogue(folder.path(), CFolderLock::Kind::Catalogue, CFolderLock::Wait::TryOnce);
    EXPECT_TRUE(catalogue.IsHeld());

    // A folder that does not exist gives neither state, so a failure is told apart from
    // contention.
    CFolderLock nowhere(folder.file("missing"), CFolderLock::Kind::Update, CFolderLock::Wait::TryOnce);
    EXPECT_FALSE(nowhere.IsHeld());
    EXPECT_FALSE(nowhere.IsTakenElsewhere());
}

TEST(FolderLockTest, BlockingWaitEndsWhenTheHolderGoes)
{
    testsupport::TempDir folder;
    // Held through a unique_ptr so reset can release it while the waiter is still blocked.
    auto holder = std::make_unique<CFolderLock>(folder.path(), CFolderLock::Kind::Catalogue, CFolderLock::Wait::Block);
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        CFolderLock lock(folder.path(), CFolderLock::Kind::Catalogue, CFolderLock::Wait::Block);
        taken = lock.IsHeld();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken.load()); // still waiting: a lock that let it through would have set it
    holder.reset();
    waiter.join();
    EXPECT_TRUE(taken.load());
}

TEST(FolderLockTest, AnotherProcessHoldsItToo)
{
    testsupport::TempDir folder;
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    // The ready pipe tells the parent that the child holds the lock; the release pipe keeps the
    // child holding it until the parent writes.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CFolderLock lock(folder.path(), CFolderLock::Kind::Update, CFolderLock::Wait::Block);
        char byte = lock.IsHeld() ? '1' : '0';
        (void)!write(ready[1], &byte, 1);
        (void)!read(release[0], &byte, 1);
        // _exit ends the child without running exit handlers or the destructors it inherited from
        // the test process.
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    {
        CFolderLock mine(folder.path(), CFolderLock::Kind::Update, CFolderLock::Wait::TryOnce);
        EXPECT_TRUE(mine.IsTakenElsewhere());
    }
    ASSERT_EQ(write(release[1], "x", 1), 1);
    int status = 0;
    // Waiting for the child to end makes sure its lock is released before the final attempt.
    waitpid(child, &status, 0);
    CFolderLock mine(folder.path(), CFolderLock::Kind::Update, CFolderLock::Wait::TryOnce);
    EXPECT_TRUE(mine.IsHeld());
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}
