// The real sound player: which sound a path plays, and how a machine
// without a sound card is told about.
#include "platform/audio.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

using namespace velmo;

namespace {

// A short 8-bit mono WAV file: nothing like the default sound.
QByteArray smallWav(int sampleRate)
{
    const QByteArray pcm(sampleRate / 50, char(0x80));
    QByteArray b("RIFF");
    const auto u32 = [&b](quint32 v) {
        char le[4];
        qToLittleEndian(v, le);
        b.append(le, 4);
    };
    const auto u16 = [&b](quint16 v) {
        char le[2];
        qToLittleEndian(v, le);
        b.append(le, 2);
    };
    u32(quint32(36 + pcm.size()));
    b += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(quint32(sampleRate));
    u32(quint32(sampleRate));
    u16(1);
    u16(8);
    b += "data";
    u32(quint32(pcm.size()));
    return b + pcm;
}

bool machineHasSoundCard()
{
    QFile cards(QStringLiteral("/proc/asound/cards"));
    return cards.open(QIODevice::ReadOnly) && !cards.readAll().contains("no soundcards");
}

} // namespace

class TestAudio : public QObject
{
    Q_OBJECT
private slots:
    void noSoundCardIsReportedOnce();
    void pathPlaysItsOwnFile_data();
    void pathPlaysItsOwnFile();
};

void TestAudio::noSoundCardIsReportedOnce()
{
    if (machineHasSoundCard())
        QSKIP("this machine has a sound card");
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("warning.wav"));
    QFile f(wav);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(smallWav(8000));
    f.close();

    // Standard error goes to a file while the player runs.
    QTemporaryFile captured;
    QVERIFY(captured.open());
    const int saved = ::dup(STDERR_FILENO);
    QVERIFY(saved >= 0);
    ::dup2(captured.handle(), STDERR_FILENO);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No sound device")));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    WavSoundPlayer player;
    for (int i = 0; i < 3; ++i)
        player.playSync(wav);
    player.playAsync(wav);
    player.stop();

    ::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    captured.seek(0);
    QCOMPARE(QString::fromLocal8Bit(captured.readAll()), QString());
}

void TestAudio::pathPlaysItsOwnFile_data()
{
    // The whole path is used: a path cut at 64 characters would name another
    // file, or none, and play the default sound.
    QTest::addColumn<int>("length");
    QTest::newRow("short") << 30;
    QTest::newRow("64 characters") << 64;
    QTest::newRow("65 characters") << 65;
    QTest::newRow("200 characters") << 200;
}

void TestAudio::pathPlaysItsOwnFile()
{
    QFETCH(int, length);
    QTemporaryDir dir;
    QString folder = dir.path();
    const QString name = QStringLiteral("/w.wav");
    // Deep enough folders to make the path exactly `length` long.
    while (folder.size() + name.size() < length) {
        const int room = int(length - folder.size() - name.size()) - 1;
        if (room <= 0) {
            folder += QLatin1Char('x');
            continue;
        }
        folder += QLatin1Char('/') + QString(qMin(room, 40), QLatin1Char('d'));
    }
    const QString path = folder + name;
    if (path.size() != length)
        QSKIP("the temporary folder's path is longer than this row");
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(smallWav(8000));
    f.close();

    const WavData played = WavSoundPlayer::loadSound(path);
    QCOMPARE(played.format, (PcmFormat{8000, 1, 8}));
    QCOMPARE(played.pcm.size(), 160);
    // A missing file plays the default sound instead, and so does a FIFO in
    // the sound's place, without waiting for a writer.
    QCOMPARE(WavSoundPlayer::loadSound(path + QLatin1Char('x')).format, defaultSound().format);
    const QString fifo = dir.filePath(QStringLiteral("fifo.wav"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(WavSoundPlayer::loadSound(fifo).format, defaultSound().format);
}

QTEST_GUILESS_MAIN(TestAudio)
#include "tst_audio.moc"
