/*
 * Covers its window with a folder or file picker worked by single steps, activation and cancel.
 * open lists the start folder through listFolder and keeps the rows in m_entries beside the list's
 * texts. activate acts on the selected row by stage: Browsing enters folders or finishes, Typing
 * reads a new name from the edit, and Confirming asks before creating a missing folder. While
 * typing, an application-wide event filter sends keys straight to the edit. finish and cancel both
 * hide the overlay and hand the focus back before emitting chosen or cancelled.
 */
#include "controls/folderpickeroverlay.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmo {

namespace {
// Light text on the dark ground, the skin's orange on what the controller
// holds: legible at 640 x 480 in a car.
const char *const kStyle =
    "#FolderPicker { background: #0b1014; }"
    "QLabel { color: #dfe8ef; }"
    "QLabel#pickerTitle { color: white; font-size: 22px; font-weight: bold; }"
    "QLabel#pickerPath { color: #9fb3c2; font-size: 14px; }"
    "QLabel#pickerNote { color: #ffb060; font-size: 14px; }"
    "QLabel#pickerHint { color: #9fb3c2; font-size: 13px; }"
    "QListWidget { background: #10161c; color: #dfe8ef; border: 1px solid #33424e;"
    " font-size: 19px; outline: none; }"
    "QListWidget::item { padding: 3px 8px; }"
    "QListWidget::item:selected { background: #ff8000; color: black; }"
    "QScrollBar:vertical { background: #10161c; width: 12px; margin: 0; }"
    "QScrollBar::handle:vertical { background: #5d7384; min-height: 30px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
    "QLineEdit { background: #1a232b; color: white; border: 2px solid #ff8000;"
    " font-size: 18px; padding: 2px; selection-background-color: #ff8000;"
    " selection-color: black; }";

const QString kBrowseHint =
    QStringLiteral("F8 / F9 or wheel: move    C or touch: open / choose    Q: cancel");
const QString kTypeHint = QStringLiteral("Type a name or a full path    Return: take it    "
                                         "Esc: back to the list");
} // namespace

FolderPickerOverlay::FolderPickerOverlay(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("FolderPicker"));
    // Needed so the #FolderPicker background rule is painted on a plain QWidget.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kStyle));
    setFocusPolicy(Qt::StrongFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 14, 24, 10);
    layout->setSpacing(6);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("pickerTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("pickerPath"));
    m_path->setTextFormat(Qt::PlainText);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("pickerList"));
    // The controller moves the selection; the list never takes the keyboard.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_nameCaption = new QLabel(QStringLiteral("New folder (a name here, or a full path):"), this);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("pickerName"));
    // The same number as typedFolder's path limit, but here in characters; since a character can
    // take several UTF-8 bytes, typedFolder's byte check still applies.
    m_nameEdit->setMaxLength(4095);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("pickerNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_hint = new QLabel(kBrowseHint, this);
    m_hint->setObjectName(QStringLiteral("pickerHint"));
    layout->addWidget(m_title);
    layout->addWidget(m_path);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_nameCaption);
    layout->addWidget(m_nameEdit);
    layout->addWidget(m_note);
    layout->addWidget(m_hint);
    // The name line and the note are shown only while typing or when there is something to say.
    m_nameCaption->hide();
    m_nameEdit->hide();
    m_note->hide();

    connect(m_list, &QListWidget::itemClicked, this, &FolderPickerOverlay::rowClicked);
    // Starts hidden; open shows it over the window.
    hide();
}

void FolderPickerOverlay::openFolders(const QString &start, const QString &title)
{
    open(start, title, FolderListingMode{});
}

void FolderPickerOverlay::openFiles(const QString &start, const QString &title,
                                    const QStringList &patterns)
{
    open(start, title, FolderListingMode{true, patterns});
}

void FolderPickerOverlay::open(const QString &start, const QString &title,
                               const FolderListingMode &mode)
{
    m_mode = mode;
    // In file mode the title lists the patterns, e.g. "Pick a song   (*.mp3, *.ogg)".
    m_title->setText(mode.files ? title + QStringLiteral("   (") +
                                      mode.patterns.join(QStringLiteral(", ")) + QLatin1Char(')')
                                : title);
    // The whole parent window is covered on each opening, so a resize in between is followed.
    if (QWidget *window = parentWidget())
        setGeometry(window->rect());
    // The focus holder is kept so close can give it the focus back.
    m_focusBefore = QApplication::focusWidget();
    // A typing filter left over from before is removed and the edit hidden before the new folder
    // is shown.
    stopTyping();
    m_note->hide();
    // A stored value with no existing folder on its path opens at the home folder.
    showFolder(startFolder(start, QDir::homePath()));
    show();
    raise();
    setFocus();
}

void FolderPickerOverlay::showFolder(const QString &folder, const QString &selectName)
{
    m_stage = Stage::Browsing;
    m_folder = folder;
    m_note->hide();
    bool truncated = false;
    m_entries = listFolder(folder, m_mode, 2000, &truncated);
    m_path->setText(folder);
    QStringList texts;
    int first = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        const FolderEntry &e = m_entries.at(i);
        texts << e.text();
        // After going up, the folder just left is selected; otherwise in file mode the first file
        // row is, else row 0.
        if (!selectName.isEmpty() && e.kind == FolderEntry::Folder && e.name == selectName)
            first = i;
        else if (selectName.isEmpty() && first == 0 && m_mode.files && e.kind == FolderEntry::File)
            first = i;
    }
    showRows(texts);
    for (int i = 0; i < m_entries.size(); ++i) {
        // Kinds before Folder in the enum are the fixed rows, which are drawn bold.
        if (m_entries.at(i).kind < FolderEntry::Folder) {
            QFont bold = m_list->font();
            bold.setBold(true);
            m_list->item(i)->setFont(bold);
        }
    }
    if (truncated) {
        m_note->setText(QStringLiteral("Only the first 2000 entries of this folder are shown."));
        m_note->show();
    }
    select(first);
}

void FolderPickerOverlay::showRows(const QStringList &texts)
{
    m_list->clear();
    m_list->addItems(texts);
}

QStringList FolderPickerOverlay::rowTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_list->count(); ++i)
        texts << m_list->item(i)->text();
    return texts;
}

void FolderPickerOverlay::select(int row)
{
    if (m_list->count() == 0)
        return;
    // Clamped, so stepping past either end stays on the first or last row.
    m_selection = std::clamp(row, 0, m_list->count() - 1);
    m_list->setCurrentRow(m_selection);
    m_list->scrollToItem(m_list->item(m_selection));
}

void FolderPickerOverlay::step(int delta)
{
    if (m_stage == Stage::Typing)
        return;
    select(m_selection + delta);
}

bool FolderPickerOverlay::selectRow(const QString &text)
{
    // Matches a row's shown text exactly, e.g. "Music/" for a folder.
    const int row = int(rowTexts().indexOf(text));
    if (row < 0)
        return false;
    select(row);
    return true;
}

void FolderPickerOverlay::activate()
{
    switch (m_stage) {
    case Stage::Typing:
        takeTyped();
        return;
    case Stage::Confirming:
        // While confirming the rows are "Create ..." and "Back": row 0 creates the pending folder
        // with any missing parents, any other row returns to the folder's list.
        if (m_selection != 0) {
            showFolder(m_folder);
            return;
        }
        if (!QDir().mkpath(m_pending)) {
            showFolder(m_folder);
            m_note->setText(QStringLiteral("The folder could not be created: ") + m_pending);
            m_note->show();
            return;
        }
        finish(m_pending);
        return;
    case Stage::Browsing:
        break;
    }
    // m_entries is empty while confirming and in step with the rows while browsing, so this also
    // guards an empty list.
    if (m_selection < 0 || m_selection >= m_entries.size())
        return;
    const FolderEntry entry = m_entries.at(m_selection);
    m_note->hide();
    switch (entry.kind) {
    case FolderEntry::ChooseHere:
        finish(m_folder);
        break;
    case FolderEntry::Cancel:
        cancel();
        break;
    case FolderEntry::NewFolder:
        startTyping();
        break;
    case FolderEntry::Up:
        // Going up passes the name of the folder left, so it is selected in the parent.
        showFolder(enterEntry(m_folder, entry), QFileInfo(m_folder).fileName());
        break;
    case FolderEntry::Folder:
        showFolder(enterEntry(m_folder, entry));
        break;
    case FolderEntry::File:
        // A file row finishes with its absolute path; only file mode lists such rows.
        finish(QDir(m_folder).absoluteFilePath(entry.name));
        break;
    }
}

void FolderPickerOverlay::cancel()
{
    // Cancel backs out one stage at a time: typing returns to the list, confirming returns to the
    // folder, and browsing closes the picker.
    switch (m_stage) {
    case Stage::Typing:
        stopTyping();
        return;
    case Stage::Confirming:
        showFolder(m_folder);
        return;
    case Stage::Browsing:
        close(true);
        return;
    }
}

void FolderPickerOverlay::startTyping()
{
    m_stage = Stage::Typing;
    m_nameEdit->clear();
    m_nameCaption->show();
    m_nameEdit->show();
    m_hint->setText(kTypeHint);
    // The flag keeps the filter from being installed twice.
    if (!m_typingFilter) {
        // Installed after the shell's keyboard road, so it sees a key first.
        qApp->installEventFilter(this);
        m_typingFilter = true;
    }
    m_nameEdit->setFocus();
}

void FolderPickerOverlay::stopTyping()
{
    if (m_typingFilter) {
        qApp->removeEventFilter(this);
        m_typingFilter = false;
    }
    m_nameCaption->hide();
    m_nameEdit->hide();
    m_hint->setText(kBrowseHint);
    // Only Typing returns to Browsing; close calls this in every stage.
    if (m_stage == Stage::Typing)
        m_stage = Stage::Browsing;
    // Focus goes back to the overlay only while it is shown, so a closing overlay does not take
    // it.
    if (isVisible())
        setFocus();
}

void FolderPickerOverlay::takeTyped()
{
    // The text is read before stopTyping hides the edit, which happens whatever the outcome.
    const QString path = typedFolder(m_folder, m_nameEdit->text());
    stopTyping();
    if (path.isEmpty()) {
        m_note->setText(QStringLiteral("That is no folder name."));
        m_note->show();
        return;
    }
    // An existing folder is taken at once, e.g. "/music" typed anywhere finishes with "/music".
    if (QFileInfo(path).isDir()) {
        finish(path);
        return;
    }
    if (QFileInfo::exists(path)) {
        m_note->setText(QStringLiteral("A file of that name is in the way: ") + path);
        m_note->show();
        return;
    }
    // A folder that does not exist yet is created only when asked once more.
    m_pending = path;
    m_stage = Stage::Confirming;
    m_note->setText(QStringLiteral("This folder does not exist yet."));
    m_note->show();
    // m_entries is cleared so the two confirming rows are never read as folder rows.
    m_entries.clear();
    showRows({QStringLiteral("Create ") + path, QStringLiteral("Back")});
    select(0);
}

void FolderPickerOverlay::finish(const QString &path)
{
    // Closed before emitting, so a handler sees the overlay hidden and the focus restored; chosen
    // is sent without cancelled.
    close(false);
    emit chosen(path);
}

void FolderPickerOverlay::close(bool wasCancelled)
{
    stopTyping();
    m_stage = Stage::Browsing;
    hide();
    // Focus returns to the widget that held it at open while that widget is still visible, else to
    // the window.
    if (m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus();
    else if (QWidget *window = parentWidget())
        window->setFocus();
    if (wasCancelled)
        emit cancelled();
}

void FolderPickerOverlay::rowClicked(QListWidgetItem *item)
{
    // A touch while typing drops the typed name and acts on the touched row.
    if (m_stage == Stage::Typing)
        stopTyping();
    select(m_list->row(item));
    activate();
}

bool FolderPickerOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses aimed at the name edit are handled; every other event takes its normal way.
    if (event->type() != QEvent::KeyPress || watched != m_nameEdit)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        takeTyped();
    else if (key->key() == Qt::Key_Escape)
        stopTyping();
    else
        m_nameEdit->event(event); // straight to the line, past the shell's keys
    // Every key press for the edit is consumed here, so no other handler sees it.
    return true;
}

} // namespace velmo
