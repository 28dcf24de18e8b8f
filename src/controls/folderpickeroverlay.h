#pragma once

#include "controls/folderlisting.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace velmo {

// The folder and file picker of the car screen: a list over the whole
// window, moved by the controller's turns (step), entered or chosen by its
// push (activate) and left by its back (cancel); a touch on a row does what
// the push does. "New folder..." opens a line for typing a folder, which is
// created only after a second push on "Create".
//
// While the line is open, keys typed on the keyboard go to it alone (the
// shell would read them as the controller's keys otherwise): Return takes
// the text, Esc closes the line.
class FolderPickerOverlay : public QWidget
{
    Q_OBJECT
public:
    // Lies over `window` and stays hidden until opened.
    explicit FolderPickerOverlay(QWidget *window);

    void openFolders(const QString &start, const QString &title);
    void openFiles(const QString &start, const QString &title, const QStringList &patterns);
    bool isOpen() const { return !isHidden(); }

    enum class Stage { Browsing, Typing, Confirming };
    Stage stage() const { return m_stage; }
    QString folder() const { return m_folder; }
    const QList<FolderEntry> &entries() const { return m_entries; }
    int selection() const { return m_selection; }
    // The row texts as shown, for the controller's and the tests' view.
    QStringList rowTexts() const;
    QLineEdit *nameEdit() const { return m_nameEdit; }

    // The controller: turns, push, back. Turns hold at both ends.
    void step(int delta);
    void activate();
    void cancel();
    // Moves the selection to the row that shows `text`; false when none does.
    bool selectRow(const QString &text);

signals:
    // Once per opening, with the chosen folder or file; then it closes.
    void chosen(const QString &path);
    void cancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open(const QString &start, const QString &title, const FolderListingMode &mode);
    void showFolder(const QString &folder, const QString &selectName = {});
    void showRows(const QStringList &texts);
    void select(int row);
    void startTyping();
    void stopTyping();
    void takeTyped();
    void finish(const QString &path);
    void close(bool wasCancelled);
    void rowClicked(QListWidgetItem *item);

    FolderListingMode m_mode;
    QString m_folder;
    QString m_pending; // the typed folder waiting for "Create"
    QList<FolderEntry> m_entries;
    int m_selection = 0;
    Stage m_stage = Stage::Browsing;
    bool m_typingFilter = false;
    QPointer<QWidget> m_focusBefore;

    QLabel *m_title = nullptr;
    QLabel *m_path = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_nameCaption = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_hint = nullptr;
};

} // namespace velmo
