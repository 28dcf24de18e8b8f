#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>

class QLabel;

namespace velmo {

// The on-screen keyboard's layout and typing, with no widgets: positions
// on the cursor path run 1-47 over rows 1-4 ("SHIFT" is 47), 48-51 the tools
// "Copy", "Mkdir", "Del", "Ren", then 52-54 "<", "SPACE", ">" and back to 1.
namespace screenkeys {
constexpr int kFirst = 1;
constexpr int kLast = 54;
constexpr int kShift = 47;

// The caption at a position (empty outside the path).
QString caption(int position, bool shifted);
// Row (1-6) and column (1-based) of a position; the key's name is
// "Btn" + row + column.
int row(int position);
int column(int position);
int next(int position);
int previous(int position);
// The tools of row 6, which act on the file manager's paths.
bool isTool(const QString &caption);

struct Field
{
    QString text;
    int caret = 0;
};
// A key's caption typed into a field: "<" and ">" move the caret, "SPACE"
// inserts a blank, "DEL" deletes before the caret, "SHIFT" does nothing,
// any other caption is inserted as shown.
Field type(Field field, const QString &caption);
} // namespace screenkeys

// The keyboard of the file manager, worked by the controller: keys of 40 × 35
// in rows, a cursor painted white over keys painted AudiColor. Setting the
// colour arranges the rows anew and puts the cursor on the first key.
class TAudiPanel2 : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QColor AudiColor READ audiColor WRITE setAudiColor)
public:
    explicit TAudiPanel2(QWidget *parent = nullptr);

    QColor audiColor() const { return m_color; }
    void setAudiColor(const QColor &color);
    // Rows 1-5 under each other, row 6 under them; every key AudiColor, the
    // cursor on 1 and white.
    void arrange();

    void NextKey();
    void PreviousKey();
    // The caption under the cursor; on "SHIFT" it also toggles the shift.
    QString CurrentKeyText();

    int cursor() const { return m_cursor; }
    bool shifted() const { return m_shifted; }
    void toggleShift();
    QLabel *key(int position) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintKey(int position, const QColor &color);
    void showCaptions();

    QList<QLabel *> m_keys; // by position - 1
    QColor m_color = QColor(0xc6, 0xe3, 0xfe);
    int m_cursor = screenkeys::kFirst;
    bool m_shifted = false;
};

} // namespace velmo
