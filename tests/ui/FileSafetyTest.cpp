// The files an operator would hate to lose, written while the program is killed at random
// moments or the disk is full: each is afterwards the document before or after the write in
// progress, never a part of one.

#include "common/AtomicFile.h"
#include "common/Preferences.h"
#include "ui/dxcc/FlagPicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>
#include <random>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/FileSizeLimit.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::FileSizeLimit;

namespace {

constexpr int kKills = 200;

// Runs write(n) for n = first, first + 1, … in a child process that tells this one through a pipe
// which n it is about to write, kills it with SIGKILL at a random moment, and returns the n whose
// write was in progress. The child is forked, not started anew, so 200 rounds take seconds;
// setUp runs in the child before its first write.
quint32 killDuringWrites(quint32 first, const std::function<void(quint32)> &write, std::mt19937 &random,
                         const std::function<void()> &setUp = {})
{
    int channel[2];
    if (pipe(channel) != 0)
        ADD_FAILURE() << "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (setUp)
            setUp();
        for (quint32 n = first;; ++n) {
            if (::write(channel[1], &n, sizeof n) != sizeof n)
                _exit(1);
            write(n);
        }
    }
    close(channel[1]);
    quint32 inProgress = 0;
    if (read(channel[0], &inProgress, sizeof inProgress) != sizeof inProgress)
        ADD_FAILURE() << "the child never started writing";
    usleep(std::uniform_int_distribution<useconds_t>(0, 6000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself";
    for (quint32 told = 0; read(channel[0], &told, sizeof told) == sizeof told;)
        inProgress = told;
    close(channel[0]);
    return inProgress;
}

// The worked list of a large log: it makes every write of the store take a while, so the kills
// land inside writes, not only between them.
QStringList workedList(quint32 batch)
{
    QStringList worked{QStringLiteral("BATCH%1|20m").arg(batch)};
    for (int i = 0; i < 5000; ++i)
        worked.append(QStringLiteral("K%1ABC|40m").arg(i));
    return worked;
}

void writePreferences(Preferences &preferences, quint32 n, const QStringList &worked)
{
    if (n % 2) { // a single key
        preferences.setInteger("n", n);
    } else { // keys that belong together
        const Preferences::Batch batch(preferences);
        preferences.setInteger("n", n);
        preferences.setText("call", QStringLiteral("N%1").arg(n));
        QStringList list = worked;
        list[0] = QStringLiteral("BATCH%1|20m").arg(n);
        preferences.setTexts("dxWorked", list);
    }
    preferences.flush();
}

QByteArray countryFile(quint32 n)
{
    QByteArray body = "VER" + QByteArray::number(n) + '\n';
    body += QByteArray(100'000, 'x');
    return body + '\n' + QByteArray::number(n) + '\n';
}

QImage noisePicture(quint32 seed, int side = 128)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000);
    return image;
}

QImage readPicture(const QString &path)
{
    return QImageReader(path).read().convertToFormat(QImage::Format_RGB32);
}

class FileSafetyTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.path() + u'/' + name; }
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // In memory where the machine has it: the kill waits for a flush to disk to end, and what a
    // killed process leaves behind is the same in memory as on a disk.
    static QString scratchTemplate()
    {
        const QString shared = QStringLiteral("/dev/shm");
        return QFileInfo(shared).isDir() && QFileInfo(shared).isWritable() ? shared + QStringLiteral("/file-safety-XXXXXX")
                                                                           : QString();
    }

    QTemporaryDir m_dir = scratchTemplate().isEmpty() ? QTemporaryDir() : QTemporaryDir(scratchTemplate());
    std::mt19937 m_random{20261216};
};

} // namespace

TEST_F(FileSafetyTest, PreferencesSurviveAKillInAnyWrite)
{
    const QString file = path("preferences.json");
    const QStringList worked = workedList(0);
    {
        Preferences first(file);
        writePreferences(first, 0, worked);
    } // its writer thread ends here: the children are forked from a process without one

    quint32 next = 1;
    for (int round = 0; round < kKills; ++round) {
        Preferences *child = nullptr; // the child's own store, loaded before its first write; never destroyed
        const quint32 inProgress = killDuringWrites(
            next, [&](quint32 n) { writePreferences(*child, n, worked); }, m_random,
            [&] { child = new Preferences(file); });
        SCOPED_TRACE(round);
        const Preferences loaded(file);
        ASSERT_TRUE(loaded.loadNotice().en.isEmpty()) << loaded.loadNotice().en.toStdString();
        const qint64 n = loaded.integer("n");
        ASSERT_TRUE(n == inProgress || n + 1 == inProgress) << n << " while writing " << inProgress;
        const qint64 batch = n - n % 2;
        EXPECT_EQ(loaded.text("call"), QStringLiteral("N%1").arg(batch)) << "a batch is written whole";
        const auto list = loaded.texts("dxWorked");
        ASSERT_TRUE(list && list->size() == worked.size());
        EXPECT_EQ(list->first(), QStringLiteral("BATCH%1|20m").arg(batch));
        next = quint32(n) + 1;
    }
}

TEST_F(FileSafetyTest, TheCountryFileSurvivesAKillInAnyInstall)
{
    const QString file = path("cty.dat");
    ASSERT_TRUE(writeFileAtomically(file, countryFile(0)).isEmpty());
    quint32 next = 1;
    for (int round = 0; round < kKills; ++round) {
        const quint32 inProgress = killDuringWrites(
            next, [&](quint32 n) { writeFileAtomically(file, countryFile(n)); }, m_random);
        SCOPED_TRACE(round);
        const QByteArray content = readAll(file);
        const bool before = inProgress > 0 && content == countryFile(inProgress - 1);
        ASSERT_TRUE(before || content == countryFile(inProgress)) << content.left(20).toStdString();
        next = before ? inProgress : inProgress + 1;
    }
}

TEST_F(FileSafetyTest, AFlagPictureSurvivesAKillInAnyStore)
{
    const QString target = path("CustomFlags/230.png");
    QList<QImage> pictures;
    for (quint32 seed = 0; seed < 3; ++seed) {
        pictures.append(noisePicture(seed));
        ASSERT_TRUE(pictures.last().save(path(QStringLiteral("source%1.png").arg(seed))));
    }
    const auto source = [&](quint32 n) { return path(QStringLiteral("source%1.png").arg(n % 3)); };
    ASSERT_EQ(storeFlagPicture(source(0), target), std::nullopt);

    quint32 next = 1;
    for (int round = 0; round < kKills; ++round) {
        const quint32 inProgress =
            killDuringWrites(next, [&](quint32 n) { storeFlagPicture(source(n), target); }, m_random);
        SCOPED_TRACE(round);
        const QImage stored = readPicture(target);
        const bool before = stored == pictures[(inProgress + 2) % 3];
        ASSERT_TRUE(before || stored == pictures[inProgress % 3]) << "the picture is whole: the one before or after";
        next = before ? inProgress : inProgress + 1;
    }
}

TEST_F(FileSafetyTest, AFullDiskFailsEachWriterAndKeepsThePreviousFile)
{
    const QString preferencesFile = path("preferences.json");
    Preferences preferences(preferencesFile);
    preferences.setText("call", "DL1ABC");
    preferences.flush();
    const QByteArray savedPreferences = readAll(preferencesFile);

    const QString ctyFile = path("cty.dat");
    ASSERT_TRUE(writeFileAtomically(ctyFile, "VER1\n").isEmpty());

    const QString flag = path("CustomFlags/230.png");
    const QImage small(16, 16, QImage::Format_RGB32);
    ASSERT_TRUE(small.save(path("small.png")));
    ASSERT_EQ(storeFlagPicture(path("small.png"), flag), std::nullopt);
    const QImage storedFlag = readPicture(flag);
    ASSERT_TRUE(noisePicture(7, 400).save(path("large.png")));

    {
        const FileSizeLimit full(64 * 1024);
        preferences.setTexts("dxWorked", workedList(1));
        preferences.flush();
        const QString cty = writeFileAtomically(ctyFile, countryFile(2));
        const auto flagError = storeFlagPicture(path("large.png"), flag);

        EXPECT_EQ(Preferences::saveFailedText(preferences.saveError()).en,
                  QStringLiteral("Settings not saved: File too large. Retrying with the next change."));
        EXPECT_EQ(cty, QStringLiteral("File too large"));
        EXPECT_EQ(flagError, FlagPictureError::unsaved);
    }
    EXPECT_EQ(readAll(preferencesFile), savedPreferences);
    EXPECT_EQ(readAll(ctyFile), "VER1\n");
    EXPECT_EQ(readPicture(flag), storedFlag);

    preferences.setText("port", "2238");
    preferences.flush();
    EXPECT_TRUE(preferences.saveError().isEmpty()) << "saved again once there is room";
    EXPECT_EQ(Preferences(preferencesFile).texts("dxWorked"), workedList(1)) << "with the change that failed";
}
