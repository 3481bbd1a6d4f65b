/*
 * Checks that LargeBlockRelease::enable() makes the allocator hand large freed blocks back to the
 * system. One test allocates and frees three screen-sized images and measures resident memory
 * through /proc. The other uses glibc's mallinfo2 count of mapped blocks to see which allocation
 * sizes get a mapping of their own.
 */
#include "platform/LargeBlockRelease.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Returns the VmRSS figure in kilobytes, for example "VmRSS:   51234 kB" gives 51234. It returns
// -1 when the file can't be opened or has no such line. In sanitizer builds the only caller skips,
// hence the attribute.
[[maybe_unused]] qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

TEST(LargeBlockReleaseTest, EveryFreedScreenPictureIsGivenBackNotOnlyTheFirst)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator has thresholds of its own";
#else
    ASSERT_TRUE(LargeBlockRelease::enable());
    const qint64 before = residentKilobytes();
    ASSERT_GT(before, 0);
    // A frozen 2880 x 1800 display, touched in full, three times over: the
    // first one freed is what used to make the allocator keep the later ones.
    for (int capture = 0; capture < 3; ++capture) {
        QImage picture(2880, 1800, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
    }
    // One picture is 2880 × 1800 × 4 / 1024 = 20,250 KB. Growth across all three must stay under
    // half of that, 10,125 KB.
    const qint64 picture = 2880 * 1800 * 4 / 1024;
    EXPECT_LT(residentKilobytes() - before, picture / 2);
#endif
}

TEST(LargeBlockReleaseTest, AScreenPictureIsMappedOnItsOwnWhileWhatRecognitionAllocatesStaysInTheHeap)
{
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc's own allocator maps blocks by this threshold";
#else
    ASSERT_TRUE(LargeBlockRelease::enable());
    const struct {
        const char *what;
        qsizetype bytes;
        bool mapped;
    } cases[] = {
        {"the smallest frozen display, 1440 x 900", 1440 * 900 * 4, true},
        {"a block a little over 4 MB", (qsizetype(4) << 20) + 4096, true},
        {"a block a little under 4 MB", (qsizetype(4) << 20) - 65536, false},
        {"a line image for the recogniser, 1 MB", qsizetype(1) << 20, false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        // hblks counts the chunks glibc holds in separate mappings, so a rise while the block is
        // still alive means it was mapped on its own.
        const std::size_t mappedBefore = mallinfo2().hblks;
        const QByteArray block(test.bytes, '\1');
        // The cases bracket 4 MiB (4,194,304 bytes). 1440 × 900 × 4 = 5,184,000 bytes and 4 MiB +
        // 4096 must be mapped, while 4 MiB − 65536 and 1 MiB must not.
        EXPECT_EQ(mallinfo2().hblks > mappedBefore, test.mapped);
    }
#endif
}
