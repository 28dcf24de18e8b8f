/*
 * Turns a key position into a row, a column and a caption, lays out one label per position as an
 * on-screen keyboard, and applies a caption to a text field. Positions run through rows 1-4
 * (twelve to a row), then the tool row 6, then the move row 5; next and previous step through them
 * and wrap round. TAudiPanel2 keeps one label per position, a cursor painted white and a shift
 * state that picks which caption set the labels show. CurrentKeyText gives the caption under the
 * cursor, which type can then apply to a Field.
 */
#include "controls/audipanel2.h"

#include <QEvent>
#include <QFont>
#include <QLabel>

namespace velmo {

namespace screenkeys {

namespace {
// Rows 1-4: lower case, then shifted ("DEL" and "SHIFT" stay).
const char *const kRows[4][2][12] = {
    {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "\xc3\x9f", "DEL"},
     {"!", "\\", "\xc2\xa7", "$", "%", "&", "/", "(", ")", "=", "?", "DEL"}},
    {{"q", "w", "e", "r", "t", "z", "u", "i", "o", "p", "\xc3\xbc", "+"},
     {"Q", "W", "E", "R", "T", "Z", "U", "I", "O", "P", "\xc3\x9c", "*"}},
    {{"a", "s", "d", "f", "g", "h", "j", "k", "l", "\xc3\xb6", "\xc3\xa4", "#"},
     {"A", "S", "D", "F", "G", "H", "J", "K", "L", "\xc3\x96", "\xc3\x84", "'"}},
    {{"y", "x", "c", "v", "b", "n", "m", ",", ".", "-", "SHIFT", nullptr},
     {"Y", "X", "C", "V", "B", "N", "M", ";", ":", "_", "SHIFT", nullptr}},
};
// Row 6, columns 1-4, at positions 48-51.
const char *const kTools[] = {"Copy", "Mkdir", "Del", "Ren"};
// Row 5, reached by positions 52 onwards (column = position - 51).
const char *const kMoves[] = {"<", "SPACE", ">"};
} // namespace

// Position 13 gives (12 / 12) + 1 = row 2; position 48 gives row 6 and position 52 gives row 5, so
// the tool row comes before the move row in key order. Anything out of range gives 0.
int row(int position)
{
    if (position < 1 || position > kLast)
        return 0;
    // Position 47 is the last key of the grid: row 4, column 11 ("SHIFT"). Column 12 of row 4
    // holds nullptr and is never reached.
    if (position <= 47)
        return (position - 1) / 12 + 1;
    return position <= 51 ? 6 : 5;
}

int column(int position)
{
    if (position < 1 || position > kLast)
        return 0;
    if (position <= 47)
        return (position - 1) % 12 + 1;
    // Position 49 gives column 2 of the tools; position 53 gives column 2 of the moves.
    return position <= 51 ? position - 47 : position - 51;
}

QString caption(int position, bool shifted)
{
    const int r = row(position);
    const int c = column(position);
    // Row 0 is an out-of-range position, so the caption is an empty string.
    if (r == 0)
        return {};
    // The grid table holds UTF-8 bytes and is indexed as [row][shifted][column].
    if (r <= 4)
        return QString::fromUtf8(kRows[r - 1][shifted ? 1 : 0][c - 1]);
    return QString::fromLatin1(r == 6 ? kTools[c - 1] : kMoves[c - 1]);
}

int next(int position)
{
    return position >= kLast ? kFirst : position + 1;
}

int previous(int position)
{
    return position <= kFirst ? kLast : position - 1;
}

bool isTool(const QString &caption)
{
    // The comparison is exact and case-sensitive: "copy" is not a tool.
    for (const char *tool : kTools) {
        if (caption == QLatin1String(tool))
            return true;
    }
    return false;
}

Field type(Field field, const QString &caption)
{
    // A caret outside the text is clamped first, so a caret of 9 on a four-letter text becomes 4
    // before the edit.
    field.caret = qBound(0, field.caret, int(field.text.size()));
    if (caption == QLatin1String("<")) {
        field.caret = qMax(0, field.caret - 1);
    } else if (caption == QLatin1String(">")) {
        field.caret = qMin(int(field.text.size()), field.caret + 1);
    } else if (caption == QLatin1String("DEL")) {
        // Works like backspace and deletes the character before the caret. Example: "abc" with the
        // caret at 2 becomes "ac" with the caret at 1. At caret 0 nothing changes.
        if (field.caret > 0) {
            field.text.remove(field.caret - 1, 1);
            --field.caret;
        }
    } else if (caption == QLatin1String("SHIFT") || caption.isEmpty()) {
        // The shift was toggled when the caption was taken.
    } else {
        // Every other caption is inserted literally, tool captions included. Example: "ab" with
        // the caret at 1 and caption "x" gives "axb" with the caret at 2.
        const QString text = caption == QLatin1String("SPACE") ? QStringLiteral(" ") : caption;
        field.text.insert(field.caret, text);
        field.caret += int(text.size());
    }
    return field;
}

} // namespace screenkeys

namespace {
constexpr int kKeyWidth = 40;
constexpr int kKeyHeight = 35;
} // namespace

// Labels are made in position order, so position p is m_keys.at(p - 1). showCaptions reads them
// through key(), which is why it can only run after the loop.
TAudiPanel2::TAudiPanel2(QWidget *parent) : QFrame(parent)
{
    QFont font(QStringLiteral("BMW Velmo/B7"));
    font.setPixelSize(20);
    font.setBold(true);
    for (int p = screenkeys::kFirst; p <= screenkeys::kLast; ++p) {
        auto *key = new QLabel(this);
        // Position 48 is named "Btn61" and position 13 "Btn21".
        key->setObjectName(
            QStringLiteral("Btn%1%2").arg(screenkeys::row(p)).arg(screenkeys::column(p)));
        key->setTextFormat(Qt::PlainText);
        key->setAlignment(Qt::AlignCenter);
        key->setFrameStyle(QFrame::Panel | QFrame::Raised);
        key->setLineWidth(2);
        key->setFont(font);
        key->setFocusPolicy(Qt::NoFocus);
        // Without this the palette's Window colour that paintKey sets would not be drawn.
        key->setAutoFillBackground(true);
        // This lets eventFilter see mouse presses on every key; only the shift key reacts to them.
        key->installEventFilter(this);
        m_keys << key;
    }
    showCaptions();
    arrange();
}

QLabel *TAudiPanel2::key(int position) const
{
    // Out-of-range positions give nullptr, and paintKey relies on that.
    if (position < screenkeys::kFirst || position > screenkeys::kLast)
        return nullptr;
    return m_keys.at(position - 1);
}

void TAudiPanel2::setAudiColor(const QColor &color)
{
    m_color = color;
    // arrange also moves the cursor back to the first key.
    arrange();
}

void TAudiPanel2::arrange()
{
    for (int p = screenkeys::kFirst; p <= screenkeys::kLast; ++p) {
        const int r = screenkeys::row(p);
        const int c = screenkeys::column(p);
        QRect at;
        if (r <= 4) {
            const bool shift = p == screenkeys::kShift;
            // Keys sit on a 40 x 35 grid. The shift key is 80 wide and also covers column 12 of
            // row 4, which has no key.
            at = QRect((c - 1) * kKeyWidth, (r - 1) * kKeyHeight, shift ? 80 : kKeyWidth,
                       kKeyHeight);
        } else if (r == 5) {
            const int y = 4 * kKeyHeight;
            // The move row sits at y = 140: "<" spans x 20-40, "SPACE" 40-440 and ">" 440-460.
            at = c == 1   ? QRect(20, y, 20, kKeyHeight)
                 : c == 2 ? QRect(40, y, 400, kKeyHeight)
                          : QRect(440, y, 20, kKeyHeight);
        } else {
            // The tool keys are 60 wide in the bottom row at y = 175, below the move row.
            at = QRect((c - 1) * 60, 5 * kKeyHeight, 60, kKeyHeight);
        }
        key(p)->setGeometry(at);
        paintKey(p, m_color);
    }
    // The panel comes to 480 x 210.
    resize(12 * kKeyWidth, 6 * kKeyHeight);
    m_cursor = screenkeys::kFirst;
    paintKey(m_cursor, Qt::white);
}

void TAudiPanel2::paintKey(int position, const QColor &color)
{
    QLabel *k = key(position);
    if (!k)
        return;
    QPalette p = k->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::WindowText, Qt::black);
    k->setPalette(p);
}

void TAudiPanel2::NextKey()
{
    // The key being left gets the panel colour back before the cursor moves, so only one key is
    // ever white.
    paintKey(m_cursor, m_color);
    m_cursor = screenkeys::next(m_cursor);
    paintKey(m_cursor, Qt::white);
}

void TAudiPanel2::PreviousKey()
{
    paintKey(m_cursor, m_color);
    m_cursor = screenkeys::previous(m_cursor);
    paintKey(m_cursor, Qt::white);
}

QString TAudiPanel2::CurrentKeyText()
{
    // The caption is taken before the toggle, so the shift key reports "SHIFT", which type
    // ignores. The labels then switch their caption set.
    const QString text = screenkeys::caption(m_cursor, m_shifted);
    if (m_cursor == screenkeys::kShift)
        toggleShift();
    return text;
}

void TAudiPanel2::toggleShift()
{
    m_shifted = !m_shifted;
    // Relabels every key in the new caption set.
    showCaptions();
}

void TAudiPanel2::showCaptions()
{
    for (int p = screenkeys::kFirst; p <= screenkeys::kLast; ++p)
        key(p)->setText(screenkeys::caption(p, m_shifted));
}

bool TAudiPanel2::eventFilter(QObject *watched, QEvent *event)
{
    // Of the keys only "SHIFT" answers the mouse.
    if (event->type() == QEvent::MouseButtonPress && watched == key(screenkeys::kShift)) {
        toggleShift();
        // Returning true consumes the press. Every other event and label goes on to QFrame.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace velmo
