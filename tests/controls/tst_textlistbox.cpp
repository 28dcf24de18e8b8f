/*
 * Drives the text list box through its public setters, renders it into an image and checks single
 * pixels, so the expected colours follow from the 55-pixel row height the cases rely on. setUpMenu
 * gives most cases the same 480-wide list of four items with box and text offsets of 100. shoot
 * paints the widget over a dark cyan fill, so any pixel the widget leaves unpainted fails a colour
 * comparison. Other cases cover the row arithmetic helpers, item and scroll indices, key handling,
 * clicks, height snapping and loading row pictures from a skin folder.
 */
#include "controls/listrows.h"
#include "controls/textlistbox.h"

#include <QDir>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using velmo::TBMW7erListbox_nofile;

namespace {

// The test colours differ from one another and from the dark cyan fill in shoot, so a matching
// pixel tells which layer drew it.
const QColor kListColour(0, 0, 255);
const QColor kHighlight(255, 255, 0);
const QColor kFrame(0xFE, 0xE3, 0xC6); // the skin's frame colour $00C6E3FE
const QColor kShadow(0, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kGrey(64, 64, 64);
const QColor kMagenta(255, 0, 255);

// Normal row picture: 20 pixels of pure red, then green up to x = 59.
QImage normalPicture()
{
    // Pure red marks the part of a row picture that rowPicturesRedIsTransparent expects to show
    // the row's background colour instead.
    QImage image(60, 55, QImage::Format_RGB32);
    image.fill(kGreen);
    for (int y = 0; y < 55; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// Selected row picture: grey up to x = 39, pure red 40..59, magenta 60..79.
QImage selectedPicture()
{
    // At 80 pixels this picture is wider than the normal one, so the checks can see it drawn over
    // the normal picture.
    QImage image(80, 55, QImage::Format_RGB32);
    for (int y = 0; y < 55; ++y)
        for (int x = 0; x < 80; ++x)
            image.setPixel(x, y, x < 40 ? kGrey.rgb() : x < 60 ? qRgb(255, 0, 0) : kMagenta.rgb());
    return image;
}

// A height of 165 holds three 55-pixel rows, so the fourth item is out of view. The box offset of
// 100 is where the selection frame starts (BL in selectionFrame_data), and a right box offset of 0
// lets the frame reach the right edge at 480.
void setUpMenu(TBMW7erListbox_nofile &list)
{
    list.resize(480, 165);
    list.setColor(kListColour);
    list.setHighlightColor(kHighlight);
    list.setFontColor(Qt::white);
    list.setFontSize(28);
    list.setBoxoffset(100);
    list.setTextoffset(100);
    list.setRboxoffset(0);
    list.setFrameColor(kFrame);
    list.addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
                   QStringLiteral("Four")});
}

QImage shoot(QWidget &w)
{
    QImage image(w.size(), QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    w.render(&image);
    return image;
}

class KeyRecorder : public QWidget
{
public:
    QList<int> keys;

protected:
    // Records only key codes, in arrival order, so typedKeysIgnored can see which keys the list
    // passed on to its parent.
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

} // namespace

class TestTextListbox : public QObject
{
    Q_OBJECT

private slots:
    void rowArithmetic();
    void rowPicturesRedIsTransparent();
    void selectionFrame_data();
    void selectionFrame();
    void textStartsAtItsOffset();
    void onlyExistingRowsArePainted();
    void typedKeysIgnored();
    void itemsApi();
    void wholeItemsOnly();
    void clickSelects();
    void loadSkin();
};

void TestTextListbox::rowArithmetic()
{
    using namespace velmo::listrows;
    // fullyVisible rounds down: 450 / 55 is 8.18, giving 8. A height of 30 holds less than one row
    // yet still gives 1.
    QCOMPARE(fullyVisible(450, 55), 8);
    QCOMPARE(fullyVisible(30, 55), 1);
    // With 3 rows visible out of 10, index 5 lies below the window 0..2, so the top becomes 5 - 3
    // + 1 = 3. Index 1 lies above the window 3..5, so the top moves to 1. Index 4, which is inside
    // the window, and index -1 both keep the top at 3.
    QCOMPARE(topToShow(5, 0, 3, 10), 3);
    QCOMPARE(topToShow(1, 3, 3, 10), 1);
    QCOMPARE(topToShow(4, 3, 3, 10), 3);
    QCOMPARE(topToShow(-1, 3, 3, 10), 3);
    // clampTop limits the top to count minus visible rows, 10 - 3 = 7, and to 0 when there are
    // fewer items than rows (2 items, 3 rows).
    QCOMPARE(clampTop(9, 10, 3), 7);
    QCOMPARE(clampTop(5, 2, 3), 0);
    // rowAt divides y by the row height and adds the top: 56 / 55 = 1, plus 2 gives 3. For 120 /
    // 55 = 2, the row is not below the count of 2, so the result is -1.
    QCOMPARE(rowAt(56, 2, 55, 10), 3);
    QCOMPARE(rowAt(120, 0, 55, 2), -1);
}

void TestTextListbox::rowPicturesRedIsTransparent()
{
    TBMW7erListbox_nofile list;
    setUpMenu(list);
    list.setRowPictures(normalPicture(), selectedPicture());
    list.setItemIndex(1);
    const QImage shot = shoot(list);

    // Row 0, normal: red shows the list colour, the rest of the picture stays.
    QCOMPARE(QColor(shot.pixel(5, 30)), kListColour);
    QCOMPARE(QColor(shot.pixel(19, 30)), kListColour);
    QCOMPARE(QColor(shot.pixel(20, 30)), kGreen);
    QCOMPARE(QColor(shot.pixel(59, 30)), kGreen);
    // Past the 60-pixel picture, the row background shows again.
    QCOMPARE(QColor(shot.pixel(60, 30)), kListColour);

    // Row 1, selected: the selected picture sits 30 pixels further left and
    // its red shows the highlight colour; the normal picture is painted over.
    const int y = 55 + 30;
    // Widget x maps to picture x + 30: widget 0..9 is grey picture 30..39, 10..29 is red 40..59,
    // 30..49 is magenta 60..79, and 55 lies past the picture's end.
    QCOMPARE(QColor(shot.pixel(0, y)), kGrey);
    QCOMPARE(QColor(shot.pixel(9, y)), kGrey);
    QCOMPARE(QColor(shot.pixel(10, y)), kHighlight);
    QCOMPARE(QColor(shot.pixel(29, y)), kHighlight);
    QCOMPARE(QColor(shot.pixel(30, y)), kMagenta);
    QCOMPARE(QColor(shot.pixel(49, y)), kMagenta);
    QCOMPARE(QColor(shot.pixel(55, y)), kHighlight);
}

void TestTextListbox::selectionFrame_data()
{
    // Selected row 1: T = 55, B = 110; frame from BL = 100 to BR = 480.
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");
    // Each row names one pixel near the frame of selected row 1 and the colour it must have. A
    // selected row's background is the highlight colour, so pixels just beside a frame part expect
    // kHighlight.
    QTest::newRow("top bar left end") << QPoint(100, 56) << kFrame;
    QTest::newRow("top bar right end") << QPoint(479, 56) << kFrame;
    // The one-pixel line at y = T runs from BL + 2 to BR - 3, that is 102..477, while the bar
    // below it at y = 56 spans 100..479.
    QTest::newRow("top line starts 2 in") << QPoint(101, 55) << kHighlight;
    QTest::newRow("top line") << QPoint(102, 55) << kFrame;
    QTest::newRow("top line ends 2 early") << QPoint(477, 55) << kFrame;
    QTest::newRow("after top line") << QPoint(478, 55) << kHighlight;
    // The shadow takes rows 61 and 62 under the top bar, and row 63 shows background again.
    QTest::newRow("shadow under top bar") << QPoint(200, 61) << kShadow;
    QTest::newRow("shadow under top bar 2") << QPoint(200, 62) << kShadow;
    QTest::newRow("below shadow") << QPoint(200, 63) << kHighlight;
    // Frame parts cover the shadow where they cross it, as at (101, 61) and (477, 102).
    QTest::newRow("left bar over shadow") << QPoint(101, 61) << kFrame;
    QTest::newRow("left bar") << QPoint(102, 80) << kFrame;
    QTest::newRow("right of left bar") << QPoint(103, 80) << kHighlight;
    // The shadow left of the bar takes x = 98 and 99, and 97 already shows background.
    QTest::newRow("shadow left of bar") << QPoint(98, 80) << kShadow;
    QTest::newRow("shadow left of bar 2") << QPoint(99, 80) << kShadow;
    QTest::newRow("outside left shadow") << QPoint(97, 80) << kHighlight;
    // The bottom bar covers y = 104..108 above the bottom line at B - 1 = 109, with shadow at 102
    // above the bar.
    QTest::newRow("shadow above bottom bar") << QPoint(200, 102) << kShadow;
    QTest::newRow("bottom bar") << QPoint(200, 104) << kFrame;
    QTest::newRow("bottom bar last row") << QPoint(200, 108) << kFrame;
    QTest::newRow("bottom line") << QPoint(102, 109) << kFrame;
    QTest::newRow("bottom line starts 2 in") << QPoint(101, 109) << kHighlight;
    QTest::newRow("right bar") << QPoint(476, 80) << kFrame;
    QTest::newRow("right bar edge") << QPoint(479, 80) << kFrame;
    QTest::newRow("left of right bar") << QPoint(475, 80) << kHighlight;
    QTest::newRow("right bar over shadow") << QPoint(477, 102) << kFrame;
    QTest::newRow("shadow before right bar") << QPoint(475, 102) << kShadow;
    // Row 0 is not selected, so the pixel where row 1 has its top bar keeps the list colour here.
    QTest::newRow("unselected row has no frame") << QPoint(100, 1) << kListColour;
}

void TestTextListbox::selectionFrame()
{
    // Each data row builds and renders a fresh list, so a failure names the one pixel that is
    // wrong.
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);
    TBMW7erListbox_nofile list;
    setUpMenu(list);
    list.setItemIndex(1);
    const QImage shot = shoot(list);
    QCOMPARE(QColor(shot.pixel(pixel)), colour);
}

void TestTextListbox::textStartsAtItsOffset()
{
    TBMW7erListbox_nofile list;
    // A height of 110 gives two rows, and the only item sits in row 0.
    list.resize(480, 110);
    list.setColor(Qt::black);
    list.setFontColor(Qt::white);
    list.setFontSize(24);
    list.setTextoffset(60);
    list.addItem(QStringLiteral("HILL"));
    const QImage shot = shoot(list);
    QRect ink;
    // White text on a black list is the only content brighter than mid-grey (qGray above 128), so
    // the union of those pixels bounds the painted text.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) > 128)
                ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    // The text's left edge must fall in 100..109, and its ink must stay inside row 0, at least 6
    // pixels down and ending above y = 55.
    QVERIFY2(ink.left() >= 100 && ink.left() < 110, qPrintable(QString::number(ink.left())));
    QVERIFY(ink.top() >= 6);
    QVERIFY(ink.bottom() < 55);
}

void TestTextListbox::onlyExistingRowsArePainted()
{
    TBMW7erListbox_nofile list;
    list.resize(480, 165);
    list.setColor(kListColour);
    list.setRowPictures(normalPicture(), selectedPicture());
    list.addItem(QStringLiteral("only"));
    const QImage shot = shoot(list);
    // With one item in three 55-pixel rows, only row 0 (y = 20) gets the green normal picture.
    // Rows 1 and 2, at y = 75 and 140, keep the list colour.
    QCOMPARE(QColor(shot.pixel(30, 20)), kGreen);
    QCOMPARE(QColor(shot.pixel(30, 75)), kListColour);
    QCOMPARE(QColor(shot.pixel(30, 140)), kListColour);
}

void TestTextListbox::typedKeysIgnored()
{
    KeyRecorder window;
    // The list is a child of the recorder, so key events it leaves unhandled propagate up to the
    // recorder.
    auto *list = new TBMW7erListbox_nofile(&window);
    setUpMenu(*list);
    list->setItemIndex(1);
    // The spy is created after setItemIndex(1), so that call's own signal is not counted. Neither
    // letters nor navigation keys may then change the selection or the scroll position.
    QSignalSpy changed(list, &TBMW7erListbox_nofile::itemIndexChanged);
    QTest::keyClick(list, Qt::Key_T);
    QTest::keyClick(list, Qt::Key_F);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->itemIndex(), 1);
    QCOMPARE(list->topIndex(), 0);
    QCOMPARE(changed.count(), 0);
    // The keys go on to the window, where the dispatcher handles them.
    QCOMPARE(window.keys, (QList<int>{Qt::Key_T, Qt::Key_F, Qt::Key_Down, Qt::Key_End}));
}

void TestTextListbox::itemsApi()
{
    TBMW7erListbox_nofile list;
    list.resize(480, 165);
    for (int i = 0; i < 10; ++i)
        list.addItem(QStringLiteral("item %1").arg(i));
    QCOMPARE(list.count(), 10);
    // 165 / 55 gives 3 visible rows, and a new list starts with no selection (-1).
    QCOMPARE(list.visibleRowCount(), 3);
    QCOMPARE(list.itemIndex(), -1);
    QCOMPARE(list.itemText(9), QStringLiteral("item 9"));
    // Out-of-range indices in either direction yield an empty string.
    QCOMPARE(list.itemText(10), QString());
    QCOMPARE(list.itemText(-1), QString());

    // Selecting 5 scrolls the top to 5 - 3 + 1 = 3. Selecting 1, which is above the window, moves
    // the top up to 1.
    list.setItemIndex(5);
    QCOMPARE(list.topIndex(), 3);
    list.setItemIndex(1);
    QCOMPARE(list.topIndex(), 1);
    // setTopIndex clamps to 10 - 3 = 7 above and to 0 below.
    list.setTopIndex(50);
    QCOMPARE(list.topIndex(), 7);
    list.setTopIndex(-3);
    QCOMPARE(list.topIndex(), 0);
    // An index past the end clears the selection to -1 instead of clamping it.
    list.setItemIndex(99);
    QCOMPARE(list.itemIndex(), -1);

    list.setItemIndex(9);
    // clear resets the count, the selection and the top, and rendering the empty list must still
    // work.
    list.clear();
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.itemIndex(), -1);
    QCOMPARE(list.topIndex(), 0);
    QCOMPARE(list.itemText(0), QString());
    shoot(list); // nothing to draw, nothing breaks

    list.setBrickColor(QColor(0x4C, 0x42, 0x32));
    QCOMPARE(list.BrickColor(), QColor(0x4C, 0x42, 0x32));
    // SkinDir gains a trailing slash only when the given path lacks one.
    list.setSkinDir(QStringLiteral("/skins/night"));
    QCOMPARE(list.SkinDir(), QStringLiteral("/skins/night/"));
    list.setSkinDir(QStringLiteral("/skins/night/"));
    QCOMPARE(list.SkinDir(), QStringLiteral("/skins/night/"));
    // After setFontSize the font has that point size, and its family is checked by name as well.
    list.setFontSize(28);
    QCOMPARE(list.font().family(), QStringLiteral("BMW Velmo/B7"));
    QCOMPARE(list.font().pointSize(), 28);
}

void TestTextListbox::wholeItemsOnly()
{
    // Hidden widgets get their resize events when shown.
    TBMW7erListbox_nofile menu;
    // Set before show, the snapping waits for the resize event at show: 450 drops to 8 × 55 = 440.
    // A later resize to 300 snaps to 5 × 55 = 275.
    menu.setWholeItemsOnly(true);
    menu.setGeometry(160, 69, 480, 450);
    menu.show();
    QCOMPARE(menu.height(), 440);
    menu.resize(480, 300);
    QCOMPARE(menu.height(), 275);

    TBMW7erListbox_nofile rss;
    rss.setGeometry(160, 69, 480, 450);
    rss.show();
    QCOMPARE(rss.height(), 450);
    // Switching it on for a widget already shown snaps the current height at once, from 450 to
    // 440.
    rss.setWholeItemsOnly(true);
    QCOMPARE(rss.height(), 440);
}

void TestTextListbox::clickSelects()
{
    TBMW7erListbox_nofile list;
    setUpMenu(list);
    QSignalSpy clicked(&list, &TBMW7erListbox_nofile::clicked);
    // With the top at 0, y = 120 falls in row 120 / 55 = 2, so item 2 is selected and clicked
    // carries 2.
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(200, 120));
    QCOMPARE(list.itemIndex(), 2);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), 2);

    TBMW7erListbox_nofile shortList;
    shortList.resize(480, 165);
    shortList.addItem(QStringLiteral("one"));
    QSignalSpy none(&shortList, &TBMW7erListbox_nofile::clicked);
    // A one-item list has no row 2, so the click neither selects anything nor emits.
    QTest::mouseClick(&shortList, Qt::LeftButton, {}, QPoint(200, 120));
    QCOMPARE(shortList.itemIndex(), -1);
    QCOMPARE(none.count(), 0);
}

void TestTextListbox::loadSkin()
{
    QTemporaryDir skin;
    QDir(skin.path()).mkpath(QStringLiteral("ListItems"));
    // Only the normal picture is written, under ListItems in the skin path.
    QVERIFY(normalPicture().save(skin.path() + QStringLiteral("/ListItems/RSS_Normal.bmp"), "BMP"));

    TBMW7erListbox_nofile list;
    setUpMenu(list);
    list.setSkinPath(skin.path());
    QVERIFY(!list.LoadSkin()); // the selected picture is missing
    // A failed load still keeps the picture it did find.
    QVERIFY(!list.normalRowPicture().isNull());
    QVERIFY(list.selectedRowPicture().isNull());
    list.setItemIndex(0);
    const QImage shot = shoot(list);
    // Item 0 is selected, so row 1 shows the green of the normal picture, and row 0 shows plain
    // highlight because there is no selected picture. The frame's top bar appears at (100, 1), the
    // same spot as in selectionFrame_data moved up one row.
    QCOMPARE(QColor(shot.pixel(30, 55 + 30)), kGreen); // row 1 normal picture
    QCOMPARE(QColor(shot.pixel(30, 30)), kHighlight);  // row 0 selected, no picture
    QCOMPARE(QColor(shot.pixel(100, 1)), kFrame);

    QVERIFY(
        selectedPicture().save(skin.path() + QStringLiteral("/ListItems/rss_selected.bmp"), "BMP"));
    // Once the missing selected picture is written, the same list loads successfully.
    QVERIFY(list.LoadSkin());
    QVERIFY(!list.selectedRowPicture().isNull());

    TBMW7erListbox_nofile empty;
    empty.setSkinPath(skin.path() + QStringLiteral("/nothing"));
    // A folder holding no pictures fails the load.
    QVERIFY(!empty.LoadSkin());
}

QTEST_MAIN(TestTextListbox)
#include "tst_textlistbox.moc"
