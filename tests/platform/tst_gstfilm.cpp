/*
 * Plays generated films and a generated DVD folder through the picture path of GstAudioEngine. It
 * checks the frames handed out, their display aspect, timing, pause, seek, the end and failures.
 * initTestCase builds the films from gst-launch descriptions run by runPipeline; playsDvd also
 * calls dvdauthor and skips when it is missing. Frames are read from frame() once frameReady
 * fires, and stop or a failed start must leave no frame. dvdDevice is checked on path strings that
 * do not exist.
 */
#include "platform/gstaudioengine.h"

#include <gst/gst.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using velmo::GstAudioEngine;

namespace {

constexpr int kWait = 20000; // generous: the machine may be busy

// Runs a gst-launch description to its end.
bool runPipeline(const QByteArray &description)
{
    // A parse failure is printed with GStreamer's message. Otherwise it waits up to 120 s and
    // succeeds only on end of stream.
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    if (!pipeline) {
        qWarning("%s", error ? error->message : "no pipeline");
        g_clear_error(&error);
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *m = gst_bus_timed_pop_filtered(bus, 120 * GST_SECOND,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
    if (m)
        gst_message_unref(m);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

QByteArray quoted(const QString &path)
{
    // The quotes keep a path with blanks as one value in the description; the name is encoded by
    // QFile::encodeName.
    return "\"" + QFile::encodeName(path) + "\"";
}

// The first picture of a film, or none within the wait.
bool waitForPicture(GstAudioEngine &engine)
{
    // A frame already present counts at once; otherwise the first frameReady within kWait is
    // awaited.
    QSignalSpy frames(&engine, &velmo::AudioEngine::frameReady);
    return !engine.frame().isNull() || frames.wait(kWait);
}

} // namespace

class TestGstFilm : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_avi;  // 3 s, 320 x 240, MPEG-4 Part 2 and MP3
    QString m_wide; // 2 s, 320 x 240 with 4:3 pixels: 16:9 as seen

private slots:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        m_avi = m_dir.filePath(QStringLiteral("Test Card.avi"));
        // 75 frames at 25 fps and 150 buffers of 882 samples at 44100 Hz are both 3 s. The audio
        // branch ends in m., the muxer named in the video branch.
        QVERIFY(runPipeline(
            "videotestsrc num-buffers=75 ! video/x-raw,width=320,height=240,framerate=25/1 ! "
            "avenc_mpeg4 ! avimux name=m ! filesink location=" +
            quoted(m_avi) +
            " audiotestsrc num-buffers=150 samplesperbuffer=882 ! "
            "audio/x-raw,rate=44100,channels=1 ! audioconvert ! lamemp3enc ! m."));
        m_wide = m_dir.filePath(QStringLiteral("wide.mkv"));
        // 320 x 240 with 4:3 pixels shows as about 426.7 x 240, that is 16:9. The 50 frames make 2
        // s.
        QVERIFY(
            runPipeline("videotestsrc num-buffers=50 ! "
                        "video/x-raw,width=320,height=240,framerate=25/1,pixel-aspect-ratio=4/3 "
                        "! x264enc ! matroskamux ! filesink location=" +
                        quoted(m_wide)));
    }

    void dvdDevice_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("device");
        // The chosen folder, or any path below VIDEO_TS, maps to the VIDEO_TS folder itself with
        // "." and trailing slashes gone. Blanks, # and % are kept.
        QTest::newRow("the VIDEO_TS folder") << "/v/Demo DVD/VIDEO_TS"
                                             << "/v/Demo DVD/VIDEO_TS";
        QTest::newRow("below it") << "/v/Demo DVD/VIDEO_TS/sub/x"
                                  << "/v/Demo DVD/VIDEO_TS";
        QTest::newRow("with \".\"") << "/v/Demo DVD/VIDEO_TS/."
                                    << "/v/Demo DVD/VIDEO_TS";
        QTest::newRow("blanks, # and %") << "/v/A # 100% B/VIDEO_TS"
                                         << "/v/A # 100% B/VIDEO_TS";
        // Without a VIDEO_TS part, the chosen path comes back without its trailing slash.
        QTest::newRow("no VIDEO_TS") << "/v/Demo DVD/"
                                     << "/v/Demo DVD";
    }
    void dvdDevice()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, device);
        QCOMPARE(GstAudioEngine::dvdDevice(chosen), device);
    }

    // Pictures as BGRx of the film's size, time, length, an absolute seek,
    // pause, and the end.
    void playsFilm()
    {
        GstAudioEngine engine(GstAudioEngine::Output::Silent);
        QSignalSpy ends(&engine, &velmo::AudioEngine::endOfStream);
        QString reason;
        // Film files here pass false; playsDvd passes true for its VIDEO_TS folder.
        QVERIFY2(engine.playFilm(m_avi, false, &reason), qPrintable(reason));
        QVERIFY(engine.isPlaying());
        QVERIFY(engine.versionText().startsWith(QLatin1String("GStreamer 1.")));
        QVERIFY(qAbs(engine.length() - 3.0) < 0.2);
        QVERIFY(waitForPicture(engine));
        QCOMPARE(engine.frame().size(), QSize(320, 240));
        QCOMPARE(engine.frame().format(), QImage::Format_RGB32);
        // Square pixels: 320 / 240 gives an aspect of 4:3.
        QVERIFY(qAbs(engine.displayAspect() - 4.0 / 3.0) < 0.01);
        // videotestsrc's first bar is white, its sixth red.
        QCOMPARE(QColor(engine.frame().pixel(10, 10)).lightness() > 200, true);
        QTRY_VERIFY_WITH_TIMEOUT(engine.position() > 0.3, kWait);

        // An absolute seek to 2.0 s. The position may settle slightly below it, hence the check
        // against 1.9.
        engine.seek(2.0);
        QTRY_VERIFY_WITH_TIMEOUT(engine.position() >= 1.9, kWait);
        engine.pause();
        QVERIFY(engine.isPaused());
        const double held = engine.position();
        QTest::qWait(300);
        // While paused, the position may drift by less than 0.05 s over 300 ms.
        QVERIFY(qAbs(engine.position() - held) < 0.05);
        engine.resume();
        QVERIFY(ends.wait(kWait));
        // The end must come near the 3 s length.
        QVERIFY(engine.position() >= 2.8);

        engine.stop();
        // stop drops the last picture.
        QVERIFY(engine.frame().isNull());
    }

    // A picture with non-square pixels is shown in its display aspect; a
    // hidden panel takes no pictures; the next film never starts from the
    // last picture of the one before.
    void aspectHiddenAndNext()
    {
        GstAudioEngine engine(GstAudioEngine::Output::Silent);
        QString reason;
        QVERIFY2(engine.playFilm(m_wide, false, &reason), qPrintable(reason));
        QVERIFY(waitForPicture(engine));
        // The 16:9 comes from the pixel aspect, not from the 320 x 240 frame size.
        QVERIFY(qAbs(engine.displayAspect() - 16.0 / 9.0) < 0.01);

        // With pictures unwanted, no frameReady arrives for 400 ms, yet the film runs on. Turning
        // them back on brings frames again.
        engine.setPicturesWanted(false);
        QSignalSpy frames(&engine, &velmo::AudioEngine::frameReady);
        QTest::qWait(400);
        QCOMPARE(frames.count(), 0);
        QVERIFY(engine.position() > 0);
        engine.setPicturesWanted(true);
        QVERIFY(frames.wait(kWait));

        // Starts the next film on the same engine. Right after playFilm there must be no frame or
        // one of the new film's size.
        QVERIFY2(engine.playFilm(m_avi, false, &reason), qPrintable(reason));
        QVERIFY(engine.frame().isNull() || engine.frame().size() == QSize(320, 240));
        QVERIFY(waitForPicture(engine));
        QCOMPARE(engine.frame().size(), QSize(320, 240));
    }

    // A text file named like a film cannot be played, and says why.
    void textFileFails()
    {
        const QString fake = m_dir.filePath(QStringLiteral("notes.avi"));
        QFile f(fake);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("These are not pictures.\n");
        f.close();
        GstAudioEngine engine(GstAudioEngine::Output::Silent);
        QString reason;
        // A text file, a missing path and a plain folder all fail. The first must also leave a
        // reason, no playback and no frame.
        QVERIFY(!engine.playFilm(fake, false, &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(!engine.isPlaying());
        QVERIFY(engine.frame().isNull());
        QVERIFY(!engine.playFilm(m_dir.filePath(QStringLiteral("missing.avi")), false, &reason));
        QVERIFY(!engine.playFilm(m_dir.path(), false, &reason)); // a folder is no film file
    }

    // A DVD folder made here, copied under a name with blanks, "#" and
    // "%": the folder reaches the DVD source whole.
    void playsDvd()
    {
        const QString dvdauthor = QStandardPaths::findExecutable(QStringLiteral("dvdauthor"));
        if (dvdauthor.isEmpty())
            QSKIP("dvdauthor is not installed");
        const QString mpg = m_dir.filePath(QStringLiteral("dvd.mpg"));
        // AC-3 sound: the DVD source never prerolls MPEG-1 audio.
        QVERIFY(runPipeline(
            "videotestsrc num-buffers=50 ! video/x-raw,width=720,height=576,framerate=25/1 ! "
            "mpeg2enc format=8 ! queue ! mplex format=8 name=mux ! filesink location=" +
            quoted(mpg) +
            " audiotestsrc num-buffers=100 samplesperbuffer=960 ! "
            "audio/x-raw,rate=48000,channels=2 ! audioconvert ! avenc_ac3 bitrate=192000 ! "
            "queue ! mux."));
        const QString out = m_dir.filePath(QStringLiteral("A # 100% DVD"));
        const QString xml = m_dir.filePath(QStringLiteral("dvd.xml"));
        QFile x(xml);
        QVERIFY(x.open(QIODevice::WriteOnly));
        x.write("<dvdauthor><vmgm /><titleset><titles><video format=\"pal\" />"
                "<pgc><vob file=\"dvd.mpg\" /></pgc></titles></titleset></dvdauthor>");
        x.close();
        QProcess author;
        // Runs in the temporary folder so that the relative dvd.mpg in the XML resolves;
        // VIDEO_FORMAT selects PAL for dvdauthor.
        author.setWorkingDirectory(m_dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("PAL"));
        author.setProcessEnvironment(env);
        author.start(dvdauthor, {QStringLiteral("-o"), out, QStringLiteral("-x"), xml});
        QVERIFY(author.waitForFinished(60000));
        QCOMPARE(author.exitCode(), 0);
        const QString videoTs = QDir(out).filePath(QStringLiteral("VIDEO_TS"));
        // dvdauthor writes the titles under VIDEO_TS, and its IFO file shows the folder was
        // written.
        QVERIFY(QFileInfo::exists(QDir(videoTs).filePath(QStringLiteral("VIDEO_TS.IFO"))));

        GstAudioEngine engine(GstAudioEngine::Output::Silent);
        QString reason;
        // The VIDEO_TS folder itself is passed, with true.
        QVERIFY2(engine.playFilm(videoTs, true, &reason), qPrintable(reason));
        QVERIFY(waitForPicture(engine));
        QCOMPARE(engine.frame().size(), QSize(720, 576));
        // PAL 4:3: 720 x 576 pixels of 16:15.
        QVERIFY2(qAbs(engine.displayAspect() - 4.0 / 3.0) < 0.02,
                 qPrintable(QString::number(engine.displayAspect())));
        // A VIDEO_TS path that does not exist must fail.
        QVERIFY(!engine.playFilm(m_dir.filePath(QStringLiteral("no dvd/VIDEO_TS")), true, &reason));
    }
};

QTEST_MAIN(TestGstFilm)
#include "tst_gstfilm.moc"
