/*
 * Builds the media screens (music, films and their player, camera, file manager and web radio) and
 * creates their playback engines. It wires the screens to each other and to the shell through the
 * std::function hooks each screen exposes. It also owns MediaSettings: setDefaultFolders fixes the
 * defaults, loadSettings overlays the ini values and pushes them into the directories page built
 * by addDirsPage, and saveSettings writes them back. The hooks read settings at call time, so an
 * edit on the page takes effect without rewiring. The forwarding methods check their screen
 * pointer, which stays null until plug has run.
 */
#include "media/mediamodule.h"

#include "controls/folderfield.h"
#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/core.h"
#include "core/folderpicker.h"
#include "core/inifile.h"
#include "core/keycodes.h"
#include "core/services.h"
#include "core/settingspages.h"
#include "core/settingswriter.h"
#include "core/simplescreen.h"
#include "media/audioscreen.h"
#include "media/camerascreen.h"
#include "media/coverflow.h"
#include "media/fileman.h"
#include "media/radioscreen.h"
#include "media/videoplayerscreen.h"
#include "media/videoscreen.h"
#include "platform/gstaudioengine.h"
#include "platform/gststreamplayer.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>

namespace velmo {

namespace {} // namespace

// When set, these build the engines instead of the GStreamer ones; each is called with the module
// as parent.
std::function<AudioEngine *(QObject *)> MediaModule::engineFactory;
std::function<StreamPlayer *(QObject *)> MediaModule::streamPlayerFactory;

void MediaModule::stopRadio()
{
    if (m_radio)
        m_radio->stopRadio();
}

// Only the web radio is stopped.
void MediaModule::closeWinamp()
{
    stopRadio();
}

bool MediaModule::audioPlayingOrPaused() const
{
    return m_audio && m_audio->audioPlayingOrPaused();
}

void MediaModule::stopAudio()
{
    if (m_audio)
        m_audio->stopPlayer();
}

void MediaModule::clearCoverFlow()
{
    if (m_audio && m_audio->CoverFlowView)
        m_audio->CoverFlowView->ClearCovers();
}

bool MediaModule::coverFlowLoading() const
{
    // Also false before plug, or when the audio screen has no cover flow.
    return m_audio && m_audio->CoverFlowView && m_audio->CoverFlowView->scene().loading();
}

void MediaModule::changeMP3Dir(const QString &folder)
{
    if (m_audio)
        m_audio->ChangeMP3Dir(folder);
}

void MediaModule::nextTitle()
{
    if (m_audio)
        m_audio->Button9Click();
}

void MediaModule::previousTitle()
{
    if (m_audio)
        m_audio->BitBtn2Click();
}

bool MediaModule::movieActive() const
{
    return m_filmPlayer && m_filmPlayer->MovieActive;
}

void MediaModule::stopFilm()
{
    if (m_filmPlayer)
        m_filmPlayer->stopFilm();
}

void MediaModule::setVideoFolder(const QString &folder)
{
    if (m_films)
        m_films->setVideoFolder(folder);
}

bool MediaModule::panicShown() const
{
    return m_filmPlayer && m_filmPlayer->panicShown();
}

void MediaModule::PanicButtonClick()
{
    if (m_filmPlayer)
        m_filmPlayer->PanicButtonClick();
}

MediaSettings defaultMediaSettings(const QString &programFolder, const QString &musicFolder,
                                   const QString &videoFolder)
{
    MediaSettings s;
    // The program folder is joined without adding a separator, so it is expected to end in one:
    // "/opt/app/" gives "/opt/app/skin/Images/template.bmp".
    s.Edit2 = programFolder + QStringLiteral("skin/Images/template.bmp");
    s.Edit3 = musicFolder;
    // The except folder starts out as the music folder. Fields not set here keep MediaSettings'
    // own defaults.
    s.Edit17 = musicFolder;
    s.edit4 = videoFolder;
    return s;
}

void readMediaSettings(const IniFile &ini, bool readFailed, MediaSettings &s)
{
    // Each string falls back to the value already in s, so a missing key keeps the default from
    // setDefaultFolders.
    const auto str = [&](const char *section, const char *key, const QString &def) {
        return ini.readString(QLatin1String(section), QLatin1String(key), def);
    };
    const auto flag = [&](const char *section) {
        // After a failed read every flag is false, whatever the file holds.
        return !readFailed &&
               ini.readBool(QLatin1String(section), QStringLiteral("Enabled"), false);
    };
    s.Edit2 = str("Bitmaps", "MP3PlayingBackgroundBitmap", s.Edit2);
    s.Edit3 = str("Pathes", "MP3", s.Edit3);
    s.Edit17 = str("Pathes", "edit17.text", s.Edit17);
    s.edit4 = str("Pathes", "MOVIE", s.edit4);
    s.Edit24 = str("Pathes", "WA", s.Edit24);
    s.Edit12 = str("Pathes", "XSManager", s.Edit12);
    s.AudioAlbumPreview = flag("AudioAlbumPreview");
    s.AudioAlbumExcept = flag("AudioAlbumExcept");
    s.cuberotate = flag("cuberotate");
}

void writeMediaSettings(SettingsWriter &w, const MediaSettings &s)
{
    // Section and key names match readMediaSettings, so a written file reads back into the same
    // fields.
    const auto str = [&](const char *section, const char *key, const QString &value) {
        w.writeString(QLatin1String(section), QLatin1String(key), value);
    };
    str("Bitmaps", "MP3PlayingBackgroundBitmap", s.Edit2);
    str("Pathes", "MP3", s.Edit3);
    str("Pathes", "edit17.text", s.Edit17);
    str("Pathes", "MOVIE", s.edit4);
    str("Pathes", "WA", s.Edit24);
    str("Pathes", "XSManager", s.Edit12);
    w.writeBool(QStringLiteral("AudioAlbumPreview"), QStringLiteral("Enabled"),
                s.AudioAlbumPreview);
    w.writeBool(QStringLiteral("AudioAlbumExcept"), QStringLiteral("Enabled"), s.AudioAlbumExcept);
    w.writeBool(QStringLiteral("cuberotate"), QStringLiteral("Enabled"), s.cuberotate);
    // The three scroll positions are written from settings as they stand.
    w.writeInteger(QStringLiteral("OpenGL"), QStringLiteral("ScrollBar1.Position"), s.ScrollBar1);
    w.writeInteger(QStringLiteral("OpenGL"), QStringLiteral("ScrollBar2.Position"), s.ScrollBar2);
    w.writeInteger(QStringLiteral("OpenGL"), QStringLiteral("ScrollBar3.Position"), s.ScrollBar3);
}

void MediaModule::setDefaultFolders(const QString &programFolder, const QString &musicFolder,
                                    const QString &videoFolder)
{
    // A user's own music comes first; an empty or missing music folder falls
    // back to the demo library beside the program.
    const bool own = !musicFolder.isEmpty() &&
                     !QDir(musicFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Example: with program folder "/opt/app/" and an empty music folder, music becomes
    // "/opt/app/music".
    const QString music = own ? musicFolder : programFolder + QStringLiteral("music");
    // Films likewise: the user's videos folder, else the demo films.
    const bool ownFilms = !videoFolder.isEmpty() &&
                          !QDir(videoFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString films = ownFilms ? videoFolder : programFolder + QStringLiteral("videos");
    m_defaults = defaultMediaSettings(programFolder, music, films);
    // settings is reset too, so any values loaded before are dropped.
    settings = m_defaults;
}

void MediaModule::loadSettings(const IniFile &ini, bool readFailed)
{
    // Starts from the defaults so that a key absent now does not keep a value from an earlier
    // load.
    settings = m_defaults;
    readMediaSettings(ini, readFailed, settings);
    showPaths();
}

FolderField *MediaModule::field(const QString &editName) const
{
    // Finds a field by its edit's object name; returns nullptr until addDirsPage has made the
    // fields.
    for (FolderField *f : m_fields) {
        if (f->edit()->objectName() == editName)
            return f;
    }
    return nullptr;
}

void MediaModule::showPaths()
{
    const std::pair<const char *, const QString *> values[] = {
        {"Edit3", &settings.Edit3},   {"edit4", &settings.edit4}, {"Edit24", &settings.Edit24},
        {"Edit12", &settings.Edit12}, {"Edit2", &settings.Edit2}, {"Edit17", &settings.Edit17}};
    for (const auto &[name, value] : values) {
        if (FolderField *f = field(QString::fromLatin1(name)))
            f->setPath(*value);
    }
    // Each box is set with its signals blocked, so toggled neither writes back into settings nor
    // changes the cover-flow label.
    for (const auto &[box, flag] : m_ticks) {
        const QSignalBlocker quiet(box);
        box->setChecked(settings.*flag);
    }
}

void MediaModule::Button13Chosen(Core &core, const QString &folder)
{
    // No busy mark while the library has no cover flow to rebuild.
    core.guarded("0137", [&] {
        // The old covers are cleared before the new folder is read.
        clearCoverFlow();
        changeMP3Dir(folder);
    });
}

void MediaModule::Button14Chosen(Core &core, const QString &folder)
{
    // Runs under Core::guarded with its own code, then logs the folder through debugOut.
    core.guarded("0138", [&] {
        setVideoFolder(folder);
        core.debugOut(folder);
    });
}

void MediaModule::addDirsPage(ShellContext &shell)
{
    Core &core = shell.core;
    FolderPicker *picker = shell.folderPicker;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("MediaDirs"));
    page->setStyleSheet(FolderField::styleSheet());
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(8);

    // Each field: its caption, edit, button, picker title, the setting it
    // keeps, what the picked folder becomes and what happens at once.
    struct Row
    {
        // Captions, object names and picker title. value is the MediaSettings member the row
        // edits, and file chooses a file picker instead of a folder picker.
        const char *caption, *edit, *button, *buttonText, *title;
        QString MediaSettings::*value;
        bool file;
        // stored turns the picked path into the value kept; effect then runs with the picked path.
        // An empty effect does nothing.
        std::function<QString(const QString &)> stored;
        std::function<void(const QString &)> effect;
    };
    const auto same = [](const QString &path) { return path; };
    const Row rows[] = {
        {"MP3 path", "Edit3", "Button13", "Pick a directory", "Audio library folder",
         &MediaSettings::Edit3, false, same,
         [this, &core](const QString &folder) { Button13Chosen(core, folder); }},
        {"Movie path", "edit4", "Button14", "Pick a directory", "Video library folder",
         &MediaSettings::edit4, false, same,
         [this, &core](const QString &folder) { Button14Chosen(core, folder); }},
        {"Winamp path",
         "Edit24",
         "Button86",
         "Pick a directory",
         "Player program folder",
         &MediaSettings::Edit24,
         false,
         same,
         {}},
        // The connection manager is a program in the chosen folder.
        {"XS Manager",
         "Edit12",
         "Button34",
         "Pick a directory",
         "Connection manager folder",
         &MediaSettings::Edit12,
         false,
         [](const QString &folder) { return folder + QStringLiteral("/xsmanager"); },
         {}},
        {"Default cover",
         "Edit2",
         "Button15",
         "Pick a BMP",
         "Picture for folders without a cover",
         &MediaSettings::Edit2,
         true,
         same,
         {}},
    };
    for (const Row &row : rows) {
        auto *f = new FolderField(QString::fromLatin1(row.caption), QString::fromLatin1(row.edit),
                                  QString::fromLatin1(row.button),
                                  QString::fromLatin1(row.buttonText), FolderField::Wide, page);
        m_fields << f;
        column->addWidget(f);
        QString MediaSettings::*value = row.value;
        // Typing keeps the setting in step with the field.
        connect(f, &FolderField::edited, this,
                [this, value](const QString &text) { settings.*value = text; });
        // stored and effect are copied in because rows is local and ends with this function, while
        // take lives on in the picker's callback.
        const auto take = [this, f, value, stored = row.stored,
                           effect = row.effect](const QString &path) {
            // Example: the connection manager row, given "/opt/xs", stores and shows
            // "/opt/xs/xsmanager" and runs no effect.
            settings.*value = stored(path);
            f->setPath(settings.*value);
            if (effect)
                effect(path);
        };
        const QString title = QString::fromLatin1(row.title);
        const bool file = row.file;
        // Without a folder picker the button does nothing. The picker starts at the current
        // setting, and file rows offer *.bmp and *.jpg.
        connect(f, &FolderField::pickClicked, this, [this, picker, title, file, value, take] {
            if (!picker)
                return;
            if (file)
                picker->chooseFile(settings.*value, title,
                                   {QStringLiteral("*.bmp"), QStringLiteral("*.jpg")}, take);
            else
                picker->chooseFolder(settings.*value, title, take);
        });
    }
    // The cover flow and the cube: where the library shows its covers.
    const auto tick = [this, page](QBoxLayout *row, const char *name, const QString &text,
                                   bool MediaSettings::*value) {
        auto *box = new QCheckBox(text, page);
        box->setObjectName(QString::fromLatin1(name));
        connect(box, &QCheckBox::toggled, this, [this, value](bool on) { settings.*value = on; });
        // Recorded so that showPaths can later set the box from settings.
        m_ticks << std::pair{box, value};
        row->addWidget(box);
        return box;
    };
    // The cube's switch and its warning stand beside the cover flow's.
    auto *views = new QHBoxLayout;
    column->addLayout(views);
    QCheckBox *preview = tick(views, "AudioAlbumPreview", QStringLiteral("Enable Coverflow"),
                              &MediaSettings::AudioAlbumPreview);
    // The label under the flow asks for the options until the browser next
    // names the selected entry there.
    connect(preview, &QCheckBox::toggled, this, [this](bool on) {
        if (m_audio && m_audio->Ipodlabel)
            m_audio->Ipodlabel->setText(
                on ? QStringLiteral("Coverflow option not enabled - set options !") : QString());
    });
    tick(views, "cuberotate", QStringLiteral("Animate..."), &MediaSettings::cuberotate);
    auto *caution = new QLabel(QStringLiteral("Caution: this eats CPU "), page);
    caution->setObjectName(QStringLiteral("CubeCaution"));
    caution->setTextFormat(Qt::PlainText);
    views->addWidget(caution);
    views->addStretch();
    tick(column, "AudioAlbumExcept", QStringLiteral("Except:"), &MediaSettings::AudioAlbumExcept);
    // The except folder is wired by hand in the same pattern, without a stored transform or an
    // effect; its tick sits above it.
    auto *except = new FolderField(QStringLiteral("Except:"), QStringLiteral("Edit17"),
                                   QStringLiteral("BitBtn20"), QStringLiteral("Select"),
                                   FolderField::Wide, page);
    m_fields << except;
    column->addWidget(except);
    connect(except, &FolderField::edited, this,
            [this](const QString &text) { settings.Edit17 = text; });
    connect(except, &FolderField::pickClicked, this, [this, picker, except] {
        if (!picker)
            return;
        // Starts at the current except folder; the picked folder is stored and shown as it stands.
        picker->chooseFolder(settings.Edit17, QStringLiteral("Pick a directory"),
                             [this, except](const QString &folder) {
                                 settings.Edit17 = folder;
                                 except->setPath(folder);
                             });
    });
    column->addStretch();
    shell.screens.addSettingsPage(notebook::DirsStuff, page, 5);
}

void MediaModule::saveSettings(SettingsWriter &w) const
{
    writeMediaSettings(w, settings);
}

void MediaModule::plug(ShellContext &shell)
{
    addDirsPage(shell);
    HapticsControl &haptics = shell.haptics;
    Core &core = shell.core;

    // Music and films each get their own engine, and both forward their log lines to the core log.
    m_engine = engineFactory ? engineFactory(this) : new GstAudioEngine({}, this);
    connect(m_engine, &AudioEngine::logLine, this,
            [&core](const QString &line) { core.LogSystemLine(line); });
    m_audio = new AudioScreen(haptics, *m_engine, this);
    m_audio->audioRoot = [this] { return settings.Edit3; };
    m_audio->defaultCover = [this] { return settings.Edit2; };
    m_audio->cubeRotates = [this] { return settings.cuberotate; };
    m_audio->coverflowEnabled = [this] { return settings.AudioAlbumPreview; };
    // Empty when the except tick is off, so no folder is excepted.
    m_audio->exceptedFolder = [this] {
        return settings.AudioAlbumExcept ? settings.Edit17 : QString();
    };
    m_audio->clearCoverFlow = [this] { clearCoverFlow(); };
    m_audio->log = [&core](const QString &line) { core.LogSystemLine(line); };
    // Music stops the film and the web radio.
    m_audio->stopOtherPlayers = [this] {
        stopFilm();
        stopRadio();
    };
    // Lets the audio browser update the file manager's fields as its folder changes, once the file
    // manager exists.
    m_audio->showFileManagerPath = [this](const QString &path) {
        if (m_fileman)
            m_fileman->showPath(path);
    };
    shell.screens.addScreen(m_audio);

    m_filmEngine = engineFactory ? engineFactory(this) : new GstAudioEngine({}, this);
    connect(m_filmEngine, &AudioEngine::logLine, this,
            [&core](const QString &line) { core.LogSystemLine(line); });
    m_filmPlayer = new VideoPlayerScreen(haptics, *m_filmEngine, this);
    m_films = new VideoScreen(haptics, this);
    // Library and player point at each other; the player reaches the music screen only through the
    // hooks below.
    m_films->player = m_filmPlayer;
    m_films->log = [&core](const QString &line) { core.LogSystemLine(line); };
    m_filmPlayer->library = m_films;
    m_filmPlayer->log = [&core](const QString &line) { core.LogSystemLine(line); };
    m_filmPlayer->stopAudio = [this] { stopAudio(); };
    m_filmPlayer->stopRadio = [this] { stopRadio(); };
    // These hooks read m_audio, which plug has already created above.
    m_filmPlayer->audioActive = [this] { return m_audio->Mp3Active; };
    m_filmPlayer->audioPauseCaption = [this] { return m_audio->panel2->text(); };
    m_filmPlayer->audioPauseToggle = [this] { m_audio->Panel2Click(); };
    // 128 and "Lumi" are used while the module's own brightness hooks are unset.
    m_filmPlayer->brightnessKnob = [this] { return brightnessKnob ? brightnessKnob() : 128; };
    m_filmPlayer->setBrightnessKnob = [this](int position) {
        if (setBrightnessKnob)
            setBrightnessKnob(position);
    };
    m_filmPlayer->brightnessText = [this] {
        return brightnessText ? brightnessText() : QStringLiteral("Lumi");
    };
    shell.screens.addScreen(m_filmPlayer);
    shell.screens.addScreen(m_films);

    shell.screens.addScreen(new CameraScreen(this));

    m_fileman = new FileManScreen(haptics, this);
    m_fileman->musicRoot = [this] { return settings.Edit3; };
    // Empty unless music is playing or paused, which is what refusal's playing check expects.
    m_fileman->playingTitle = [this] {
        return m_audio->audioPlayingOrPaused() ? m_audio->player().Filename() : QString();
    };
    // Returns to the music browser with its action panel hidden, and rereads the folder only when
    // a tool changed the disk.
    m_fileman->back = [this, &haptics, &shell](bool changed) {
        shell.navigation.SetScreen(ScreenId::Audio_Select);
        m_audio->DirActionPanel->hide();
        haptics.SetHaptics(2);
        if (changed)
            m_audio->rereadFolder();
    };
    shell.screens.addScreen(m_fileman);
    // Set only after the file manager exists, so the audio screen can open it.
    m_audio->openFileManager = [this](const QString &path) { m_fileman->open(path); };

    // Same pattern as the engines: the factory when set, otherwise GStreamer.
    m_stream = streamPlayerFactory ? streamPlayerFactory(this)
                                   : new GstStreamPlayer(GstStreamPlayer::Options{}, this);
    m_radio = new WebRadioScreen(*m_stream, this);
    // The radio stops music and film, just as music stops film and radio above.
    m_radio->stopOtherPlayers = [this] {
        stopAudio();
        stopFilm();
    };
    // Radio memo lines are passed on as the module's radioDiagnosticLine.
    connect(m_radio, &WebRadioScreen::memoLineAdded, this, &MediaModule::radioDiagnosticLine);
    shell.screens.addScreen(m_radio);
}

} // namespace velmo
