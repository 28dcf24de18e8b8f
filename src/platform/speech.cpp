/*
 * Speaks text with espeak-ng on one worker thread. Speak() and StopSpeech() run on the caller's
 * thread: under m_mutex they raise a shared generation counter, replace or drop the pending job
 * and abort any output being played, and run() waits on m_wake and hands each job to speakJob().
 * speakJob synthesises one sentence at a time into memory under the process-wide engine lock,
 * writes it to the sound output, and stops once the generation has moved on. finish() queues
 * stopped() to this object's thread, where it is emitted only if no newer text or stop came since.
 */
#include "platform/speech.h"

#include <QMetaObject>
#include <QRegularExpression>

#include <espeak-ng/speak_lib.h>

#include <cmath>

namespace velmo {

namespace {

// The library: one per process, reached under one lock.
std::mutex &engineLock()
{
    static std::mutex lock;
    return lock;
}

// Holds engineLock. Returns the sample rate, or 0 without voice data.
int engineRate()
{
    // Initialised once on first use; a failure is kept as 0 and not retried. In synchronous mode
    // the samples reach the synth callback instead of a device.
    static int rate = [] {
        const int r =
            espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        return r > 0 ? r : 0;
    }();
    return rate;
}

struct SynthTarget
{
    QByteArray pcm;
    const std::atomic<quint64> *generation = nullptr;
    quint64 mine = 0;
};

// The SynthTarget arrives as user_data of the event list. Returning 1 makes the engine abort the
// text, so a stop or a newer Speak cuts a long sentence short; samples are 16-bit, so n samples
// append 2n bytes.
int collect(short *wav, int samples, espeak_EVENT *events)
{
    auto *target = events ? static_cast<SynthTarget *>(events->user_data) : nullptr;
    if (!target)
        return 0;
    if (target->generation->load() != target->mine)
        return 1; // stopped: the engine ends this text
    if (wav && samples > 0)
        target->pcm.append(reinterpret_cast<const char *>(wav), qsizetype(samples) * 2);
    return 0;
}

QStringList listVoices()
{
    QStringList names;
    const espeak_VOICE **voices = espeak_ListVoices(nullptr);
    for (int i = 0; voices && voices[i]; ++i)
        names << QString::fromUtf8(voices[i]->name);
    return names;
}

// Sentences, so a stop or a new text waits for one sentence at most.
QStringList sentences(const QString &text)
{
    // Splits after . ! ? ; or : followed by white space, or at newlines, keeping the mark with its
    // sentence: "Hi. Go!\nOk" gives "Hi.", "Go!", "Ok".
    static const QRegularExpression end(QStringLiteral("(?<=[.!?;:])\\s+|\\n+"));
    QStringList out;
    for (const QString &s : text.split(end, Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            out << s;
    return out;
}

} // namespace

int pitchScaleFromHertz(int hertz)
{
    if (hertz <= 0)
        return 0;
    // Logarithmic, so 55 Hz is 0 and 158 Hz is 100: 93 Hz gives 100 * ln(1.691) / ln(2.873), about
    // 50, and hertzFromPitchScale(50) gives 93 back.
    const double p = 100.0 * std::log(hertz / 55.0) / std::log(158.0 / 55.0);
    return std::clamp(int(std::lround(p)), 0, 100);
}

int hertzFromPitchScale(int scale)
{
    return int(std::lround(55.0 * std::pow(158.0 / 55.0, scale / 100.0)));
}

EspeakSpeech::EspeakSpeech(OutputFactory openOutput, QObject *parent)
    : Speech(parent), m_openOutput(std::move(openOutput))
{
    // m_worker is the last member, so everything run() touches is built before the thread starts.
    m_worker = std::thread([this] { run(); });
}

EspeakSpeech::~EspeakSpeech()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        // Raising the generation makes collect() abort synthesis in progress, and abort() ends a
        // blocked write, so join() waits for at most the current step.
        ++m_generation;
        if (m_playing)
            m_playing->abort();
    }
    m_wake.notify_all();
    m_worker.join();
}

bool EspeakSpeech::initialised()
{
    std::lock_guard engine(engineLock());
    return engineRate() > 0;
}

QStringList EspeakSpeech::voiceNames()
{
    std::lock_guard engine(engineLock());
    if (engineRate() == 0)
        return {};
    return listVoices();
}

QString EspeakSpeech::SelectVoice(const QString &name)
{
    std::lock_guard engine(engineLock());
    if (engineRate() == 0)
        return QStringLiteral("Speech Engine not initialized");
    QString listed;
    for (const QString &voice : listVoices())
        if (voice.compare(name, Qt::CaseInsensitive) == 0) {
            listed = voice;
            break;
        }
    // The engine's own look-up also takes language codes ("de"); only the
    // listed names count here.
    if (listed.isEmpty())
        return QStringLiteral("Specified Speech Engine not found");
    if (espeak_SetVoiceByName(listed.toUtf8().constData()) != EE_OK) {
        // Put the voice before back, so a failure changes nothing.
        if (m_selected)
            espeak_SetVoiceByName(m_voice.toUtf8().constData());
        return QStringLiteral("Specified Speech Engine not found");
    }
    m_voice = listed;
    m_selected = true;
    m_rate = 175;
    m_pitch = 50;
    return {};
}

QString EspeakSpeech::Speak(const QStringList &lines)
{
    // initialised() takes the engine lock, so this can wait while a sentence is being synthesised.
    if (!initialised())
        return QStringLiteral("Speech Engine not initialized");
    if (!m_selected)
        return QStringLiteral("Speech Engine not selected");
    {
        std::lock_guard lock(m_mutex);
        auto job = std::make_unique<Job>();
        job->generation = ++m_generation;
        job->text = lines.join(u'\n');
        job->rate = m_rate;
        job->pitch = m_pitch;
        // A newer text replaces a pending one that never started.
        m_pending = std::move(job);
        if (m_playing)
            m_playing->abort();
    }
    m_wake.notify_all();
    return {};
}

void EspeakSpeech::StopSpeech()
{
    std::lock_guard lock(m_mutex);
    ++m_generation;
    m_pending.reset();
    if (m_playing)
        m_playing->abort();
}

void EspeakSpeech::SetSpeechRate(int wordsPerMinute)
{
    // Limited to the engine's speed range.
    m_rate = std::clamp(wordsPerMinute, int(espeakRATE_MINIMUM), int(espeakRATE_MAXIMUM));
}

void EspeakSpeech::SetSpeechPitch(int hertz)
{
    m_pitch = pitchScaleFromHertz(hertz);
}

QString EspeakSpeech::optionsText() const
{
    const bool device = [this] {
        // Opens the device only to see that one exists, and closes it again.
        auto probe = m_openOutput({kSampleRate, 1, 16});
        return probe != nullptr;
    }();
    return QStringLiteral("Engine: espeak-ng\nVoice: %1\nSpeed: %2 words per minute\n"
                          "Pitch: %3 Hz\nSound device: %4")
        .arg(m_selected ? m_voice : QStringLiteral("none"))
        .arg(m_rate)
        .arg(GetSpeechPitch())
        .arg(device ? QStringLiteral("default") : QStringLiteral("none"));
}

void EspeakSpeech::run()
{
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_pending; });
            if (m_quit)
                return;
            job = std::move(m_pending);
        }
        speakJob(*job);
    }
}

void EspeakSpeech::speakJob(const Job &job)
{
    const auto current = [&] { return m_generation.load() == job.generation; };
    std::unique_ptr<PcmOutput> output = m_openOutput({kSampleRate, 1, 16});
    if (!output) {
        // Static, so the message is logged once per process, not once per text.
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true)) {
            QMetaObject::invokeMethod(
                this,
                [this] { emit systemLog(QStringLiteral("No sound device - speech is skipped")); },
                Qt::QueuedConnection);
        }
        // stopped() still follows, as if the text had been spoken.
        finish(job.generation);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // Checked under m_mutex: a stop either sees m_playing and aborts it, or has already
        // changed the generation and this job ends here.
        if (!current())
            return;
        m_playing = output.get();
    }
    const auto release = [&] {
        std::lock_guard lock(m_mutex);
        m_playing = nullptr;
    };
    bool failed = false;
    for (const QString &sentence : sentences(job.text)) {
        SynthTarget target;
        target.generation = &m_generation;
        target.mine = job.generation;
        {
            std::lock_guard engine(engineLock());
            if (!current())
                break;
            // Engine settings are process-wide, so this job's rate and pitch are set again for
            // each sentence under the lock.
            espeak_SetParameter(espeakRATE, job.rate, 0);
            espeak_SetParameter(espeakPITCH, job.pitch, 0);
            espeak_SetSynthCallback(&collect);
            const QByteArray utf8 = sentence.toUtf8();
            // The length includes the terminating zero byte of the UTF-8 text.
            espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                         espeakCHARS_UTF8, nullptr, &target);
        }
        if (!current())
            break;
        // Mono 16-bit, so frames are bytes / 2.
        const qint64 frames = target.pcm.size() / 2;
        if (frames > 0 && !output->write(target.pcm.constData(), frames)) {
            failed = true;
            break;
        }
    }
    if (current() && !failed)
        output->drain();
    // m_playing is cleared before output is destroyed at the end of this function, so no abort()
    // reaches a freed object.
    release();
    if (current())
        finish(job.generation);
}

void EspeakSpeech::finish(quint64 generation)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (m_generation.load() == generation)
                emit stopped();
        },
        Qt::QueuedConnection);
}

} // namespace velmo
