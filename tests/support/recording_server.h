/*
 * Runs a QHttpServer on a free loopback port and sends every request, whatever its route, through
 * the missing handler. That handler records the request in requests and asks script for a
 * ScriptedResponse. The answer is written at once, never written, kept in m_held until
 * releaseHeld, or replaced by aborting the socket. Tests set script, or call answer for a fixed
 * reply, and clear requests between cases themselves.
 */
#pragma once

// A loopback HTTP server for service tests: records every request exactly
// (method, path with query, headers, body bytes) and answers from a script.

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct RecordedRequest
{
    QByteArray method;
    QString path; // path and query, as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Header names are compared without regard to case, as HTTP names are.
    bool hasHeader(const QByteArray& name) const
    {
        for (const auto& header : headers) {
            if (header.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    // Returns the first match. A missing header and an empty value both give an empty array; use
    // hasHeader to tell them apart.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& header : headers) {
            if (header.first.compare(name, Qt::CaseInsensitive) == 0)
                return header.second;
        }
        return {};
    }
};

struct ScriptedResponse
{
    int status = 200;
    QByteArray body = "{}";
    QByteArray contentType = "application/json";
    bool silent = false;        // never answer (for time limits)
    bool held = false;          // answered later by releaseHeld() (for work still in flight)
    bool hangUp = false;        // close the connection without an answer (a transport failure)
    QByteArray contentEncoding; // sent as Content-Encoding when set; the body is sent as given
};

class RecordingServer
{
public:
    using Script = std::function<ScriptedResponse(const RecordedRequest&)>;

    RecordingServer()
    {
        // No routes are registered, so this handler receives every request.
        m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            RecordedRequest recorded;
            recorded.method = methodName(request.method());
            // FullyEncoded keeps the percent-encoding as sent, and the query is appended after
            // '?', for example "/knifes?page=2".
            recorded.path = request.url().path(QUrl::FullyEncoded);
            if (request.url().hasQuery())
                recorded.path += QLatin1Char('?') + request.url().query(QUrl::FullyEncoded);
            recorded.headers = request.headers();
            recorded.body = request.body();
            // Recorded before the script runs, so silent, held and hung-up requests are recorded
            // too.
            requests << recorded;
            // Without a script, every request gets the default answer: 200 with "{}" as JSON.
            const ScriptedResponse response = script ? script(recorded) : ScriptedResponse{};
            if (response.silent)
                return;
            if (response.held) {
                // The responder can only be moved, so a shared_ptr keeps it alive. The QPointer
                // becomes null if the socket is deleted.
                m_held.push_back({QPointer<QTcpSocket>(responder.socket()),
                                  std::make_shared<QHttpServerResponder>(std::move(responder))});
                return;
            }
            if (response.hangUp) {
                responder.socket()->abort();
                return;
            }
            const auto status = static_cast<QHttpServerResponder::StatusCode>(response.status);
            // Content-Encoding is only a header here. The body is not changed, so a test can send
            // bytes it has already encoded.
            if (!response.contentEncoding.isEmpty())
                responder.write(
                    response.body,
                    {{"Content-Type", response.contentType}, {"Content-Encoding", response.contentEncoding}}, status);
            else
                responder.write(response.body, response.contentType.constData(), status);
        });
        // Port 0 lets the system choose a port; listen returns the port it bound.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_port; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    void answer(int status, QByteArray body = "{}")
    {
        // Replaces any earlier script, and the body is captured by value.
        script = [status, body](const RecordedRequest&) { return ScriptedResponse{status, body}; };
    }

    // Answers every held request with `response`; a client that went away is skipped.
    void releaseHeld(const ScriptedResponse& response)
    {
        // m_held is taken and cleared first, so heldCount() reads 0 afterward, and the responders
        // are released when held goes out of scope.
        auto held = std::move(m_held);
        m_held.clear();
        for (auto& [client, responder] : held) {
            if (client)
                responder->write(response.body, response.contentType.constData(),
                                 static_cast<QHttpServerResponder::StatusCode>(response.status));
        }
    }
    int heldCount() const { return int(m_held.size()); }

    QList<RecordedRequest> requests;
    Script script;

private:
    static QByteArray methodName(QHttpServerRequest::Method method)
    {
        switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        default:
            // Methods such as HEAD or OPTIONS are recorded as "OTHER".
            return "OTHER";
        }
    }

    QHttpServer m_server;
    quint16 m_port = 0;
    std::vector<std::pair<QPointer<QTcpSocket>, std::shared_ptr<QHttpServerResponder>>> m_held;
};
