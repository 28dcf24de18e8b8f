#pragma once

#include "core/module.h"
#include "core/services.h"

#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace velmo {

class AudioEngine;
class AudioScreen;
class Core;
class FileManScreen;
class FolderField;
class SimpleScreen;
class StreamPlayer;
class WebRadioScreen;
class VideoPlayerScreen;
class VideoScreen;

// The media subsystem's own keys of the settings file.
struct MediaSettings
{
    QString Edit2;  // picture for folders without a cover
    QString Edit3;  // audio library root
    QString Edit17; // folder exempted from the cover flow
    QString edit4;  // video library root
    QString Edit24 = QStringLiteral("C:\\Programme\\Winamp");
    QString Edit12 = QStringLiteral("C:\\Programme\\XSmanager\\xsmanager.exe");
    bool AudioAlbumPreview = false;
    bool AudioAlbumExcept = false;
    bool cuberotate = false;
    // The album cube's tuning: written, never read back.
    int ScrollBar1 = 0;
    int ScrollBar2 = 0;
    int ScrollBar3 = 0;
};
// Every default, for the program folder and the user's music and film folders.
MediaSettings defaultMediaSettings(const QString &programFolder, const QString &musicFolder,
                                   const QString &videoFolder);
// Reads into `s`, which holds the defaults; a file that could not be read
// gives the flags their read-failure values.
void readMediaSettings(const IniFile &ini, bool readFailed, MediaSettings &s);
void writeMediaSettings(SettingsWriter &w, const MediaSettings &s);

// The media subsystem: audio and film libraries and players, the file
// manager, web radio and the rear camera. Until their contents land, each
// screen stands on its page with its panels, wheels, title and the ways in
// and out of it.
class MediaModule : public Module, public MediaServices
{
    Q_OBJECT
public:
    using Module::Module;

    void plug(ShellContext &shell) override;
    void loadSettings(const IniFile &ini, bool readFailed) override;
    void saveSettings(SettingsWriter &w) const override;

    // Where the defaults of the library folders come from.
    void setDefaultFolders(const QString &programFolder, const QString &musicFolder,
                           const QString &videoFolder);
    MediaSettings settings;

    bool audioPlayingOrPaused() const override;
    // The player part of Stop: the title ends, MP3Timer stops, so no next
    // title follows; the screen stays where it is.
    void stopAudio() override;
    void changeMP3Dir(const QString &folder) override;
    void clearCoverFlow() override;
    bool coverFlowLoading() const override;
    void nextTitle() override;
    void previousTitle() override;

    // Where the music engine comes from; empty: GStreamer. Tests put a fake here.
    static std::function<AudioEngine *(QObject *parent)> engineFactory;
    AudioScreen *audio() const { return m_audio; }
    AudioEngine *engine() const { return m_engine; }
    FileManScreen *fileman() const { return m_fileman; }

    // A film is playing: the film library's entry shows the player instead.
    bool movieActive() const;
    // Another source starts (a web radio station): the film stops at once.
    void stopFilm();
    void setVideoFolder(const QString &folder) override;
    // The safety notice over a film, for the key check on every page.
    bool panicShown() const;
    void PanicButtonClick();
    // The brightness knob, lent by the shell's look: the film's "Lumi" turns
    // it, and a stopped film sets it back to normal.
    std::function<int()> brightnessKnob;
    std::function<void(int)> setBrightnessKnob;
    std::function<QString()> brightnessText;

    // The film library and player, and the engine of films (a second one, so
    // music and film never share a pipeline).
    VideoScreen *films() const { return m_films; }
    VideoPlayerScreen *filmPlayer() const { return m_filmPlayer; }
    AudioEngine *filmEngine() const { return m_filmEngine; }

    // The web radio: its stream player comes from here; empty: GStreamer.
    // Tests put a fake here.
    static std::function<StreamPlayer *(QObject *parent)> streamPlayerFactory;
    WebRadioScreen *radio() const { return m_radio; }
    StreamPlayer *streamPlayer() const { return m_stream; }
    // The station and its timer stop (music or a film starting).
    void stopRadio();
    // At exit and restart: the station stops.
    void closeWinamp() override;

    // The library folders and players on the settings page "Dirs stuff".
    FolderField *field(const QString &editName) const;

signals:
    // The web radio's diagnostic lines ("NOT PLAYING"), for the news page.
    void radioDiagnosticLine(const QString &line);

private:
    void addDirsPage(ShellContext &shell);
    void showPaths();
    // A folder chosen for the audio library: the cover flow is emptied and
    // the library opens there at once; likewise the film list.
    void Button13Chosen(Core &core, const QString &folder);
    void Button14Chosen(Core &core, const QString &folder);

    MediaSettings m_defaults;
    AudioEngine *m_engine = nullptr;
    AudioScreen *m_audio = nullptr;
    StreamPlayer *m_stream = nullptr;
    WebRadioScreen *m_radio = nullptr;
    FileManScreen *m_fileman = nullptr;
    AudioEngine *m_filmEngine = nullptr;
    VideoScreen *m_films = nullptr;
    VideoPlayerScreen *m_filmPlayer = nullptr;
    QList<FolderField *> m_fields;
    QList<std::pair<QCheckBox *, bool MediaSettings::*>> m_ticks;
};

} // namespace velmo
