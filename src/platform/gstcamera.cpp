/*
 * Shows pictures from a V4L2 device or a GStreamer test source. start() runs the subclass's
 * probe() and then addSource(), which adds the source end of the pipeline and names the element
 * offering colour controls; start() then appends videoconvert, a BGRx caps filter and an appsink.
 * The appsink callback runs on the streaming thread: it throttles pictures to one per 40 ms,
 * copies each into m_pending under m_mutex, and posts at most one queued takePending(), which
 * moves the picture into m_picture on the owner's thread. A 50 ms timer drains the bus, and the
 * first error or end of stream stops the pipeline and emits failed().
 */
#include "platform/gstcamera.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/colorbalance.h>
#include <gst/video/video.h>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmo {

namespace {

// The interval at which pollBus() drains the pipeline's bus while the camera runs.
constexpr int kBusPollMs = 50;
// 25 pictures a second at most reach the owner's thread.
constexpr gint64 kHandOutUs = 40000;

QString missingElement(const char *element, const char *package)
{
    return QStringLiteral("GStreamer element \"%1\" is missing (Debian package %2)")
        .arg(QLatin1String(element), QLatin1String(package));
}

// A device's own text: control characters become blanks, at most 64 characters.
QString deviceText(const char *bytes, size_t size)
{
    // strnlen bounds the read to size bytes, so fixed-size fields without a terminating NUL, such
    // as the V4L2 card name, are never overrun.
    QString text = QString::fromUtf8(bytes, qsizetype(strnlen(bytes, size)));
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text.trimmed().left(64);
}

// Each failed call overwrites reason, so when several elements are missing only the last one is
// named.
GstElement *make(const char *factory, const char *package, QString *reason)
{
    GstElement *element = gst_element_factory_make(factory, nullptr);
    if (!element && reason)
        *reason = missingElement(factory, package);
    return element;
}

// An invalid size leaves width and height open and a rate of 0 leaves the framerate open; for
// example, rawCaps(QSize()) is plain "video/x-raw".
GstCaps *rawCaps(const QSize &size, int rate = 0)
{
    GstCaps *caps = gst_caps_new_empty_simple("video/x-raw");
    if (size.isValid())
        gst_caps_set_simple(caps, "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT,
                            size.height(), nullptr);
    if (rate > 0)
        gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION, rate, 1, nullptr);
    return caps;
}

GstColorBalance *balanceOf(GstElement *element)
{
    // Returns null both for a null element and for one that does not implement the colour balance
    // interface, so the controls are simply absent then.
    return element && GST_IS_COLOR_BALANCE(element) ? GST_COLOR_BALANCE(element) : nullptr;
}

} // namespace

// The appsink's callback, on GStreamer's streaming thread.
struct GstCameraCallbacks
{
    static GstFlowReturn newSample(GstAppSink *sink, gpointer data)
    {
        auto *self = static_cast<GstCamera *>(data);
        GstSample *sample = gst_app_sink_pull_sample(sink);
        if (!sample)
            return GST_FLOW_OK;
        // A picture only when its 40 ms have come; the others are dropped
        // before they cost a conversion.
        const gint64 now = g_get_monotonic_time();
        // due is the earliest time of the next hand-out; 0 means none has happened since start(),
        // so the first picture always passes.
        const gint64 due = self->m_lastHandOut.load();
        if (due != 0 && now < due) {
            gst_sample_unref(sample);
            return GST_FLOW_OK;
        }
        // The next slot normally moves 40 ms past the previous one: with due = 1,000,000 and now =
        // 1,010,000 it becomes 1,040,000, keeping a steady grid. After a gap of more than 40 ms,
        // for example now = 1,100,000, the grid restarts at now + 40 ms, so a late stream is not
        // released in a burst.
        self->m_lastHandOut.store(now - due > kHandOutUs ? now + kHandOutUs : due + kHandOutUs);
        GstVideoInfo info;
        GstVideoFrame frame;
        QImage picture;
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
            gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
            // The QImage only wraps the mapped memory; copy() is needed because the frame is
            // unmapped and the sample released just below. On a little-endian machine, BGRx bytes
            // are exactly the layout of Format_RGB32.
            picture = QImage(static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                             GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                             GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32)
                          .copy();
            gst_video_frame_unmap(&frame);
        }
        gst_sample_unref(sample);
        if (picture.isNull())
            return GST_FLOW_OK;
        {
            // Overwrites any picture not yet taken, so the owner's thread only ever sees the
            // newest one.
            std::lock_guard lock(self->m_mutex);
            self->m_pending = std::move(picture);
        }
        // One hand-over on its way at a time; it takes the newest picture.
        if (!self->m_posted.exchange(true))
            QMetaObject::invokeMethod(
                self, [self] { self->takePending(); }, Qt::QueuedConnection);
        return GST_FLOW_OK;
    }
};

// The bus timer is only prepared here; start() runs it and stop() halts it.
GstCamera::GstCamera(QString device, const QSize &size, QObject *parent)
    : CameraSource(parent), m_device(std::move(device)), m_size(size)
{
    m_busTimer.setInterval(kBusPollMs);
    connect(&m_busTimer, &QTimer::timeout, this, &GstCamera::pollBus);
}

GstCamera::~GstCamera()
{
    stop();
}

bool GstCamera::start(QString *reason)
{
    // Stopping first makes start() usable as a restart and leaves no earlier pipeline behind.
    stop();
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    QString why;
    // Every failure prefixes the device name and tears down whatever part of the pipeline was
    // already built.
    const auto fail = [&](const QString &text) {
        if (reason)
            *reason = m_device + QStringLiteral(": ") + text;
        stop();
        return false;
    };
    if (!probe(&why))
        return fail(why);

    m_pipeline = gst_pipeline_new("camera");
    GstElement *raw = addSource(m_pipeline, &m_balance, &why);
    if (!raw)
        return fail(why);
    GstElement *convert = make("videoconvert", "gstreamer1.0-plugins-base", &why);
    GstElement *filter = make("capsfilter", "gstreamer1.0", &why);
    GstElement *sink = make("appsink", "gstreamer1.0-plugins-base", &why);
    if (!convert || !filter || !sink) {
        // These elements were never added to the bin, so they are still floating and must be freed
        // here; once added, the pipeline owns them.
        for (GstElement *e : {convert, filter, sink}) {
            if (e)
                gst_object_unref(e);
        }
        return fail(why);
    }
    GstCaps *bgrx = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
    g_object_set(filter, "caps", bgrx, nullptr);
    gst_caps_unref(bgrx);
    // With one buffer and drop on, a slow callback loses old pictures instead of stalling the
    // source, and with sync off, pictures are handed over on arrival rather than at clock time.
    g_object_set(sink, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &GstCameraCallbacks::newSample;
    // this is passed as the callback data with no destroy function; stop() bringing the pipeline
    // to NULL is what ends the callbacks before the object goes away.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    gst_bin_add_many(GST_BIN(m_pipeline), convert, filter, sink, nullptr);
    if (!gst_element_link_many(raw, convert, filter, sink, nullptr))
        return fail(QStringLiteral("cannot build the picture pipeline"));

    // Resetting the throttle lets the first picture of the new run through immediately.
    m_lastHandOut.store(0);
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        QString text = QStringLiteral("cannot start");
        GstBus *bus = gst_element_get_bus(m_pipeline);
        // A failed state change usually leaves an error on the bus, which gives a reason such as
        // "device busy" instead of the generic text.
        if (GstMessage *m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
            text = reasonOf(m);
            gst_message_unref(m);
        }
        gst_object_unref(bus);
        return fail(text);
    }
    m_busTimer.start();
    return true;
}

void GstCamera::stop()
{
    m_busTimer.stop();
    if (m_pipeline) {
        // Joins the streaming threads: no callback runs after this.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }
    // m_source and m_balance hold no references of their own, because the pipeline owned them, so
    // they are only cleared.
    m_pipeline = nullptr;
    m_source = nullptr;
    m_balance = nullptr;
    std::lock_guard lock(m_mutex);
    m_pending = QImage();
}

void GstCamera::takePending()
{
    // The flag is cleared before taking the picture, so one stored after the take posts a new call
    // instead of staying stranded. A surplus call then finds m_pending empty and returns.
    m_posted.store(false);
    QImage picture;
    {
        std::lock_guard lock(m_mutex);
        picture = std::move(m_pending);
        m_pending = QImage();
    }
    // A call queued before stop() arrives after the pipeline is gone and is dropped, so no picture
    // appears after stopping.
    if (!m_pipeline || picture.isNull())
        return;
    m_picture = std::move(picture);
    emit pictureArrived();
}

QString GstCamera::reasonOf(GstMessage *message) const
{
    GError *error = nullptr;
    gchar *debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    QString text = QStringLiteral("unknown error");
    if (error) {
        // The busy and not-found resource errors get short texts; every other error keeps
        // GStreamer's own message.
        if (error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_BUSY)
            text = QStringLiteral("device busy");
        else if (error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_NOT_FOUND)
            text = QStringLiteral("no such device");
        else
            text = QString::fromUtf8(error->message);
        g_error_free(error);
    }
    g_free(debug);
    return text;
}

void GstCamera::pollBus()
{
    if (!m_pipeline)
        return;
    GstBus *bus = gst_element_get_bus(m_pipeline);
    QString failure;
    // Every message is drained and freed each tick, but only the first error or end of stream
    // decides the failure.
    while (GstMessage *m = gst_bus_pop(bus)) {
        if (failure.isEmpty()) {
            if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR)
                failure = reasonOf(m);
            else if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS)
                failure = QStringLiteral("the pictures ended");
        }
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    if (!failure.isEmpty()) {
        // Stopping before the signal means no picture or bus message follows the failure report.
        stop();
        emit failed(m_device + QStringLiteral(": ") + failure);
    }
}

QList<CameraControl> GstCamera::controls() const
{
    QList<CameraControl> list;
    GstColorBalance *balance = balanceOf(m_balance);
    if (!balance)
        return list;
    for (const GList *l = gst_color_balance_list_channels(balance); l; l = l->next) {
        auto *channel = static_cast<GstColorBalanceChannel *>(l->data);
        CameraControl c;
        // The name is the cleaned label that setControl() compares against, so the two functions
        // always agree on the same spelling.
        c.name = deviceText(channel->label, 256);
        c.minimum = channel->min_value;
        c.maximum = channel->max_value;
        c.value = gst_color_balance_get_value(balance, channel);
        list << c;
    }
    return list;
}

bool GstCamera::setControl(const QString &name, int value)
{
    GstColorBalance *balance = balanceOf(m_balance);
    if (!balance)
        return false;
    for (const GList *l = gst_color_balance_list_channels(balance); l; l = l->next) {
        auto *channel = static_cast<GstColorBalanceChannel *>(l->data);
        if (deviceText(channel->label, 256) == name) {
            // The value is clamped to the channel's range; for example, 300 on a 0 to 255 channel
            // sets 255.
            gst_color_balance_set_value(balance, channel,
                                        std::clamp(value, channel->min_value, channel->max_value));
            return true;
        }
    }
    return false;
}

QList<QSize> GstCamera::offeredSizes() const
{
    return sizesOfDevice();
}

QList<QSize> GstCamera::sizesOfDevice() const
{
    // The base has no list of its own; the subclasses supply the sizes.
    return {};
}

// This reads the caps negotiated on the source's pad, so it is empty before start() or before
// negotiation. A typical result is "YUY2 640 x 480, 30 pictures/s"; without a format field the
// structure name stands in, and 30000/1001 prints as 29.97.
QString GstCamera::delivered() const
{
    if (!m_source)
        return QString();
    GstPad *pad = gst_element_get_static_pad(m_source, "src");
    if (!pad)
        return QString();
    GstCaps *caps = gst_pad_get_current_caps(pad);
    gst_object_unref(pad);
    if (!caps)
        return QString();
    QString text;
    if (gst_caps_get_size(caps) > 0) {
        const GstStructure *s = gst_caps_get_structure(caps, 0);
        const char *format = gst_structure_get_string(s, "format");
        int w = 0, h = 0, num = 0, den = 1;
        gst_structure_get_int(s, "width", &w);
        gst_structure_get_int(s, "height", &h);
        text = QStringLiteral("%1 %2 x %3")
                   .arg(format ? QString::fromUtf8(format)
                               : QString::fromUtf8(gst_structure_get_name(s)))
                   .arg(w)
                   .arg(h);
        if (gst_structure_get_fraction(s, "framerate", &num, &den) && num > 0 && den > 0)
            text += QStringLiteral(", %1 pictures/s").arg(double(num) / den, 0, 'g', 4);
    }
    gst_caps_unref(caps);
    return text;
}

// --- Video4Linux2 ---

V4l2Camera::V4l2Camera(const QString &device, const QSize &size, QObject *parent)
    : GstCamera(device, size, parent)
{}

bool V4l2Camera::probe(QString *reason)
{
    if (!m_device.startsWith(QLatin1Char('/'))) {
        *reason = QStringLiteral("not a device path");
        return false;
    }
    const QByteArray path = m_device.toLocal8Bit();
    // Never waits on the open; a FIFO or a file in the device's place is refused below.
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        *reason = e == ENOENT   ? QStringLiteral("no such device")
                  : e == EBUSY  ? QStringLiteral("device busy")
                  : e == EACCES ? QStringLiteral("permission denied")
                                : QString::fromLocal8Bit(strerror(e));
        return false;
    }
    struct stat st
    {
    };
    v4l2_capability cap{};
    bool ok = false;
    // A regular file, a FIFO or a character device that is not V4L2 fails one of the three checks
    // and is reported as not a video device.
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || ioctl(fd, VIDIOC_QUERYCAP, &cap) != 0) {
        *reason = QStringLiteral("not a video device");
    } else {
        const quint32 caps =
            (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) {
            *reason = QStringLiteral("no video capture");
        } else {
            m_description =
                deviceText(reinterpret_cast<const char *>(cap.card), sizeof cap.card) +
                QStringLiteral(" (") +
                deviceText(reinterpret_cast<const char *>(cap.driver), sizeof cap.driver) +
                QStringLiteral(")");
            ok = true;
        }
    }
    ::close(fd);
    return ok;
}

// The source element doubles as the colour balance; balanceOf() later decides whether it really
// offers controls. The caps filter is returned as the end to which start() links its own chain.
GstElement *V4l2Camera::addSource(GstElement *bin, GstElement **balance, QString *reason)
{
    GstElement *source = make("v4l2src", "gstreamer1.0-plugins-good", reason);
    GstElement *filter = make("capsfilter", "gstreamer1.0", reason);
    if (!source || !filter) {
        for (GstElement *e : {source, filter}) {
            if (e)
                gst_object_unref(e);
        }
        return nullptr;
    }
    const QByteArray path = m_device.toLocal8Bit();
    g_object_set(source, "device", path.constData(), nullptr);
    GstCaps *caps = rawCaps(m_size);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(bin), source, filter, nullptr);
    // On failure both elements are already in the bin, so the pipeline frees them when fail()
    // calls stop().
    if (!gst_element_link(source, filter)) {
        *reason = QStringLiteral("cannot build the picture pipeline");
        return nullptr;
    }
    m_source = source;
    *balance = source;
    return filter;
}

QList<QSize> V4l2Camera::sizesOfDevice() const
{
    QList<QSize> sizes;
    if (!m_source)
        return sizes;
    GstPad *pad = gst_element_get_static_pad(m_source, "src");
    if (!pad)
        return sizes;
    // Once the device is open, its pad's caps are what it offers.
    GstCaps *caps = gst_pad_query_caps(pad, nullptr);
    gst_object_unref(pad);
    for (guint i = 0; caps && i < gst_caps_get_size(caps); ++i) {
        const GstStructure *s = gst_caps_get_structure(caps, i);
        int w = 0, h = 0;
        if (gst_structure_has_name(s, "video/x-raw") && gst_structure_get_int(s, "width", &w) &&
            gst_structure_get_int(s, "height", &h) && !sizes.contains(QSize(w, h)))
            sizes << QSize(w, h);
    }
    if (caps)
        gst_caps_unref(caps);
    // The sizes are sorted by area, smallest first; for example, 640 x 480 (307,200 pixels) comes
    // before 1280 x 720 (921,600).
    std::sort(sizes.begin(), sizes.end(), [](const QSize &a, const QSize &b) {
        return qint64(a.width()) * a.height() < qint64(b.width()) * b.height();
    });
    return sizes;
}

// --- Test picture ---

TestPictureCamera::TestPictureCamera(const QSize &size, QObject *parent)
    : GstCamera(QStringLiteral("test"), size.isValid() ? size : QSize(640, 480), parent)
{}

bool TestPictureCamera::probe(QString *)
{
    m_description = QStringLiteral("GStreamer test picture");
    return true;
}

// videobalance supplies the colour controls, because the test source has none, and it is also the
// end returned for linking.
GstElement *TestPictureCamera::addSource(GstElement *bin, GstElement **balance, QString *reason)
{
    GstElement *source = make("videotestsrc", "gstreamer1.0-plugins-base", reason);
    GstElement *filter = make("capsfilter", "gstreamer1.0", reason);
    GstElement *colours = make("videobalance", "gstreamer1.0-plugins-good", reason);
    if (!source || !filter || !colours) {
        for (GstElement *e : {source, filter, colours}) {
            if (e)
                gst_object_unref(e);
        }
        return nullptr;
    }
    // A live source produces pictures in real time at the caps' 25 per second, instead of as fast
    // as the pipeline can take them.
    g_object_set(source, "is-live", TRUE, nullptr);
    GstCaps *caps = rawCaps(m_size, 25);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(bin), source, filter, colours, nullptr);
    if (!gst_element_link_many(source, filter, colours, nullptr)) {
        *reason = QStringLiteral("cannot build the picture pipeline");
        return nullptr;
    }
    m_source = source;
    *balance = colours;
    return colours;
}

QList<QSize> TestPictureCamera::sizesOfDevice() const
{
    return {QSize(320, 240), QSize(640, 480), QSize(800, 600), QSize(1280, 720)};
}

} // namespace velmo
