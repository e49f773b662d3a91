#include "trusted_proxies.h"

#include <QStringList>

namespace {

// IPv4 peers of a dual-stack socket arrive as ::ffff:a.b.c.d.
QHostAddress plain(const QHostAddress& address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4) : address;
}

// One entry of X-Forwarded-For: an address, maybe with a port ("1.2.3.4:80",
// "[::1]:80") as some proxies write it.
QHostAddress forwardedAddress(QString entry)
{
    entry = entry.trimmed();
    if (entry.startsWith(QLatin1Char('['))) {
        const qsizetype end = entry.indexOf(QLatin1Char(']'));
        entry = end > 0 ? entry.mid(1, end - 1) : QString();
    } else if (entry.count(QLatin1Char(':')) == 1) {
        entry = entry.section(QLatin1Char(':'), 0, 0);
    }
    QHostAddress address;
    if (!address.setAddress(entry))
        return {};
    return plain(address);
}

} // namespace

std::optional<TrustedProxies> TrustedProxies::parse(const QString& text, QString& error)
{
    TrustedProxies proxies;
    for (const QString& raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        QPair<QHostAddress, int> range;
        if (entry.contains(QLatin1Char('/'))) {
            range = QHostAddress::parseSubnet(entry);
        } else if (QHostAddress address; address.setAddress(entry)) {
            address = plain(address);
            range = {address, address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
        }
        if (range.first.isNull()) {
            error = QStringLiteral("Not an address or address range: ") + entry;
            return std::nullopt;
        }
        proxies.m_ranges << range;
    }
    return proxies;
}

bool TrustedProxies::contains(const QHostAddress& address) const
{
    const QHostAddress candidate = plain(address);
    for (const auto& range : m_ranges) {
        if (candidate.isInSubnet(range))
            return true;
    }
    return false;
}

QString TrustedProxies::clientOf(const QString& peer, const QList<QByteArray>& forwardedFor) const
{
    QHostAddress client = plain(QHostAddress(peer));
    if (client.isNull())
        return peer;
    if (!contains(client))
        return client.toString();
    QStringList hops;
    for (const QByteArray& value : forwardedFor)
        hops << QString::fromLatin1(value).split(QLatin1Char(','));
    // From the nearest hop outwards: each trusted proxy vouches for the next.
    for (qsizetype i = hops.size() - 1; i >= 0; --i) {
        const QHostAddress hop = forwardedAddress(hops.at(i));
        if (hop.isNull())
            break; // garbage where a proxy should have written: count the last proxy we trust
        client = hop;
        if (!contains(hop))
            break;
    }
    return client.toString();
}
