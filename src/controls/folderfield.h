#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmo {

// One path setting on a settings page: its caption, the edit that holds the
// path and the button that opens the picker for it. The edit and the button
// carry the names the settings know them by.
class FolderField : public QWidget
{
    Q_OBJECT
public:
    // Wide: the caption and the button share the first line, the edit the
    // second. Narrow: caption, edit and button each have a line.
    enum Shape { Wide, Narrow };
    FolderField(const QString &caption, const QString &editName, const QString &buttonName,
                const QString &buttonText = QStringLiteral("Pick a directory"), Shape shape = Wide,
                QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QPushButton *button() const { return m_button; }
    // Shows a value without reporting it as typed.
    void setPath(const QString &path);
    QString path() const;

    // Light text on dark ground, the skin's orange where the focus is; for
    // the other controls of the pages that hold path fields.
    static QString styleSheet();

signals:
    // The user typed in the edit.
    void edited(const QString &path);
    void pickClicked();

private:
    QLabel *m_caption = nullptr;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_button = nullptr;
};

} // namespace velmo
