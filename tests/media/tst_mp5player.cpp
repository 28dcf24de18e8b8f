#include "media/mp5player.h"
#include "media/randomwalk.h"
#include "media/spectrum.h"
#include "support/fakeaudioengine.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

class TestMp5Player : public QObject
{
    Q_OBJECT

private slots:
    // Whole seconds: 227.6 s ends when the position reaches 227.
    void endsAtTheLastWholeSecond()
    {
        FakeAudioEngine engine;
        engine.lengths.insert(QStringLiteral("/m/a.mp3"), 227.6);
        TMP5Player player(engine);
        QSignalSpy ended(&player, &TMP5Player::ended);
        player.setFilename(QStringLiteral("/m/a.mp3"));
        QVERIFY(player.Play());
        QCOMPARE(player.Length(), 227);
        QCOMPARE(player.Frequency(), 44100u);
        engine.advance(226.9);
        player.Tick();
        QCOMPARE(player.Position(), 226);
        QVERIFY(player.IsPlaying());
        engine.advance(0.2);
        player.Tick();
        QCOMPARE(ended.count(), 1);
        QVERIFY(!player.IsPlaying());
        QCOMPARE(player.Length(), 0);
        QCOMPARE(player.Position(), 0);
        QVERIFY(!engine.isPlaying());
    }

    // The stream running out first ends the title as well.
    void streamEndCounts()
    {
        FakeAudioEngine engine;
        TMP5Player player(engine);
        QSignalSpy ended(&player, &TMP5Player::ended);
        player.setFilename(QStringLiteral("/m/b.ogg"));
        QVERIFY(player.Play());
        emit engine.endOfStream();
        QCOMPARE(ended.count(), 1);
        QVERIFY(!player.IsPlaying());
    }

    void pauseAndSeek()
    {
        FakeAudioEngine engine;
        engine.defaultLength = 60;
        TMP5Player player(engine);
        QSignalSpy ended(&player, &TMP5Player::ended);
        player.setFilename(QStringLiteral("/m/c.mp3"));
        QVERIFY(player.Play());
        player.Pause();
        QVERIFY(player.IsPlaying());
        QVERIFY(player.IsPaused());
        engine.advance(10); // the paused clock stands
        player.Tick();
        QCOMPARE(player.Position(), 0);
        player.Resume();
        player.SeekForward(4);
        QCOMPARE(player.Position(), 4);
        player.SeekBack(10); // clamped at 0
        QCOMPARE(player.Position(), 0);
        QCOMPARE(engine.position(), 0.0);
        player.SeekForward(100); // past the end ends the title
        QCOMPARE(ended.count(), 1);
        QVERIFY(!player.IsPlaying());
        player.Stop();
        QVERIFY(!player.IsPaused());
    }

    // A title that cannot be opened is not playing and never ends.
    void brokenTitle()
    {
        FakeAudioEngine engine;
        TMP5Player player(engine);
        player.setFilename(QStringLiteral("/m/broken"));
        QString reason;
        QVERIFY(!player.Play(&reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(!player.IsPlaying());
        QCOMPARE(player.Length(), 0);
    }

    void timeText_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("text");
        QTest::newRow("running") << 65 << 227 << " 01:05..03:47";
        QTest::newRow("start") << 0 << 0 << " 00:00..00:00";
        QTest::newRow("long") << 3600 << 6000 << " 60:00..100:00";
    }

    void timeText()
    {
        QFETCH(int, position);
        QFETCH(int, length);
        QFETCH(QString, text);
        QCOMPARE(timeLabel(position, length), text);
    }

    void spectrumColumns()
    {
        TSpectrum s;
        QVector<float> m(512, 0.0f);
        m[5] = 0.1f;    // column 0: 50
        m[23] = 0.5f;   // column 18: capped at 100
        m[10] = -0.05f; // column 5: magnitude counts, 25
        s.update(m);
        QCOMPARE(s.bar(0), 50);
        QCOMPARE(s.bar(18), 100);
        QCOMPARE(s.bar(5), 25);
        QCOMPARE(s.peak(18), 100);
        // Silence: bars fall 17, peaks 1 per frame, never below 0.
        s.update(QVector<float>(512, 0.0f));
        QCOMPARE(s.bar(18), 83);
        QCOMPARE(s.peak(18), 99);
        QCOMPARE(s.bar(5), 8);
        s.update(QVector<float>(512, 0.0f));
        QCOMPARE(s.bar(5), 0);
        // A short frame counts its missing bins as 0.
        s.update(QVector<float>(3, 1.0f));
        QCOMPARE(s.bar(0), 0);

        // Painted: column 18's bar, pen below, peak line above.
        QImage image(640, 100, QImage::Format_RGB32);
        s.pen = Qt::green;
        s.update(m);
        s.paint(image);
        const int x = TSpectrum::kOffsetX + 18 * (TSpectrum::kWidth + 1) + 4;
        QCOMPARE(image.pixelColor(x, 90), QColor(Qt::green));
        QCOMPARE(image.pixelColor(x + 10, 90), QColor(Qt::black)); // column 19 is silent
    }

    void randomWalk()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        QDir(root).mkpath(QStringLiteral("A/Deep"));
        QDir(root).mkpath(QStringLiteral("Empty"));
        for (const char *f : {"A/Deep/one.MP3", "A/two.ogg", "notes.txt"}) {
            QFile file(QDir(root).filePath(QString::fromLatin1(f)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Entries in name order: root has A, Empty (notes.txt is no music).
        QList<int> picks;
        const Pick scripted = [&picks](int n) {
            const int p = picks.isEmpty() ? 0 : picks.takeFirst();
            return qMin(p, n - 1);
        };
        picks = {0, 0, 0}; // A, then Deep, then one.MP3
        QCOMPARE(velmo::randomWalk(root, scripted), root + QStringLiteral("/A/Deep/one.MP3"));
        picks = {0, 1}; // A, then two.ogg
        QCOMPARE(velmo::randomWalk(root, scripted), root + QStringLiteral("/A/two.ogg"));
        picks = {1}; // Empty: the walk fails
        QCOMPARE(velmo::randomWalk(root, scripted), QString());

        // A link to its own parent: the walk gives up instead of running on.
        QDir(root).mkpath(QStringLiteral("Loop"));
        QVERIFY(QFile::link(root + QStringLiteral("/Loop"), root + QStringLiteral("/Loop/again")));
        picks.clear();
        QCOMPARE(velmo::randomWalk(root + QStringLiteral("/Loop"), scripted), QString());

        // The clock-seeded generator stays in range.
        const Pick pick = clockSeededPick();
        for (int i = 0; i < 20; ++i)
            QVERIFY(pick(3) >= 0 && pick(3) < 3);
    }
};

QTEST_MAIN(TestMp5Player)
#include "tst_mp5player.moc"
