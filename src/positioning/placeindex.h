#pragma once

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QIODevice;

namespace velmo {

// Place names for the drivers log from a GeoNames-style table (UTF-8,
// tab-separated; column 2 the name, 5 latitude, 6 longitude, 7 the feature
// class): class "R" rows are points along streets, class "P" rows towns.
// The answer for a position is "Street, Town" from the nearest street point
// within 100 m and the nearest town within 10 km, only one of them when the
// other is missing, and "n/a" for neither.
class PlaceIndex
{
public:
    static constexpr qsizetype kMaxPlaces = 2000000;
    static constexpr double kStreetRadiusM = 100.0;
    static constexpr double kTownRadiusM = 10000.0;

    // Reads the table; "#" and blank lines are skipped quietly, bad rows
    // (too few columns, coordinates that are not numbers or out of range,
    // an empty name) are skipped and counted. Stops at kMaxPlaces.
    static PlaceIndex parse(QIODevice &in);
    static PlaceIndex parse(const QByteArray &bytes);

    qsizetype places() const { return m_streets.count + m_towns.count; }
    qsizetype skipped() const { return m_skipped; }
    bool cut() const { return m_cut; }

    QString nameAt(double latitude, double longitude) const;

    // Adds one place (class 'R' or 'P'); false for another class.
    bool add(const QString &name, double latitude, double longitude, char featureClass);

private:
    // Microdegrees: a tenth of a metre, and the six decimals of the file
    // kept exactly, in half the room of two doubles.
    struct Point
    {
        qint32 lat;
        qint32 lon;
        qint32 name; // into m_names
    };
    // Points in cells of a fixed size in degrees; a look-up visits the
    // cells its radius can reach.
    struct Grid
    {
        double cellDeg = 0.01;
        qsizetype count = 0;
        QHash<quint64, std::vector<Point>> cells;
        const Point *nearest(double lat, double lon, double radiusM) const;
        void insert(const Point &p);
        quint64 key(int row, int col) const;
    };
    void parseLine(const QByteArray &line);

    std::vector<QString> m_names;
    QHash<QString, int> m_nameIds;
    Grid m_streets;
    Grid m_towns;
    qsizetype m_skipped = 0;
    bool m_cut = false;
};

// Reads the places file off the user-interface thread and hands the whole
// index over when it is done; until then there is no answer.
class PlaceIndexLoader : public QObject
{
    Q_OBJECT
public:
    explicit PlaceIndexLoader(QObject *parent = nullptr);
    ~PlaceIndexLoader() override;

    // Starts reading; a second call while the first runs is ignored.
    void startLoading(const QString &path);
    bool started() const { return m_started; }
    // The answer for a position; empty until the index is there, and for a
    // position that is not a number.
    std::optional<QString> nameAt(double latitude, double longitude) const;
    const PlaceIndex *index() const { return m_index.get(); }
    // Waits for a running load (tests, shutdown).
    void waitForLoaded();

signals:
    // "Places file loaded - places=..." and the other lines for the system log.
    void systemLog(const QString &line);
    void loaded();

private:
    struct Result
    {
        bool found = false;
        std::shared_ptr<PlaceIndex> index;
    };
    void finish();

    QString m_path;
    bool m_started = false;
    bool m_done = false;
    std::shared_ptr<PlaceIndex> m_index;
    QFutureWatcher<Result> m_watcher;
};

} // namespace velmo
