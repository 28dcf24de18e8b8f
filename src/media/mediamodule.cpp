#include "media/mediamodule.h"

#include "controls/movepanel.h"
#include "core/core.h"
#include "core/inifile.h"
#include "core/services.h"
#include "core/settingswriter.h"
#include "core/simplescreen.h"

namespace velmo {

namespace {
void toMediaMenu(Navigation &nav)
{
    nav.SetScreen(ScreenId::Media);
}
} // namespace

MediaSettings defaultMediaSettings(const QString &programFolder, const QString &musicFolder,
                                   const QString &videoFolder)
{
    MediaSettings s;
    s.Edit2 = programFolder + QStringLiteral("skin/Images/template.bmp");
    s.Edit3 = musicFolder;
    s.Edit17 = musicFolder;
    s.edit4 = videoFolder;
    return s;
}

void readMediaSettings(const IniFile &ini, bool readFailed, MediaSettings &s)
{
    const auto str = [&](const char *section, const char *key, const QString &def) {
        return ini.readString(QLatin1String(section), QLatin1String(key), def);
    };
    const auto flag = [&](const char *section) {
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
    w.writeInteger(QStringLiteral("OpenGL"), QStringLiteral("ScrollBar1.Position"), s.ScrollBar1);
    w.writeInteger(QStringLiteral("OpenGL"), QStringLiteral("ScrollBar2.Position"), s.ScrollBar2);
    w.writeInteger(QStringLiteral("OpenGL"), QStringLiteral("ScrollBar3.Position"), s.ScrollBar3);
}

void MediaModule::setDefaultFolders(const QString &programFolder, const QString &musicFolder,
                                    const QString &videoFolder)
{
    m_defaults = defaultMediaSettings(programFolder, musicFolder, videoFolder);
    settings = m_defaults;
}

void MediaModule::loadSettings(const IniFile &ini, bool readFailed)
{
    settings = m_defaults;
    readMediaSettings(ini, readFailed, settings);
}

void MediaModule::saveSettings(SettingsWriter &w) const
{
    writeMediaSettings(w, settings);
}

void MediaModule::plug(ShellContext &shell)
{
    HapticsControl &haptics = shell.haptics;
    Core &core = shell.core;

    auto *audio = new SimpleScreen(
        ScreenId::Audio_Select,
        {"MP3_Mover_Dir", "MP3_Mover_Play", "EZTexturePanel4", "MP3OptionsPanel"},
        {{"MinMaxExtraImage1", {}},
         {"MinMaxMP3DirImage1", "MP3_Mover_Dir"},
         {"MinMaxMP3PlayImage1", "MP3_Mover_Play"}},
        "Label48",
        [&haptics](SimpleScreen &s, Navigation &nav) {
            haptics.SetHaptics(2);
            nav.showTitle(nav.mediaCaption(0));
            s.setTitle(nav.mediaCaption(0));
            nav.showPage(ScreenId::Audio_Select);
            haptics.SetHaptics(2);
        },
        this);
    audio->onMoveOut(QStringLiteral("MP3_Mover_Dir"), toMediaMenu);
    audio->standIn(QStringLiteral("MinMaxExtraImage1"), QStringLiteral("MP3_Mover_Dir"),
                   ScreenId::Media);
    shell.screens.addScreen(audio);

    // The player's own row is empty: it is shown from the film library.
    shell.screens.addScreen(new SimpleScreen(
        ScreenId::Video_Play, {"MovieOptionsPanel"}, {}, {}, [](SimpleScreen &, Navigation &) {},
        this));

    auto *films = new SimpleScreen(
        ScreenId::Video_Select, {"Video_Mover_Dir"}, {{"MinMaxVideoImage1", {}}}, "Label52",
        [this, &haptics, &core](SimpleScreen &s, Navigation &nav) {
            if (MovieActive) {
                nav.showPage(ScreenId::Video_Play);
                haptics.SetHaptics(2);
                return;
            }
            nav.showTitle(nav.mediaCaption(1));
            s.setTitle(nav.mediaCaption(1));
            nav.showPage(ScreenId::Video_Select);
            s.mover(QStringLiteral("Video_Mover_Dir"))->MoveInIfOut();
            core.debugOut(QStringLiteral("SetScreen(ActivePage_Video_Dir)"));
            haptics.SetHaptics(2);
        },
        this);
    films->onMoveOut(QStringLiteral("Video_Mover_Dir"), toMediaMenu);
    films->standIn(QStringLiteral("MinMaxVideoImage1"), QStringLiteral("Video_Mover_Dir"),
                   ScreenId::Media);
    shell.screens.addScreen(films);

    auto *camera = new SimpleScreen(
        ScreenId::Camera, {"cameramover"}, {{"MinMaxCamera1", "cameramover"}}, {},
        [](SimpleScreen &s, Navigation &nav) {
            nav.showPage(ScreenId::Camera);
            s.mover(QStringLiteral("cameramover"))->MoveIn();
        },
        this);
    camera->onMoveOut(QStringLiteral("cameramover"), [](Navigation &nav) {
        nav.SetScreen(ScreenId::Start);
        nav.repaint();
    });
    camera->standIn(QStringLiteral("MinMaxCamera1"), QStringLiteral("cameramover"),
                    ScreenId::Start);
    shell.screens.addScreen(camera);

    shell.screens.addScreen(new SimpleScreen(
        ScreenId::FileMan, {}, {}, {}, [](SimpleScreen &, Navigation &) {}, this));

    auto *radio = new SimpleScreen(
        ScreenId::Webradio, {"InternetradioMover", "WebradioPlayerMover", "BMW7erMovePanel2"},
        {{"MinMaxWebRadioImage1", "InternetradioMover"},
         {"MinMaxWebPlayRadioImage1", "WebradioPlayerMover"}},
        "Label105",
        [](SimpleScreen &s, Navigation &nav) {
            nav.showPage(ScreenId::Webradio);
            s.setTitle(nav.mediaCaption(2));
        },
        this);
    radio->onMoveOut(QStringLiteral("InternetradioMover"), [](Navigation &nav) {
        nav.SetScreen(ScreenId::Media);
        nav.repaint();
    });
    radio->standIn(QStringLiteral("MinMaxWebRadioImage1"), QStringLiteral("InternetradioMover"),
                   ScreenId::Media);
    shell.screens.addScreen(radio);
}

} // namespace velmo
