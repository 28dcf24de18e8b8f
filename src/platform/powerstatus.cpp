/*
 * Reads the power-supply folders under the given root, each with files such as type, online,
 * status and capacity, into a PowerStatus with APM-style codes. It also turns such a status into a
 * one-line description.
 */
#include "platform/powerstatus.h"

#include <QDir>
#include <QFile>

namespace velmo {

namespace {
QString readValue(const QDir &dir, const char *name)
{
    // A missing or unreadable file gives an empty string, which matches no expected value.
    QFile f(dir.filePath(QString::fromLatin1(name)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}
} // namespace

PowerStatus readPowerStatus(const QString &folder)
{
    PowerStatus st;
    const QDir root(folder);
    bool sawMains = false;
    bool mainsOnline = false;
    bool sawBattery = false;
    for (const QString &entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QDir dir(root.filePath(entry));
        const QString type = readValue(dir, "type");
        if (type == QLatin1String("Mains")) {
            sawMains = true;
            // One online mains supply is enough to make acLine 1.
            mainsOnline = mainsOnline || readValue(dir, "online") == QLatin1String("1");
        } else if (type == QLatin1String("Battery") && !sawBattery &&
                   readValue(dir, "scope") != QLatin1String("Device")) {
            // Only the first battery counts. Batteries with scope "Device" are skipped, since that
            // scope marks a peripheral's battery rather than the system's.
            sawBattery = true;
            const QString status = readValue(dir, "status");
            const QString level = readValue(dir, "capacity_level");
            bool ok = false;
            const int capacity = readValue(dir, "capacity").toInt(&ok);
            // A missing or non-numeric capacity gives 255; "137" is clamped to 100.
            st.batteryPercent = ok ? qBound(0, capacity, 100) : 255;
            // Charging (8) wins, then Critical (4), then Low (2). Otherwise the capacity decides:
            // 5% gives 4, 20% gives 2, 60% gives 1. A level with no number gives 1, and neither
            // gives 255.
            if (status == QLatin1String("Charging"))
                st.batteryFlags = 8;
            else if (level == QLatin1String("Critical"))
                st.batteryFlags = 4;
            else if (level == QLatin1String("Low"))
                st.batteryFlags = 2;
            else if (ok || !level.isEmpty())
                st.batteryFlags = ok && capacity <= 5 ? 4 : (ok && capacity <= 33 ? 2 : 1);
            else
                st.batteryFlags = 255;
        }
    }
    // Without any mains entry, a battery means running on it; with neither, external power is
    // assumed.
    if (sawMains)
        st.acLine = mainsOnline ? 1 : 0;
    else
        st.acLine = sawBattery ? 0 : 1;
    if (!sawBattery) {
        // 128 means no battery was found at all, as opposed to 255 for a battery without readable
        // data.
        st.batteryFlags = 128;
        st.batteryPercent = 255;
    }
    return st;
}

QString powerStatusLine(const PowerStatus &s)
{
    // Builds a line such as "External Power, battery good, 80 %". An unknown flag adds nothing,
    // and a percent outside 0 to 100 other than 255 adds nothing.
    QString line;
    switch (s.acLine) {
    case 0:
        line = QStringLiteral("Internal Power, ");
        break;
    case 1:
        line = QStringLiteral("External Power, ");
        break;
    default:
        line = QStringLiteral("Powersource unknown, ");
    }
    switch (s.batteryFlags) {
    case 1:
        line += QStringLiteral("battery good, ");
        break;
    case 2:
        line += QStringLiteral("battery low, ");
        break;
    case 4:
        line += QStringLiteral("battery critical, ");
        break;
    case 8:
        line += QStringLiteral("battery loading, ");
        break;
    case 128:
        line += QStringLiteral("no battery, ");
        break;
    case 255:
        line += QStringLiteral("no battery info, ");
        break;
    default:
        break;
    }
    if (s.batteryPercent == 255)
        line += QStringLiteral("no info on % load");
    else if (s.batteryPercent >= 0 && s.batteryPercent <= 100)
        line += QString::number(s.batteryPercent) + QStringLiteral(" %");
    return line;
}

} // namespace velmo
