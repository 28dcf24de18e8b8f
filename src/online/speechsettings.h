#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace velmo {

class Core;
class Speech;
struct OnlineSettings;

// The speech group of the settings page "Rear Cam": the installed voices,
// the primary and second voice with the toggle between them, speed and
// pitch, and a test sentence. It holds the voice state the reader shares.
class SpeechSettings : public QWidget
{
    Q_OBJECT
public:
    SpeechSettings(Speech &speech, Core &core, OnlineSettings &settings, QWidget *parent = nullptr);

    // Settings load: the voice list (step 2), the start-up voice (step 4),
    // then the stored bar positions.
    void loadSettings();

    QString CurrentVoice;

    // The handlers, as the page's buttons run them.
    void Button25Click();  // Speech Options
    void Button28Click();  // Test voice
    void Button39Click();  // Stop Test
    void Button43Click();  // Make primary
    void button999Click(); // Make second
    void Button45Click();  // Toggle voice

    // Message boxes (options, a failed test); replaced in tests.
    std::function<void(const QString &)> showMessage;

    QListWidget *SpeechVoicesBox;
    QLabel *Label61;
    QLabel *Label64;
    QLabel *Label65;
    QLabel *Label66;
    QScrollBar *ScrollBar4;
    QScrollBar *ScrollBar5;
    QLineEdit *SpeechAlt1;
    QLineEdit *SpeechAlt2;
    QLineEdit *Edit20;

signals:
    // The active voice's name changed (the reader's menu shows it).
    void voiceShown(const QString &name);

private:
    bool select(const QString &name);
    void applyBars();
    void ScrollBar4Change();
    void ScrollBar5Change();
    void showVoice();

    Speech &m_speech;
    Core &m_core;
    OnlineSettings &m_settings;
};

} // namespace velmo
