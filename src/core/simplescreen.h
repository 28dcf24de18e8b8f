#pragma once

#include "core/screen.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace velmo {

class MinMaxWheel;
class TBMW7erMovePanel;

// A screen made of the shared controls only: its sliding panels, its wheels,
// a title label and its row of SetScreen. Screens whose own content has not
// been built yet stand on their page as one of these, so their panels, wheels
// and the ways back from them work as they will.
class SimpleScreen : public Screen
{
    Q_OBJECT
public:
    struct Wheel
    {
        QString name;
        QString stripOn; // panel whose left strip holds it; empty: the page
    };
    using Row = std::function<void(SimpleScreen &, Navigation &)>;
    // What a panel's finished slide out does.
    using Return = std::function<void(Navigation &)>;

    SimpleScreen(ScreenId id, QStringList movers, QList<Wheel> wheels, QString titleLabel, Row row,
                 QObject *parent = nullptr);

    void activate(Navigation &navigation) override { m_row(*this, navigation); }

    // The screen's key table, asked while its page shows.
    void setKeys(std::unique_ptr<KeyTable> keys) { m_keys = std::move(keys); }
    bool hasKeys() const override { return m_keys != nullptr; }
    KeyFlow handleKey(quint16 key) override
    {
        return m_keys ? m_keys->handleKey(key) : KeyFlow::Continue;
    }

    // What the panel's finished slide out does.
    void onMoveOut(const QString &mover, Return action) { m_returns.insert(mover, action); }

    // Until the screen's own content is built: a line on its page says so,
    // and the way back works. With a wheel, F3 then Q on it leaves; without
    // one, Q alone. Leaving slides `mover` out when it is in (its return
    // runs), else goes straight to `back`.
    // `what` names the feature on a page without a title of its own.
    void standIn(const QString &wheel, const QString &mover, ScreenId back,
                 const QString &what = {});
    // The way back of a stand-in, as its wheel's back push or Q runs it.
    void leaveStandIn();

    TBMW7erMovePanel *mover(const QString &name) const;
    MinMaxWheel *wheel(const QString &name) const;
    QLabel *title() const { return m_title; }
    void setTitle(const QString &text);
    ShellContext *shell() const { return m_shell; }

protected:
    void build(ShellContext &shell) override;

private:
    QStringList m_moverNames;
    QList<Wheel> m_wheelNames;
    QString m_titleName;
    Row m_row;
    QHash<QString, Return> m_returns;
    QHash<QString, TBMW7erMovePanel *> m_movers;
    QHash<QString, MinMaxWheel *> m_wheels;
    QLabel *m_title = nullptr;
    std::unique_ptr<KeyTable> m_keys;
    ShellContext *m_shell = nullptr;
    struct StandIn
    {
        QString wheel;
        QString mover;
        ScreenId back;
        QString what;
    };
    std::optional<StandIn> m_standIn;
    QLabel *m_standInNote = nullptr;
};

// The title label every screen shows at the same place of its page.
QLabel *createScreenTitle(const QString &name, QWidget *page);

} // namespace velmo
