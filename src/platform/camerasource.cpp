#include "platform/camerasource.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace velmo {

QStringList videoDeviceNodes()
{
    QStringList nodes;
    for (int i = 0; i < kCameraNodes; ++i) {
        const QString node = QStringLiteral("/dev/video%1").arg(i);
        if (QFileInfo::exists(node))
            nodes << node;
    }
    return nodes;
}

QStringList cameraCandidates(const QString &setting, const QStringList &nodes)
{
    const QString device = setting.trimmed();
    if (device.isEmpty())
        return nodes;
    return {device};
}

std::optional<QSize> parseCameraSize(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,5})\\s*[xX]\\s*(\\d{1,5})\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int w = m.captured(1).toInt();
    const int h = m.captured(2).toInt();
    // Beyond what any capture device delivers: refused rather than asked for.
    if (w < 16 || h < 16 || w > 8192 || h > 8192)
        return std::nullopt;
    return QSize(w, h);
}

QString cameraSizeText(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

bool saveBitmap(const QImage &picture, const QString &path, QString *reason)
{
    if (picture.isNull()) {
        if (reason)
            *reason = QStringLiteral("no picture");
        return false;
    }
    // Encoded first, then written in one checked write: a full disk shows
    // as a short write instead of a cut file reported as saved.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Opaque pictures (every camera's) become 24-bit BMPs as they are; one
    // with alpha is made opaque first.
    const QImage opaque =
        picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_RGB32) : picture;
    if (!opaque.save(&buffer, "BMP")) {
        if (reason)
            *reason = QStringLiteral("cannot encode the picture");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (reason)
            *reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace velmo
