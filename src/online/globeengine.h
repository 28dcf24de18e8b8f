#pragma once

#include "online/globeprojection.h"
#include "online/globerenderer.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;

namespace velmo {

struct GlobeVersion
{
    int major = 0;
    int minor = 0;
    int build = 0;
    int type = 0;
};

// What the globe page needs of whatever draws the globe: start it, take its
// view once it is ready, read its version, and drive its camera. Reads give
// the camera's target, so a change is seen at once even while the view is
// still on its way there.
class GlobeEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts the engine; false: it cannot run (the reason went to systemLog).
    virtual bool start() = 0;
    // The view drawing the globe once it is ready; none before. The caller
    // may take it into its own widget.
    virtual QWidget *view() = 0;
    virtual GlobeVersion version() const = 0;
    virtual GlobeCamera camera() const = 0;
    // Moves to the camera (held to its limits) in 1 / speed seconds; a
    // speed of 5 or more jumps there at once.
    virtual void setCamera(const GlobeCamera &camera, double speed) = 0;
    virtual void flyTo(const GlobeCamera &camera, double speed) { setCamera(camera, speed); }
    virtual void setRenderSize(QSize size) = 0;
    // The car's last fix, drawn as an arrow; none: no arrow.
    virtual void setCar(const std::optional<GlobeCar> &car) = 0;

signals:
    void systemLog(const QString &line);
};

} // namespace velmo
