/*
 * Runs the espeak-based speech engine for real, with its sound going into a recording output
 * rather than a device, and checks what it plays and signals. Each test builds its own Engine. The
 * Engine's factory gives the engine a RecordingPcmOutput that writes into one shared buffer, so a
 * test can count the bytes played or hold the output partway through. Every read or write of that
 * shared state takes its mutex, as the factory and heard() both do. The tests cover voice look-up,
 * one stopped() per text, stopping a long text, a missing device, and rate and pitch limits.
 */
#include "platform/speech.h"
#include "support/fakeplatform.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmo;

namespace {
// The real engine speaking into a recording device.
struct Engine
{
    // Owned jointly by the Engine and every output the factory hands out, so the counts and the
    // recorded PCM stay readable after the engine drops an output.
    std::shared_ptr<RecordingPcmOutput::Shared> sound =
        std::make_shared<RecordingPcmOutput::Shared>();
    // A test clears this to make the factory refuse, which stands for a machine without a sound
    // device.
    bool device = true;
    // Only mono 16-bit PCM at the engine's own sample rate is accepted; any other format, or a
    // cleared device flag, returns nullptr, and withoutDeviceTextsAreSkipped expects the engine to
    // skip the text in that case.
    EspeakSpeech speech{[this](const PcmFormat &format) -> std::unique_ptr<PcmOutput> {
        if (format != PcmFormat{EspeakSpeech::kSampleRate, 1, 16} || !device)
            return nullptr;
        std::lock_guard lock(sound->mutex);
        // Counts every output the engine asked for and got.
        ++sound->opened;
        return std::make_unique<RecordingPcmOutput>(sound);
    }};
    // Size of the recorded PCM in bytes, which for 16-bit mono is two bytes per sample.
    qsizetype heard()
    {
        std::lock_guard lock(sound->mutex);
        return sound->pcm.size();
    }
};
} // namespace

class TestSpeech : public QObject
{
    Q_OBJECT
private slots:
    // A throwaway engine probes for espeak-ng voice data; without it every test is skipped instead
    // of failing.
    void initTestCase()
    {
        Engine e;
        if (!e.speech.initialised())
            QSKIP("espeak-ng has no voice data here");
    }

    // Rows give the name to select and the expected error, where an empty error means the
    // selection succeeded; "german" must still match the listed "German".
    void voicesAreFoundByTheirListedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("case-free") << "german"
                                   << "";
        QTest::newRow("listed") << "English (Great Britain)"
                                << "";
        QTest::newRow("not installed") << "Mary"
                                       << "Specified Speech Engine not found";
        // The engine's own look-up takes language codes; the list does not.
        QTest::newRow("language code") << "de"
                                       << "Specified Speech Engine not found";
    }
    void voicesAreFoundByTheirListedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        Engine e;
        QVERIFY(e.speech.voiceNames().contains(QStringLiteral("German")));
        // Speaking before any voice is selected fails with a fixed message in every row.
        QCOMPARE(e.speech.Speak({QStringLiteral("x")}),
                 QStringLiteral("Speech Engine not selected"));
        QCOMPARE(e.speech.SelectVoice(name), error);
        // selected() is true exactly when SelectVoice returned no error.
        QCOMPARE(e.speech.selected(), error.isEmpty());
    }

    void aSpokenTextIsHeardAndEndsOnce()
    {
        Engine e;
        QCOMPARE(e.speech.SelectVoice(QStringLiteral("German")), QString());
        QSignalSpy stopped(&e.speech, &Speech::stopped);
        // Two sentences in one call must still end in a single stopped().
        QCOMPARE(e.speech.Speak({QStringLiteral("Guten Tag."), QStringLiteral("Die Nachrichten.")}),
                 QString());
        // Synthesis is real, so up to 20 seconds are allowed.
        QVERIFY(stopped.wait(20000));
        // kSampleRate / 4 samples at two bytes each.
        QVERIFY(e.heard() > EspeakSpeech::kSampleRate / 4 * 2); // a quarter second at least
        // The short wait lets a late second stopped() arrive so that the count would catch it.
        QTest::qWait(50);
        QCOMPARE(stopped.size(), 1);
    }

    void aStoppedTextRaisesNothing()
    {
        Engine e;
        e.speech.SelectVoice(QStringLiteral("English (Great Britain)"));
        QSignalSpy stopped(&e.speech, &Speech::stopped);
        QString longText;
        // Forty sentences make the text long enough that it cannot end before the stop.
        for (int i = 0; i < 40; ++i)
            longText += QStringLiteral("This sentence is one of many. ");
        {
            std::lock_guard lock(e.sound->mutex);
            e.sound->hold = true; // the device plays the first sentence until stopped
        }
        e.speech.Speak({longText});
        QVERIFY(QTest::qWaitFor([&] { return e.heard() > 0; }, 20000));
        // The bytes heard while the output was held serve as the baseline for the check at the
        // end.
        const qsizetype firstSentence = e.heard();
        {
            std::lock_guard lock(e.sound->mutex);
            // The hold is released before the stop so that the held output can return.
            e.sound->hold = false;
        }
        e.speech.StopSpeech();
        // A new short text after the stop ends with its own stopped() only,
        // and nothing more of the long one is heard.
        e.speech.Speak({QStringLiteral("Short.")});
        QVERIFY(stopped.wait(20000));
        QTest::qWait(50);
        QCOMPARE(stopped.size(), 1);
        // Below three baselines leaves room for "Short." but not for the rest of the forty
        // sentences.
        QVERIFY(e.heard() < firstSentence * 3);
    }

    void withoutDeviceTextsAreSkipped()
    {
        Engine e;
        e.device = false;
        e.speech.SelectVoice(QStringLiteral("German"));
        QSignalSpy stopped(&e.speech, &Speech::stopped);
        QSignalSpy log(&e.speech, &Speech::systemLog);
        e.speech.Speak({QStringLiteral("Eins.")});
        QVERIFY(stopped.wait(20000));
        e.speech.Speak({QStringLiteral("Zwei.")});
        QVERIFY(stopped.wait(20000));
        QCOMPARE(stopped.size(), 2);
        // No output was ever created, so nothing was recorded.
        QCOMPARE(e.heard(), 0);
        QVERIFY(log.size() <= 1); // once per run, which an earlier test may have used
    }

    void rateAndPitch_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("rateRead");
        QTest::addColumn<int>("pitch");
        QTest::addColumn<int>("pitchRead");
        // Columns are the rate set, the rate read back, the pitch set and the pitch read back;
        // values beyond the engine's range come back clamped, e.g. rate 20 reads as 80 and pitch
        // 500 as 158.
        QTest::newRow("lowest") << 85 << 85 << 65 << 65;
        QTest::newRow("start") << 120 << 120 << 85 << 85;
        QTest::newRow("highest") << 220 << 220 << 500 << 158;
        QTest::newRow("below the engine") << 20 << 80 << 10 << 55;
    }
    void rateAndPitch()
    {
        QFETCH(int, rate);
        QFETCH(int, rateRead);
        QFETCH(int, pitch);
        QFETCH(int, pitchRead);
        Engine e;
        e.speech.SelectVoice(QStringLiteral("German"));
        e.speech.SetSpeechRate(rate);
        e.speech.SetSpeechPitch(pitch);
        QCOMPARE(e.speech.GetSpeechRate(), rateRead);
        QCOMPARE(e.speech.GetSpeechPitch(), pitchRead);
        // A new selection starts from the engine's defaults.
        e.speech.SelectVoice(QStringLiteral("German"));
        // A fresh selection resets the rate to 175 and the pitch to the engine's scale value 50,
        // converted by hertzFromPitchScale.
        QCOMPARE(e.speech.GetSpeechRate(), 175);
        QCOMPARE(e.speech.GetSpeechPitch(), hertzFromPitchScale(50));
    }
};

QTEST_MAIN(TestSpeech)
#include "tst_speech.moc"
