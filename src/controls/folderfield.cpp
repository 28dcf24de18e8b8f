/*
 * Builds one labelled path field: a caption, a line edit and a picker button, laid out in a grid
 * in one of two shapes. The edit and button take the names given, so the settings can find them by
 * name. The widget passes on only typed changes and button clicks, and setPath fills the edit
 * without raising edited. styleSheet supplies shared colours for pages that hold such fields.
 */
#include "controls/folderfield.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmo {

FolderField::FolderField(const QString &caption, const QString &editName, const QString &buttonName,
                         const QString &buttonText, Shape shape, QWidget *parent)
    : QWidget(parent)
{
    // The field's own name is the edit's name plus "Field", e.g. "musicDir" gives "musicDirField".
    setObjectName(editName + QStringLiteral("Field"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    m_caption = new QLabel(caption, this);
    m_caption->setTextFormat(Qt::PlainText);
    // A long caption is cut before the button is squeezed.
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_caption->setMinimumWidth(40);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(editName);
    m_button = new QPushButton(buttonText, this);
    m_button->setObjectName(buttonName);
    // Pushed by touch or mouse; the keyboard stays with the shell.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (shape == Wide) {
        grid->addWidget(m_caption, 0, 0);
        // In the wide shape the button is pinned to the right of the first line, and the edit
        // spans both columns below.
        grid->addWidget(m_button, 0, 1, Qt::AlignRight);
        grid->addWidget(m_edit, 1, 0, 1, 2);
    } else {
        // A narrow column has the height for a caption on two lines.
        m_caption->setWordWrap(true);
        m_caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        grid->addWidget(m_caption, 0, 0);
        grid->addWidget(m_edit, 1, 0);
        grid->addWidget(m_button, 2, 0, Qt::AlignLeft);
    }
    // The tooltip always holds the whole path, which a narrow edit may cut off.
    connect(m_edit, &QLineEdit::textChanged, m_edit, &QLineEdit::setToolTip);
    // textEdited fires only for user typing, so setPath never raises edited.
    connect(m_edit, &QLineEdit::textEdited, this, &FolderField::edited);
    connect(m_button, &QPushButton::clicked, this, &FolderField::pickClicked);
}

void FolderField::setPath(const QString &path)
{
    m_edit->setText(path);
    // The caret is put at 0 so a long path shows its start.
    m_edit->setCursorPosition(0);
}

QString FolderField::path() const
{
    return m_edit->text();
}

QString FolderField::styleSheet()
{
    // Labels, edits, buttons and check boxes are covered; hover, press, focus and checked states
    // share the same orange.
    return QStringLiteral(
        "QLabel { color: #dfe8ef; font-size: 13px; }"
        "QLineEdit { background: #1a232b; color: white; border: 1px solid #5d7384;"
        " font-size: 13px; padding: 1px 3px; }"
        "QLineEdit:focus { border: 2px solid #ff8000; }"
        "QPushButton { background: #2d3c48; color: white; border: 1px solid #5d7384;"
        " font-size: 12px; padding: 2px 8px; }"
        "QPushButton:hover, QPushButton:pressed { border: 2px solid #ff8000; }"
        "QCheckBox { color: #dfe8ef; font-size: 13px; }"
        "QCheckBox::indicator { width: 16px; height: 16px; border: 1px solid #9fb3c2;"
        " background: #1a232b; }"
        "QCheckBox::indicator:checked { background: #ff8000; border: 1px solid #ffb060; }");
}

} // namespace velmo
