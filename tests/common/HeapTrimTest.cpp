// Space freed between live blocks goes back to the system when asked, so the resident size of a
// long evening follows the live heap.

#include "common/HeapTrim.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_OWN_ALLOCATOR 1
#endif
#endif

namespace {

[[maybe_unused]] qint64 residentBytes() // unused where the test is skipped
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

TEST(HeapTrim, SpaceFreedBetweenLiveBlocksLeavesTheResidentSize)
{
#if !defined(__GLIBC__) || defined(QUORVEL_OWN_ALLOCATOR)
    GTEST_SKIP() << "only glibc's allocator keeps freed space resident";
#else
    constexpr int kBlocks = 16 * 1024;
    constexpr std::size_t kBlockSize = 4000; // 64 MB in all, each block below the mmap threshold
    constexpr qint64 kMiB = 1024 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks;
    blocks.reserve(kBlocks);
    for (int i = 0; i < kBlocks; ++i) {
        blocks.emplace_back(new char[kBlockSize]);
        std::memset(blocks.back().get(), 1, kBlockSize);
    }
    // The newest block stays: the space freed lies inside the heap, where free() leaves it.
    for (int i = 0; i < kBlocks - 1; ++i)
        blocks[i].reset();
    const qint64 before = residentBytes();
    quorvel::releaseFreeHeapPages();
    const qint64 after = residentBytes();
    ASSERT_GT(before, 0);
    EXPECT_GT(before - after, 32 * kMiB) << "resident " << before / kMiB << " MiB, then " << after / kMiB << " MiB";
#endif
}
