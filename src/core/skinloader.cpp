/*
 * Loads a skin's pictures into one SkinImages. It does this from fixed tables of blocks, where
 * each block is a subfolder, a file and the element keys that file fills. loadSkin runs in a set
 * order: the general blocks, the two menu layer sets, the upper-right panel, the two seven-picture
 * menu wheels, the single-picture wheels, and then the blocks after the menus. Each lookup goes
 * through findFile and loadSkinPicture and stores the same QImage under every key of its block.
 * Each failure appends one text to `messages` in that same order, so the list reads as the load
 * sequence.
 */
#include "core/skinloader.h"

#include "controls/minmaximage.h"
#include "controls/skinpanel.h"
#include "controls/superpanel.h"
#include "platform/filelookup.h"

#include <QFileInfo>

namespace velmo {

namespace {

// Suffix of every per-file failure text; msg puts the file name in front of it.
constexpr char notFound[] = " not found, shutting down...";

// One lookup: the file `file` in subfolder `folder` of the skin; on success every key in
// `elements` gets the image.
struct Block
{
    const char *folder;
    const char *file;
    // One block may fill several keys. They share one lookup and one failure message.
    QStringList elements;
    QString message; // text after the folder path
};

// Example: msg("layer_work_small.bmp", "1") gives "layer_work_small.bmp not found, shutting
// down...1". The suffix is joined with no separator, which is why " Code = 01" carries its own
// leading blank.
QString msg(const char *file, const char *suffix = "")
{
    return QString::fromLatin1(file) + QLatin1String(notFound) + QString::fromLatin1(suffix);
}

// The order of this list is the load order, and so the order of messages. Each block calls
// loadInto on its own, so a file named by several blocks is looked up once per block. If that file
// is missing, each of those blocks adds its own message.
QList<Block> skinBlocks()
{
    // Shorthand for a block with a single element key.
    const auto one = [](const char *folder, const char *file, const QString &element,
                        const QString &message) {
        return Block{folder, file, {element}, message};
    };
    QList<Block> b;
    b << Block{"Icons", "circle.gif", {QStringLiteral("circle")}, msg("circle.gif")};
    // Both keys come from one lookup, so a missing color_black.bmp yields one message, not two.
    b << Block{"Icons",
               "color_black.bmp",
               {QStringLiteral("colorimage01"), QStringLiteral("colorimage_settings")},
               msg("color_black.bmp")};
    // These loops make one block per element rather than one shared block. A missing
    // general_color.bmp therefore adds three identical messages.
    for (const char *e : {"colorimage02", "colorimagerss", "colorimage03"})
        b << one("Icons", "general_color.bmp", QString::fromLatin1(e), msg("general_color.bmp"));
    b << one("Images", "disable.jpg", QStringLiteral("Disable_Image"), msg("disable.jpg"));
    b << one("Icons", "speedshield.bmp", QStringLiteral("speedshield"), msg("speedshield.bmp"));
    for (const char *e : {"MP3OptionsPanel", "Radar_Mover_Menue"})
        b << one("Layers", "Layer_right_menue.bmp", QString::fromLatin1(e),
                 msg("Layer_right_menue.bmp"));
    b << one("Layers", "Layer_right_menue_rss.bmp", QStringLiteral("RSSMenuePanel"),
             msg("Layer_right_menue_rss.bmp"));
    b << one("Layers", "Layer_right_menue.bmp", QStringLiteral("GEPanel_Mover"),
             msg("Layer_right_menue.bmp"));
    b << one("Layers", "Layer_right_menue_modem.bmp", QStringLiteral("Modemmover"),
             msg("Layer_right_menue_modem.bmp"));
    b << one("Layers", "layer_temp1.bmp", QStringLiteral("PDCMover"), msg("layer_temp1.bmp"));
    b << one("Layers", "Layer_right_menue_poi.bmp", QStringLiteral("alertpanel"),
             msg("Layer_right_menue_poi.bmp"));
    b << one("Layers", "Layer_right_menue_log.bmp", QStringLiteral("Log_Mover_panel"),
             msg("Layer_right_menue_log.bmp"));
    b << one("Layers", "skin_upper_thin.bmp", QStringLiteral("EZTexturePanel2"),
             msg("skin_upper_thin.bmp"));
    b << one("Layers", "Layer_right_goto.bmp", QStringLiteral("EZTexturePanel4"),
             msg("Layer_right_goto.bmp"));
    // Pairs of file and element, all in SideItems, each with a plain message.
    const std::pair<const char *, const char *> side1[] = {
        {"layer_next_audio.bmp", "EZTexturePanel5"},
        {"layer_next_google.bmp", "EZTexturePanel18"},
        {"layer_next_rss.bmp", "EZTexturePanel24"}};
    for (const auto &[file, element] : side1)
        b << one("SideItems", file, QString::fromLatin1(element), msg(file));
    // The only block here whose message has a " Code = 01" suffix.
    b << one("Layers", "layer_work_small.bmp", QStringLiteral("EZTexturePanel37"),
             msg("layer_work_small.bmp", " Code = 01"));
    const std::pair<const char *, const char *> side2[] = {
        {"layer_next_weather.bmp", "EZTexturePanel36"},
        {"layer_next_log.bmp", "EZTexturePanel34"},
        {"layer_next_iradio.bmp", "EZTexturePanel39"},
        {"layer_next_browser.bmp", "EZTexturePanel33"},
        {"layer_next_settings.bmp", "EZTexturePanel16"},
        {"layer_next_poi.bmp", "EZTexturePanel14"}};
    for (const auto &[file, element] : side2)
        b << one("SideItems", file, QString::fromLatin1(element), msg(file));
    for (const char *e : {"MP3_Mover_Dir", "Googlemover"})
        b << one("Layers", "layer_work.bmp", QString::fromLatin1(e), msg("layer_work.bmp"));
    b << one("Layers", "layer_work_rss.bmp", QStringLiteral("RSSMover"), msg("layer_work_rss.bmp"));
    b << one("Layers", "layer_weather.bmp", QStringLiteral("Weathermover"),
             msg("layer_weather.bmp"));
    b << one("Layers", "layer_work_4g.bmp", QStringLiteral("Functionsmover"),
             msg("layer_work_4g.bmp"));
    for (const char *e : {"cameramover", "InternetradioMover"})
        b << one("Layers", "layer_work.bmp", QString::fromLatin1(e), msg("layer_work.bmp"));
    b << one("Layers", "layer_work_browse_rss.bmp", QStringLiteral("WebradioPlayerMover"),
             msg("layer_work_browse_rss.bmp"));
    b << one("Layers", "layer_work.bmp", QStringLiteral("BrowserMover"), msg("layer_work.bmp"));
    b << one("Layers", "layer_work_browse_rss.bmp", QStringLiteral("RSSbrowserMover"),
             msg("layer_work_browse_rss.bmp"));
    for (const char *e :
         {"radar_mover", "Video_Mover_Dir", "Settings_Mover_Panel", "MP3_Mover_Play"})
        b << one("Layers", "layer_work.bmp", QString::fromLatin1(e), msg("layer_work.bmp"));
    // Pairs of element and message suffix. All of them read layer_work_small.bmp, and the suffix
    // tells the failing elements apart in the message list.
    const std::pair<const char *, const char *> strips1[] = {{"EZTexturePanel21", "1"},
                                                             {"EZTexturePanel3", "2"},
                                                             {"EZTexturePanel27", "3"},
                                                             {"EZTexturePanel28", "4"},
                                                             {"EZTexturePanel7", "5"}};
    for (const auto &[element, code] : strips1)
        b << one("Layers", "layer_work_small.bmp", QString::fromLatin1(element),
                 msg("layer_work_small.bmp", code));
    b << one("SideItems", "layer_next_camera.bmp", QStringLiteral("EZTexturePanel38"),
             msg("layer_next_camera.bmp"));
    const std::pair<const char *, const char *> strips2[] = {
        {"EZTexturePanel35", "7"},  {"EZTexturePanel41", "8"},  {"EZTexturePanel29", "9"},
        {"EZTexturePanel30", "10"}, {"EZTexturePanel32", "11"}, {"EZTexturePanel23", "12"},
        {"EZTexturePanel8", "13"},  {"EZTexturePanel17", "14"}, {"EZTexturePanel15", "16"}};
    for (const auto &[element, code] : strips2)
        b << one("Layers", "layer_work_small.bmp", QString::fromLatin1(element),
                 msg("layer_work_small.bmp", code));
    for (const char *e : {"EZTexturePanel9", "EZTexturePanel26", "EZTexturePanel40"})
        b << one("Layers", "skin_upper_thin.bmp", QString::fromLatin1(e),
                 msg("skin_upper_thin.bmp"));
    b << one("Layers", "skin_upper_general.bmp", QStringLiteral("EZTexturePanel31"),
             msg("skin_upper_general.bmp"));
    for (const char *e : {"EZTexturePanel6", "EZTexturePanel20", "EZTexturePanel13"})
        b << one("Layers", "skin_upper_thin.bmp", QString::fromLatin1(e),
                 msg("skin_upper_thin.bmp"));
    b << one("Layers", "skin_upper_general.bmp", QStringLiteral("EZTexturePanel19"),
             msg("skin_upper_general.bmp"));
    b << one("Sideitems", "layer_next_video.bmp", QStringLiteral("EZTexturePanel22"),
             msg("layer_next_video.bmp"));
    return b;
}

// Blocks run by loadSkin last, after the menu layers and wheels, so their messages come at the end
// of the list.
QList<Block> skinBlocksAfterMenus()
{
    QList<Block> b;
    b << Block{"Layers",
               "skin_upper_general.bmp",
               {QStringLiteral("EZTexturePanel11")},
               msg("skin_upper_general.bmp")};
    b << Block{"SideItems",
               "layer_next_log.bmp",
               {QStringLiteral("EZTexturePanel12")},
               msg("layer_next_log.bmp")};
    b << Block{"Layers",
               "Layer_right_menue_video.bmp",
               {QStringLiteral("MovieOptionsPanel")},
               msg("Layer_right_menue_video.bmp")};
    b << Block{"Layers", "osd_dir.bmp", {QStringLiteral("DirActionPanel")}, msg("osd_dir.bmp")};
    b << Block{"Images", "shutdown.jpg", {QStringLiteral("Image6")}, msg("shutdown.jpg")};
    b << Block{"Images", "karte.bmp", {QStringLiteral("karte1")}, msg("karte.bmp")};
    b << Block{"Images", "testbild.bmp", {QStringLiteral("Image5")}, msg("testbild.bmp")};
    return b;
}

// `folder` may itself differ in case from the skin on disk ("Sideitems").
bool loadInto(SkinImages &out, const QString &skinFolder, const QString &folder,
              const QString &file, const QStringList &keys)
{
    // Many elements show the same file: it is decoded once and shared.
    const QImage image = loadSkinPicture(findFile(skinFolder, folder + QLatin1Char('/') + file));
    // On a null image nothing is inserted. get() then returns a null QImage for each of these
    // keys.
    if (image.isNull())
        return false;
    // QHash::insert replaces an existing value, so if a key is filled twice the later load wins.
    for (const QString &k : keys)
        out.images.insert(k, image);
    return true;
}

// On failure the message is the skin folder, the subfolder, "/" and the block's text. For example,
// skinFolder "skin/" with the circle block gives "skin/Icons/circle.gif not found, shutting
// down...". skinFolder is expected to end in a separator.
void runBlocks(SkinImages &out, const QString &skinFolder, const QList<Block> &blocks)
{
    for (const Block &b : blocks) {
        const QString sub = QString::fromLatin1(b.folder);
        if (!loadInto(out, skinFolder, sub, QString::fromLatin1(b.file), b.elements))
            out.messages << skinFolder + sub + QLatin1Char('/') + b.message;
    }
}

} // namespace

// Every one of these keys is filled from the same file, anibutton.bmp, in this order by loadSkin.
QStringList singlePictureWheels()
{
    return {"MinMaxExtraImage1",    "MinMaxMP3DirImage1",     "MinMaxMP3PlayImage1",
            "MinMaxSettingsImage1", "MinMaxVideoImage1",      "MinMaxRadarImage1",
            "MinMaxLOGImage1",      "MinMaxCamera1",          "MinMaxGoogleImage1",
            "MinMaxRSSImage1",      "MinMaxRSSBrowserImage1", "MinMaxBrowserImage1",
            "MinMaxWeatherImage1",  "MinMaxWebRadioImage1",   "MinMaxWebPlayRadioImage1",
            "MinMaxFunctions1"};
}

// Failures never stop the run. Every later step still loads, and the caller decides from
// `messages` whether to go on.
SkinImages loadSkin(const QString &skinFolder)
{
    SkinImages out;
    runBlocks(out, skinFolder, skinBlocks());

    // Both menus' layer pictures load as one block.
    const QString menueItems = QStringLiteral("MenueItems");
    // A single flag covers both panels. After the first missing file the inner loop condition
    // stops further lookups for that panel and the next one, and only one message is added.
    bool layersOk = true;
    // Each panel is paired with its eight-entry file array. File i goes to key panel + "/" + i,
    // for example "BMW7erSuperPanel2/3" for the fourth file of the second set.
    const std::pair<const char *, const std::array<const char *, 8> &> layerSets[] = {
        {"BMW7erSuperPanel1", kMainMenuLayerFiles}, {"BMW7erSuperPanel2", kMediaMenuLayerFiles}};
    for (const auto &[panel, files] : layerSets) {
        for (size_t i = 0; i < files.size() && layersOk; ++i)
            layersOk = loadInto(out, skinFolder, menueItems, QLatin1String(files[i]),
                                {QString::fromLatin1(panel) + QStringLiteral("/%1").arg(i)});
    }
    // This text is fixed and does not include skinFolder, unlike the block messages.
    if (!layersOk)
        out.messages << QStringLiteral("One or more skin bitmaps not found in the "
                                       "SKIN\\MenueItems\\ directory, shutting down...");

    // A single block run on its own, so its message follows the menu-layer one in the list.
    runBlocks(out, skinFolder,
              {Block{"Layers",
                     "skin_upper_right.bmp",
                     {QStringLiteral("EZTexturePanel10")},
                     msg("skin_upper_right.bmp")}});

    // Menu wheels: seven pictures each; any missing one fails the wheel.
    const QString buttons = QStringLiteral("Buttons");
    // Prefix of the wheel messages. Unlike runBlocks it is built once and includes "Buttons/".
    const QString buttonsShown = skinFolder + QStringLiteral("Buttons/");
    const std::pair<const char *, const std::array<const char *, 7> &> menuWheels[] = {
        {"MinMaxImage1", kMainMenuWheelPictures}, {"MinMaxUltraImage1", kMediaMenuWheelPictures}};
    // Each wheel has its own `ok`, so a failure in the first wheel still lets the second one load.
    // Within a wheel, loading stops at the first missing picture, and later indices get no key.
    for (const auto &[wheel, files] : menuWheels) {
        bool ok = true;
        for (size_t i = 0; i < files.size() && ok; ++i)
            ok = loadInto(out, skinFolder, buttons, QLatin1String(files[i]),
                          {QString::fromLatin1(wheel) + QStringLiteral("/%1").arg(i)});
        // The text is picked by comparing the wheel name, so each wheel adds at most one message.
        if (!ok)
            out.messages << buttonsShown +
                                (qstrcmp(wheel, "MinMaxImage1") == 0
                                     ? QStringLiteral("...  one or more buttons missing "
                                                      "(MiMaxImage), shutting down...")
                                     : QStringLiteral("...  one or more buttons missing "
                                                      "(MinMaxUltraImage), shutting down..."));
    }
    // Each wheel looks up anibutton.bmp separately. If the file is missing, one message is added
    // per wheel, sixteen in all.
    for (const QString &wheel : singlePictureWheels()) {
        if (!loadInto(out, skinFolder, buttons, QStringLiteral("anibutton.bmp"), {wheel}))
            out.messages << buttonsShown +
                                QStringLiteral("anibutton.bmp not found, shutting down...");
    }

    runBlocks(out, skinFolder, skinBlocksAfterMenus());
    return out;
}

} // namespace velmo
