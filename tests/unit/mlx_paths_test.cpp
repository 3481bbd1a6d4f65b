/*
 * Pins down MLXPaths, which resolves the engine's root, interpreter, model, ready marker and
 * bundled scripts, and WorkerLineBuffer, which cuts a worker's output stream into lines. The path
 * tests use MLXTestRoot to supply the root that the first test reads back from RAVELOND_MLX_ROOT,
 * so a test that overrides or unsets that variable changes what its later calls see. The buffer
 * tests feed chunks in order and check that only complete lines come back.
 */
#include "services/MLXPaths.h"
#include "services/WorkerLineBuffer.h"

#include "support/MLXTestRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Turns C strings into the QList<QByteArray> that WorkerLineBuffer::append returns, so expected
// lines compare with ==; an empty string yields an empty element, as in the blank-line case.
QList<QByteArray> lines(std::initializer_list<const char *> texts)
{
    QList<QByteArray> result;
    for (const char *text : texts)
        result.append(QByteArray(text));
    return result;
}

} // namespace

TEST(MLXPathsTest, RootComesFromTheEnvironmentAndNamesTheRuntimeAndModel)
{
    MLXTestRoot root;
    EXPECT_EQ(MLXPaths::root(), root.path());
    EXPECT_EQ(MLXPaths::python(), root.path() + QStringLiteral("/runtime/bin/python3"));
    EXPECT_EQ(MLXPaths::model(), root.path() + QStringLiteral("/model"));

    // A relative value is resolved against the current working directory, not kept as given.
    qputenv("RAVELOND_MLX_ROOT", "relative/engine");
    EXPECT_EQ(MLXPaths::root(), QDir::current().absoluteFilePath(QStringLiteral("relative/engine")));
}

TEST(MLXPathsTest, WithoutTheVariableTheRootIsInTheApplicationSupportFolder)
{
    qunsetenv("RAVELOND_MLX_ROOT");
    // With no variable the root falls back to a per-application folder; only the suffix is checked
    // because the base folder differs per user.
    EXPECT_TRUE(MLXPaths::root().endsWith(QStringLiteral("/app.ravelond.Ravelond/MLX")));
}

TEST(MLXPathsTest, ReadyNeedsBothAnExecutableInterpreterAndTheMarker)
{
    MLXTestRoot root;
    EXPECT_FALSE(MLXPaths::isReady());
    // The marker alone is not enough: readiness also needs the interpreter that installFakeWorker
    // puts in place.
    root.markReady();
    EXPECT_FALSE(MLXPaths::isReady()) << "marker without an interpreter";

    root.installFakeWorker(QStringLiteral("normal"), false);
    QFile::remove(MLXPaths::readyMarker());
    EXPECT_FALSE(MLXPaths::isReady()) << "interpreter without a marker";

    root.markReady();
    EXPECT_TRUE(MLXPaths::isReady());

    // The file still exists but has lost its execute bit, so isReady must check permissions, not
    // just existence.
    QFile::setPermissions(root.python(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(MLXPaths::isReady()) << "interpreter not executable";
}

TEST(MLXPathsTest, OnlyAnExecutableRegularFileIsExecutable)
{
    MLXTestRoot root;
    root.installFakeWorker(QStringLiteral("normal"), false);
    const QString plain = QDir(MLXPaths::root()).filePath(QStringLiteral("plain.txt"));
    QFile(plain).open(QIODevice::WriteOnly);
    // Each row names its case so a failing expectation reports which one; an empty path counts as
    // not executable.
    const struct {
        const char *what;
        QString path;
        bool executable;
    } cases[] = {
        {"the interpreter", root.python(), true},
        {"a file without the execute bit", plain, false},
        {"a folder", MLXPaths::root(), false},
        {"a missing file", MLXPaths::root() + QStringLiteral("/missing"), false},
        {"no path at all", QString(), false},
    };
    for (const auto &test : cases)
        EXPECT_EQ(MLXPaths::isExecutableFile(test.path), test.executable) << test.what;
}

TEST(MLXPathsTest, ScriptsAreFoundInTheBundleBesideTheExecutable)
{
    // The script name maps to a .py file under the bundle folder next to the test binary, and a
    // name with no file gives no value.
    const auto worker = MLXPaths::resource(QStringLiteral("worker"));
    ASSERT_TRUE(worker.has_value());
    EXPECT_EQ(*worker,
              QCoreApplication::applicationDirPath() + QStringLiteral("/Ravelond_Ravelond.bundle/MLX/worker.py"));
    EXPECT_TRUE(MLXPaths::resource(QStringLiteral("setup_mlx")).has_value());
    EXPECT_FALSE(MLXPaths::resource(QStringLiteral("no_such_script")).has_value());
}

TEST(MLXPathsTest, PreferredPythonIsTheFirstExecutableCandidateElseTheSystemOne)
{
    MLXTestRoot root;
    root.installFakeWorker(QStringLiteral("normal"), false);
    const QString missing = root.path() + QStringLiteral("/missing/python3");
    // Candidates are tried in order and missing ones skipped, so {missing, root.python()} gives
    // root.python(), while a list with nothing executable falls back to the system interpreter.
    EXPECT_EQ(MLXPaths::preferredPython({missing, root.python()}), root.python());
    EXPECT_EQ(MLXPaths::preferredPython({missing}), QStringLiteral("/usr/bin/python3"));
    EXPECT_EQ(MLXPaths::pythonCandidates().first(), QStringLiteral("/opt/homebrew/bin/python3.13"));
}

TEST(WorkerLineBufferTest, CutsLinesAcrossChunksAndKeepsCarriageReturns)
{
    WorkerLineBuffer buffer;
    // Trace: "a" is held; "b\nc" completes "ab" and holds "c"; "\n" completes "c"; "\n\n" gives
    // two empty lines; "x\r\ny\nz" gives "x\r" and "y", keeping the carriage return, and holds
    // "z".
    EXPECT_TRUE(buffer.append("a").isEmpty());
    EXPECT_EQ(buffer.append("b\nc"), lines({"ab"}));
    EXPECT_EQ(buffer.append("\n"), lines({"c"}));
    EXPECT_EQ(buffer.append("\n\n"), lines({"", ""}));
    EXPECT_EQ(buffer.append("x\r\ny\nz"), lines({"x\r", "y"}));
}

TEST(WorkerLineBufferTest, MoreThanTheLimitBecomesTheSyntheticLineAndEmptiesTheBuffer)
{
    WorkerLineBuffer buffer;
    EXPECT_EQ(WorkerLineBuffer::overflowLine().size(), 68);
    // Holding exactly kLimit bytes is allowed; the next chunk pushes the pending data past the
    // limit, so the caller gets one overflow line instead of the long line, and the buffer is
    // emptied.
    EXPECT_TRUE(buffer.append(QByteArray(WorkerLineBuffer::kLimit, 'x')).isEmpty()) << "exactly the limit is kept";
    EXPECT_EQ(buffer.append("y\n"), QList<QByteArray>{WorkerLineBuffer::overflowLine()})
        << "the complete line of the chunk is lost with the rest";
    EXPECT_EQ(buffer.append("fresh\n"), lines({"fresh"})) << "starts afresh";
}
