#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The reverse proxies whose X-Forwarded-For header is believed. Without any,
// a request's client is its connection's peer; behind them, it is the
// right-most forwarded address that is not itself one of them (anything left
// of it was written by the client and proves nothing).
class TrustedProxies
{
public:
    // Comma-separated addresses or CIDR ranges ("10.0.0.0/8, ::1"); empty
    // text means none. Answers nothing and fills `error` for a bad entry.
    static std::optional<TrustedProxies> parse(const QString& text, QString& error);

    bool isEmpty() const { return m_ranges.isEmpty(); }
    bool contains(const QHostAddress& address) const;

    // The address a request is counted under. `forwardedFor` holds the
    // header's values in the order received.
    QString clientOf(const QString& peer, const QList<QByteArray>& forwardedFor) const;

private:
    QList<QPair<QHostAddress, int>> m_ranges;
};
