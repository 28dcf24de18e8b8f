/*
 * Turns a ModemSnapshot into the German status texts and the display strings TXSman keeps. TXSman
 * polls the connection manager once a second while the manager is present, between appeared and
 * vanished, rewriting its fields and emitting OnStatus on each poll and OnProtocolChange when the
 * protocol changes. With AutoConnect set it dials whenever the status reads ready. Its state
 * queries compare STATUS against fixed texts, so the texts returned by modemStatusText and the
 * lists in those queries have to match.
 */
#include "online/xsman.h"

namespace velmo {

QString modemStatusText(const ModemSnapshot &s)
{
    if (!s.managerRunning)
        return TXSman::kNotActive;
    if (!s.modemPresent)
        return QStringLiteral("Kein Mobilfunkgerät gefunden.");
    // What NetworkManager is doing with the device comes first: it is the
    // connection under way.
    switch (s.deviceState) {
    case nmdev::Prepare:
        return QStringLiteral("Verbindung wird vorbereitet...");
    case nmdev::Config:
        return QStringLiteral("Verbindung wird aufgebaut...");
    case nmdev::NeedAuth:
        return QStringLiteral("Authentifizieren");
    case nmdev::IpConfig:
        return QStringLiteral("Meldet an");
    case nmdev::IpCheck:
    case nmdev::Secondaries:
        return QStringLiteral("Verbindung wurde hergestellt");
    case nmdev::Deactivating:
        return QStringLiteral("Verbindung wird getrennt.");
    case nmdev::Failed:
        return QStringLiteral("Verbindungsfehler.");
    default:
        break;
    }
    // The modem state is consulted only when the device state gave no text; a failed modem with
    // the SIM missing gets its own text.
    switch (s.modemState) {
    case mm::Failed:
        return s.failedReason == mm::SimMissing ? QStringLiteral("Bitte SIM Karte einsetzen")
                                                : QStringLiteral("Verbindungsfehler.");
    case mm::Unknown:
    case mm::Initializing:
    case mm::Enabling:
        return QStringLiteral("Initialisiert...");
    case mm::Locked:
        return QStringLiteral("SIM Status wird geprüft");
    case mm::Disabled:
    case mm::Disabling:
        return QStringLiteral("Wartet auf Gerät");
    case mm::Enabled:
        return QStringLiteral("Netz wird geprüft");
    case mm::Searching:
        return QStringLiteral("Sucht");
    case mm::Registered:
        return QStringLiteral("Bereit");
    case mm::Disconnecting:
        return QStringLiteral("Verbindung wird getrennt.");
    case mm::Connecting:
        return QStringLiteral("Verbindet...");
    case mm::Connected:
        return QStringLiteral("Verbunden");
    default:
        return QStringLiteral("Verbindungsfehler.");
    }
}

QString protocolName(quint32 bits)
{
    if (bits == 0)
        return {};
    // The highest set bit picks the protocol: bits 5 and 9 set gives top 9 and "HSPA+"; bits == 1
    // stops at top 0 and falls to the default, an empty name.
    int top = 31;
    while (top > 0 && !(bits & (1u << top)))
        --top;
    switch (top) {
    case 1:
    case 2:
        return QStringLiteral("GSM");
    case 3:
        return QStringLiteral("GPRS");
    case 4:
        return QStringLiteral("EDGE");
    case 5:
        return QStringLiteral("UMTS");
    case 6:
        return QStringLiteral("HSDPA");
    case 7:
    case 8:
        return QStringLiteral("HSUPA");
    case 9:
        return QStringLiteral("HSPA+");
    case 14:
    case 16:
    case 17:
        return QStringLiteral("LTE");
    case 15:
        return QStringLiteral("5G");
    default:
        return {};
    }
}

QString maxSpeedOf(const QString &protocol)
{
    static const std::pair<const char *, const char *> table[] = {
        {"GSM", "14.4 kbit/s"}, {"GPRS", "85.6 kbit/s"},  {"EDGE", "236.8 kbit/s"},
        {"UMTS", "384 kbit/s"}, {"HSDPA", "14.4 Mbit/s"}, {"HSUPA", "14.4 Mbit/s"},
        {"HSPA+", "42 Mbit/s"}, {"LTE", "150 Mbit/s"},    {"5G", "1 Gbit/s"}};
    // An unknown or empty protocol gives an empty speed.
    for (const auto &[name, speed] : table)
        if (protocol == QLatin1String(name))
            return QLatin1String(speed);
    return {};
}

int signalLevelOf(int percent)
{
    if (percent <= 0)
        return 0;
    // Each 20 percent is one level, rounded up: 1 to 20 gives 1, 21 gives 2, 100 gives 5; values
    // above 100 are clamped to 5.
    return qBound(1, (percent + 19) / 20, 5);
}

QString timeUpText(qint64 seconds)
{
    if (seconds < 0)
        return QStringLiteral("0:00:00");
    // 3725 seconds gives "1:02:05"; the hours are not wrapped at 24.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString amountText(quint64 bytes)
{
    // Binary units with one decimal: 1536 bytes gives "1.5 KB".
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

TXSman::TXSman(ConnectionManager &connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    // The interval is set here, but the timer only starts in appeared.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TXSman::poll);
    connect(&m_connection, &ConnectionManager::managerAppeared, this, &TXSman::appeared);
    connect(&m_connection, &ConnectionManager::managerVanished, this, &TXSman::vanished);
    connect(&m_connection, &ConnectionManager::logLine, this, &TXSman::logLine);
    // A refusal (no profile, not allowed) would come back every second.
    connect(&m_connection, &ConnectionManager::activationRefused, this,
            [this] { AutoConnect = false; });
}

bool TXSman::Load()
{
    // When the manager is already running, polling starts at once; otherwise it waits for
    // managerAppeared.
    if (m_connection.snapshot().managerRunning) {
        appeared();
        return true;
    }
    return false;
}

void TXSman::appeared()
{
    // A repeated appearance is ignored, so the timer and foundChanged are not restarted.
    if (m_running)
        return;
    m_running = true;
    m_timer.start();
    emit foundChanged(true);
}

void TXSman::vanished()
{
    if (!m_running)
        return;
    m_running = false;
    m_timer.stop();
    // Every display field is reset to the not-active state before the signals go out;
    // OnProtocolChange fires only if a protocol was shown before.
    MODEMTYPE.clear();
    PROVIDER.clear();
    MAXSPEED.clear();
    PROTOCOL.clear();
    STATUS = kNotActive;
    UPAMOUNT.clear();
    DOWNAMOUNT.clear();
    TIMEUP.clear();
    SignalLEVEL = 0;
    emit foundChanged(false);
    emit OnStatus();
    if (m_lastProtocol != PROTOCOL) {
        m_lastProtocol = PROTOCOL;
        emit OnProtocolChange();
    }
}

void TXSman::poll()
{
    const ModemSnapshot s = m_connection.snapshot();
    // Outside texts are cut to 200 characters and their control characters turned into spaces.
    const auto outside = [](const QString &text) {
        QString t = text.left(200);
        for (QChar &c : t)
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char(' ');
        return t;
    };
    MODEMTYPE = s.modemPresent ? outside((s.manufacturer + QLatin1Char(' ') + s.model).trimmed())
                               : QString();
    PROVIDER = s.modemPresent ? outside(s.operatorName) : QString();
    const QString protocol = s.modemPresent ? protocolName(s.accessTechnologies) : QString();
    MAXSPEED = maxSpeedOf(protocol);
    PROTOCOL = protocol;
    const QString before = STATUS;
    STATUS = modemStatusText(s);
    // The PIN line is logged once, on the change into the locked status, not on every poll.
    if (s.modemPresent && s.modemState == mm::Locked && before != STATUS)
        emit logLine(QStringLiteral("SIM card asks for its PIN"));
    // A negative connectedSeconds means no connection, which empties the amounts and the time.
    const bool up = s.connectedSeconds >= 0;
    UPAMOUNT = up ? amountText(s.txBytes) : QString();
    DOWNAMOUNT = up ? amountText(s.rxBytes) : QString();
    TIMEUP = up ? timeUpText(s.connectedSeconds) : QString();
    SignalLEVEL = s.modemPresent ? signalLevelOf(s.signalQuality) : 0;
    emit OnStatus();
    if (PROTOCOL != m_lastProtocol) {
        m_lastProtocol = PROTOCOL;
        emit OnProtocolChange();
    }
    // Dialling is retried on each poll while ready; a refusal clears AutoConnect through the
    // connection in the constructor.
    if (AutoConnect && Isready())
        Connect();
}

void TXSman::Connect()
{
    // No second activation is asked for while one is still pending.
    if (Isready() && !m_connection.requestPending())
        m_connection.activate(profile);
}

void TXSman::Disconnect()
{
    // Whatever the state, no more dialling; a connection under way or up is
    // taken down.
    AutoConnect = false;
    // At "Bereit" there is no connection to take down.
    if (STATUS == QLatin1String("Bereit"))
        return;
    if (IsConnected() || IsHavingSignal())
        m_connection.deactivate();
}

bool TXSman::Isrunning() const
{
    return m_running;
}

bool TXSman::Isready() const
{
    return STATUS == QLatin1String("Bereit");
}

bool TXSman::IsConnected() const
{
    return STATUS == QLatin1String("Verbunden") ||
           STATUS == QLatin1String("Verbindung wird getrennt.") ||
           STATUS == QLatin1String("Verbindung getrennt");
}

bool TXSman::IsHavingSignal() const
{
    static const char *const texts[] = {"Bereit",
                                        "Verbindung wird vorbereitet...",
                                        "Verbindung wird aufgebaut...",
                                        "Verbindet...",
                                        "Öffnet Port",
                                        "Verbindung wurde hergestellt",
                                        "Meldet an",
                                        "Authentifizieren"};
    // fromUtf8 is needed because some texts hold umlauts.
    for (const char *t : texts)
        if (STATUS == QString::fromUtf8(t))
            return true;
    return false;
}

bool TXSman::IsStickandSIMok() const
{
    static const char *const texts[] = {"Initialisiert...",
                                        "Sucht",
                                        "SIM Status wird geprüft",
                                        "Netz wird geprüft",
                                        "Bitte SIM Karte einsetzen",
                                        "Gerät einfügen/verbinden",
                                        "Kein Mobilfunkgerät gefunden.",
                                        "Wartet auf Gerät",
                                        "Verbindungsfehler."};
    for (const char *t : texts)
        if (STATUS == QString::fromUtf8(t))
            return false;
    // Any status outside the list counts as ready hardware unless it mentions a failed connection.
    return !STATUS.contains(QStringLiteral("Verbindung fehlgeschlagen"));
}

} // namespace velmo
