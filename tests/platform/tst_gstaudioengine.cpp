/*
 * Plays short generated tones through GstAudioEngine and checks what it reports: length, sample
 * rate, position, pause, seek, end of stream, failures with a reason, and the spectrum.
 * initTestCase must run first. It starts GStreamer and encodes the two-second Ogg title that the
 * other tests reuse from the temporary folder, which lives as long as the test object. Most tests
 * ask for Output::Silent so that no sound card is needed, and they wait on the engine's signals
 * through QSignalSpy.
 */
#include "platform/gstaudioengine.h"

#include <gst/gst.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using velmo::GstAudioEngine;

namespace {

constexpr int kWait = 20000; // generous: the machine may be busy

// Encodes a mono 44.1 kHz sine of `tenths` tenths of a second at `volume`
// (1.0 = full scale) into `path`, as Ogg Vorbis or WAV by its extension.
bool encodeSine(const QString &path, int tenths, double volume, int frequency = 1000)
{
    // The extension alone picks the encoder: .wav gives wavenc, and anything else gives Vorbis in
    // Ogg.
    const bool wav = path.endsWith(QLatin1String(".wav"));
    // 4410 samples per buffer at 44100 Hz is 0.1 s per buffer, so num-buffers = tenths sets the
    // length: 20 gives 2 s.
    const QByteArray description =
        QByteArray("audiotestsrc wave=sine samplesperbuffer=4410 name=src ! "
                   "audio/x-raw,rate=44100,channels=1 ! audioconvert ! ") +
        (wav ? "wavenc" : "vorbisenc ! oggmux") + " ! filesink name=out";
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    if (!pipeline) {
        g_clear_error(&error);
        return false;
    }
    // The named elements are fetched so their properties can be set. gst_bin_get_by_name adds a
    // reference, which is dropped right after.
    GstElement *src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    GstElement *out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(src, "num-buffers", tenths, "volume", volume, "freq", double(frequency), nullptr);
    g_object_set(out, "location", QFile::encodeName(path).constData(), nullptr);
    gst_object_unref(src);
    gst_object_unref(out);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    // Blocks up to 60 s for end of stream or an error. Success means the file was written to its
    // end.
    GstMessage *m = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
    if (m)
        gst_message_unref(m);
    gst_object_unref(bus);
    // The pipeline goes to NULL before its last reference is dropped.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

} // namespace

class TestGstAudioEngine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_title; // 2 s Ogg Vorbis

private slots:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(m_dir.isValid());
        m_title = m_dir.filePath(QStringLiteral("two seconds.ogg"));
        // 20 tenths at volume 0.3.
        QVERIFY(encodeSine(m_title, 20, 0.3));
    }

    void playsToTheEnd()
    {
        GstAudioEngine engine(GstAudioEngine::Output::Silent);
        QSignalSpy ends(&engine, &GstAudioEngine::endOfStream);
        QString reason;
        QVERIFY2(engine.play(m_title, &reason), qPrintable(reason));
        // Known when play returns, before any tick.
        QVERIFY(engine.isPlaying());
        QVERIFY(!engine.isPaused());
        // A length within 0.1 of 2 s and a rate of 44100 match what encodeSine wrote.
        QVERIFY(qAbs(engine.length() - 2.0) < 0.1);
        QCOMPARE(engine.frequency(), 44100);
        QVERIFY(ends.wait(kWait));
        QCOMPARE(ends.count(), 1);
        // After the end the position is still near the end; stop then resets it to 0.
        QVERIFY(engine.position() > 1.5);
        engine.stop();
        QVERIFY(!engine.isPlaying());
        QCOMPARE(engine.position(), 0.0);
        // The same engine plays the next title.
        QVERIFY(engine.play(m_title, &reason));
        QVERIFY(ends.wait(kWait));
    }

    // With or without a sound card the title plays to its end; without one
    // the system log says so once.
    void automaticOutput()
    {
        GstAudioEngine engine;
        QSignalSpy lines(&engine, &GstAudioEngine::logLine);
        QSignalSpy ends(&engine, &GstAudioEngine::endOfStream);
        QString reason;
        QVERIFY2(engine.play(m_title, &reason), qPrintable(reason));
        QVERIFY(ends.wait(kWait));
        const QString noCard = QStringLiteral(
            "Can't initialize sound card device - not existing or used by another application");
        bool logged = false;
        // The no-card line must appear exactly when the engine fell back to silent output.
        for (const QList<QVariant> &line : lines)
            logged = logged || line.at(0).toString() == noCard;
        QCOMPARE(logged, engine.silent());
    }

    void pauseHoldsThePosition()
    {
        GstAudioEngine engine(GstAudioEngine::Output::Silent);
        QSignalSpy frames(&engine, &GstAudioEngine::spectrumChanged);
        QVERIFY(engine.play(m_title, nullptr));
        // Waits for a first spectrum frame so that playback is running before the pause.
        QVERIFY(frames.wait(kWait));
        engine.pause();
        QVERIFY(engine.isPaused());
        QVERIFY(engine.isPlaying());
        const double held = engine.position();
        QTest::qWait(300);
        // The position must not move at all during 300 ms of pause.
        QCOMPARE(engine.position(), held);
        engine.resume();
        QVERIFY(!engine.isPaused());
        QSignalSpy ends(&engine, &GstAudioEngine::endOfStream);
        QVERIFY(ends.wait(kWait));
    }

    void seeks()
    {
        GstAudioEngine engine(GstAudioEngine::Output::Silent);
        QSignalSpy ends(&engine, &GstAudioEngine::endOfStream);
        QVERIFY(engine.play(m_title, nullptr));
        engine.pause();
        engine.seek(1.2);
        // The position settles asynchronously, so it is polled until it is within 0.15 of 1.2 s.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(engine.position() - 1.2) < 0.15, kWait);
        // A negative target lands at the start and does not end the title.
        engine.seek(-4);
        QTRY_VERIFY_WITH_TIMEOUT(engine.position() < 0.15, kWait);
        QCOMPARE(ends.count(), 0);
        // Past the end ends the title.
        engine.seek(30);
        QVERIFY(ends.wait(kWait));
        QCOMPARE(ends.count(), 1);
    }

    void namesWithSpecialCharacters_data()
    {
        // #, % and ? have meanings in URIs, and Ü is non-ASCII. Each path must reach GStreamer
        // intact.
        QTest::addColumn<QString>("name");
        QTest::newRow("hash") << "05 Ember #5.ogg";
        QTest::newRow("percent") << "100% (live).ogg";
        QTest::newRow("non-ascii") << "Überland ?.ogg";
    }

    void namesWithSpecialCharacters()
    {
        QFETCH(QString, name);
        const QString path = m_dir.filePath(name);
        // QFile::copy does not overwrite, so a file left by an earlier row or run is removed
        // first.
        QFile::remove(path);
        QVERIFY(QFile::copy(m_title, path));
        GstAudioEngine engine(GstAudioEngine::Output::Silent);
        QString reason;
        QVERIFY2(engine.play(path, &reason), qPrintable(reason));
        QVERIFY(qAbs(engine.length() - 2.0) < 0.1);
    }

    void brokenFilesFail_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("this is no music at all\n").repeated(40);
        // The explicit size of 10 keeps the embedded zero bytes, which a length-less constructor
        // would stop at.
        QTest::newRow("truncated tag") << QByteArray("ID3\x04\x00\x00\x00\x00\x7f\x7f", 10);
        QTest::newRow("empty") << QByteArray();
    }

    void brokenFilesFail()
    {
        QFETCH(QByteArray, content);
        // Each row rewrites the same broken.mp3, truncating whatever the row before left there.
        const QString path = m_dir.filePath(QStringLiteral("broken.mp3"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        GstAudioEngine engine(GstAudioEngine::Output::Silent);
        QString reason;
        // A failure must leave a reason, no playback and a zero length.
        QVERIFY(!engine.play(path, &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(!engine.isPlaying());
        QCOMPARE(engine.length(), 0.0);
        // A good title plays after it.
        QVERIFY(engine.play(m_title, &reason));
        QVERIFY(!engine.play(m_dir.filePath(QStringLiteral("missing.ogg")), &reason));
        QVERIFY(!engine.isPlaying());
    }

    // A -20 dBFS 1 kHz sine reads 0.1 in its band (23 of 512 at 44.1 kHz).
    void spectrumCalibration()
    {
        const QString path = m_dir.filePath(QStringLiteral("minus20.wav"));
        // 40 tenths at volume 0.1, that is 4 s at -20 dBFS, as WAV.
        QVERIFY(encodeSine(path, 40, 0.1));
        GstAudioEngine engine(GstAudioEngine::Output::Silent);
        QSignalSpy frames(&engine, &GstAudioEngine::spectrumChanged);
        QVERIFY(engine.play(path, nullptr));
        // Past the start-up frames.
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 5, kWait);
        const QVector<float> m = engine.spectrum();
        QCOMPARE(m.size(), GstAudioEngine::kBands);
        // 1000 Hz over bands of 22050 / 512, about 43 Hz each, falls in band 23.
        const auto peak = std::max_element(m.begin(), m.end()) - m.begin();
        QCOMPARE(peak, 23);
        QVERIFY2(m[23] > 0.08f && m[23] < 0.125f, qPrintable(QString::number(m[23])));
        // Band 100 lies far from the tone and must stay near silence.
        QVERIFY(m[100] < 0.01f);
    }
};

QTEST_GUILESS_MAIN(TestGstAudioEngine)
#include "tst_gstaudioengine.moc"
