#pragma once

#include "online/globeengine.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <stdexcept>

namespace velmo {

// A globe engine the test steers: whether it starts, how many looks at its
// view find none yet, whether taking the view fails; every camera change is
// recorded and held to the real limits.
class FakeGlobe : public GlobeEngine
{
public:
    bool startWorks = true;
    int viewMissingFor = 0;     // view() answers none this many times
    bool versionThrows = false; // taking the view fails this many times
    int starts = 0;
    int viewLooks = 0;
    GlobeCamera target;
    struct Move
    {
        GlobeCamera camera;
        double speed;
        bool flight;
    };
    QList<Move> moves;
    QSize renderSize;
    std::optional<GlobeCar> car;

    ~FakeGlobe() override { delete m_view.data(); }

    bool start() override
    {
        ++starts;
        if (!startWorks)
            emit systemLog(QStringLiteral("fake globe refused to start"));
        return startWorks;
    }
    QWidget *view() override
    {
        ++viewLooks;
        if (viewMissingFor > 0) {
            --viewMissingFor;
            return nullptr;
        }
        if (!m_view) {
            m_view = new QWidget;
            m_view->setObjectName(QStringLiteral("FakeGlobeView"));
        }
        return m_view;
    }
    GlobeVersion version() const override
    {
        if (versionThrows)
            throw std::runtime_error("version unreadable");
        return {1, 0, 1, 0};
    }
    GlobeCamera camera() const override { return target; }
    void setCamera(const GlobeCamera &camera, double speed) override
    {
        target = clampCamera(camera);
        moves << Move{target, speed, false};
    }
    void flyTo(const GlobeCamera &camera, double speed) override
    {
        target = clampCamera(camera);
        moves << Move{target, speed, true};
    }
    void setRenderSize(QSize size) override { renderSize = size; }
    void setCar(const std::optional<GlobeCar> &c) override { car = c; }

    QWidget *heldView() const { return m_view; }

private:
    QPointer<QWidget> m_view;
};

} // namespace velmo
