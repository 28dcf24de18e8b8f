#include "platform/webwire.h"

#include <QCborParserError>
#include <QCborStreamReader>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

namespace velmo::webwire {

QByteArray encode(const QCborMap &message, const QByteArray &payload)
{
    const QByteArray body = QCborValue(message).toCbor();
    QByteArray out;
    out.reserve(4 + body.size() + payload.size());
    out.resize(4);
    qToBigEndian<quint32>(quint32(body.size() + payload.size()), out.data());
    out.append(body);
    out.append(payload);
    return out;
}

Reader::Result Reader::next(QCborMap *message, QByteArray *payload)
{
    if (m_buffer.size() < 4)
        return Result::NeedMore;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    if (length == 0 || qsizetype(length) > m_cap)
        return Result::Malformed;
    if (m_buffer.size() < 4 + qsizetype(length))
        return Result::NeedMore;
    const QByteArray body = m_buffer.mid(4, length);
    m_buffer.remove(0, 4 + length);
    QCborStreamReader reader(body);
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError || !value.isMap())
        return Result::Malformed;
    const qsizetype end = qsizetype(reader.currentOffset());
    if (end < body.size()) {
        if (!payload)
            return Result::Malformed;
        *payload = body.mid(end);
    } else if (payload) {
        payload->clear();
    }
    const QCborMap map = value.toMap();
    if (!map.value(QStringLiteral("t")).isString())
        return Result::Malformed;
    *message = map;
    return Result::Message;
}

std::optional<QString> styleScript(const QString &zoom)
{
    for (const char *step : kZoomLadder) {
        if (zoom != QLatin1String(step))
            continue;
        // The body may not exist yet; each assignment fails on its own.
        return QStringLiteral("(function(){var b=document.body;if(!b)return;"
                              "try{b.style.zoom='%1';}catch(e){}"
                              "try{b.style.overflowX='hidden';}catch(e){}"
                              "try{b.style.overflowY='hidden';}catch(e){}})();")
            .arg(QLatin1String(step));
    }
    return std::nullopt;
}

QString linksScript()
{
    // A failure part way keeps what was read so far.
    return QStringLiteral("(function(){var out=[];try{var l=document.links;var n=l.length;"
                          "for(var i=0;i<n&&out.length<%1;i++){var h=l[i].href;"
                          "if(typeof h==='string'&&h.length<=%2)out.push(h);}}catch(e){}"
                          "return JSON.stringify(out);})();")
        .arg(kMaxLinks)
        .arg(kMaxLinkLength);
}

QStringList linksFromJson(const QByteArray &json)
{
    QStringList links;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isArray())
        return links;
    const QJsonArray array = doc.array();
    for (const QJsonValue &v : array) {
        if (links.size() >= kMaxLinks)
            break;
        if (!v.isString())
            continue;
        const QString link = v.toString();
        if (link.size() <= kMaxLinkLength)
            links << link;
    }
    return links;
}

} // namespace velmo::webwire
