/*
 * Runs quorvel-tool with --version and compares the commit it prints with what git gives for the
 * source folder. The second test makes sure that a command followed by --version is not taken for
 * that request.
 */
#include "ToolRunner.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quorvel::test;

// The commit is stamped at build time, not when CMake last configured: after a commit without a
// reconfigure, the binary must still name the checkout's HEAD.
TEST(ToolVersion, NamesTheReleaseAndTheCommitOfTheCheckout)
{
    const ToolResult result = runTool({"--version"});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    const QString line = QString::fromUtf8(result.out).trimmed();
    // The version is joined to the name as a string literal during compilation, so the macro has
    // to expand to a quoted string.
    const QString program = QStringLiteral("quorvel-tool " QUORVEL_PROJECT_VERSION);
    ASSERT_TRUE(line.startsWith(program)) << line.toStdString();
    const QString rest = line.mid(program.size());

    QProcess git;
    git.start(QStringLiteral("git"), {"-C", QStringLiteral(QUORVEL_SOURCE_DIR), "rev-parse", "HEAD"});
    // Covers a missing git program as well as a source folder without a repository; the version
    // must then stand alone.
    if (!git.waitForFinished() || git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0) {
        EXPECT_EQ(rest, QString()) << "no checkout, so no commit expected";
        return;
    }
    const QString head = QString::fromLatin1(git.readAllStandardOutput()).trimmed();
    // The anchors rule out any other text. The suffix for a modified tree is allowed but not
    // checked.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral(R"(^ \(commit ([0-9a-f]{12})(-modified)?\)$)")).match(rest);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    // The tool prints 12 digits and git the full hash, so only the beginning is compared.
    EXPECT_TRUE(head.startsWith(match.captured(1))) << "built from " << match.captured(1).toStdString()
                                                    << ", checkout at " << head.toStdString();
}

TEST(ToolVersion, OnlyTheSoleArgumentAsksForIt)
{
    const ToolResult result = runTool({"band", "--version"});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_FALSE(result.out.startsWith("quorvel-tool "));
}
