/*
 * Runs the current GoogleTest case again under unshare and recognises the second run by an
 * environment variable. The outer process hands the child its own executable, a filter naming the
 * one test and the mark, then judges it by exit status and output. The child finds the mark and
 * only configures loopback through ip, so the recursion ends after one level.
 */
#include "PrivateNetwork.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>

#include <gtest/gtest.h>

namespace quorvel::test {

namespace {

const QString kChildMark = QStringLiteral("QUORVEL_PRIVATE_NETWORK");

// Blocks until the program ends and returns its merged stdout and stderr. exitCode is -1 when it
// does not start, times out or crashes, so callers need to test only for non-zero.
QString run(const QString &program, const QStringList &arguments, int &exitCode,
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        exitCode = -1;
        return program + QStringLiteral(" could not be started: ") + process.errorString();
    }
    if (!process.waitForFinished(120000)) {
        process.kill(); // our own child, by its handle
        process.waitForFinished();
        exitCode = -1;
        return program + QStringLiteral(" did not finish within two minutes:\n") + process.readAll();
    }
    exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

} // namespace

bool insidePrivateNetwork()
{
    int exitCode = 0;
    if (qEnvironmentVariableIsSet(kChildMark.toLatin1().constData())) {
        const QString output = run(QStringLiteral("ip"), {"link", "set", "lo", "up"}, exitCode);
        if (exitCode != 0) {
            ADD_FAILURE() << "cannot bring up the loopback interface of the private network namespace: "
                          << output.toStdString();
            return false;
        }
        return true;
    }

    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromLatin1(test->test_suite_name()) + u'.' + QString::fromLatin1(test->name());
    // The link is resolved here because /proc/self/exe, opened by unshare, would name unshare
    // itself.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildMark, QStringLiteral("1"));
    // As root (CI) a plain network namespace; otherwise inside a user namespace of our own.
    QStringList arguments{QStringLiteral("--net")};
    if (geteuid() != 0)
        arguments << QStringLiteral("--map-root-user");
    arguments << self << QStringLiteral("--gtest_filter=") + name;
    const QString output = run(QStringLiteral("unshare"), arguments, exitCode, environment);
    // A filter that matches nothing can also exit with 0, so the line for exactly one passed test
    // is demanded as well.
    if (exitCode != 0 || !output.contains(QStringLiteral("[  PASSED  ] 1 test."))) {
        ADD_FAILURE() << "the test in its private network namespace (unshare " << arguments.join(u' ').toStdString()
                      << ") failed with exit status " << exitCode << ":\n"
                      << output.toStdString();
    }
    return false;
}

} // namespace quorvel::test
