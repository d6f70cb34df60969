#pragma once
// A tiny HTTP server on 127.0.0.1 for the service tests: it records every request's
// raw bytes and answers each with the configured reply (or not at all).

#include <QByteArray>
#include <QHash>
#include <functional>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class LocalHttpServer : public QObject {
public:
    LocalHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++connections;
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    // The status line's code and phrase, extra header lines ("Location: /x"), the body.
    void reply(int status, const QByteArray& reason, const QByteArray& body, const QByteArray& headers = {})
    {
        m_reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n" + headers
                  + "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
                  + "\r\nConnection: close\r\n\r\n" + body;
    }
    void silent() { m_reply.clear(); }  // read the request, never answer
    // Answers with this head, then writes `chunk` every `intervalMs` for as long as the
    // client stays (0: as fast as the client reads).
    void stream(const QByteArray& head, const QByteArray& chunk, int intervalMs)
    {
        m_reply.clear();
        m_streamHead = head;
        m_chunk = chunk;
        m_interval = intervalMs;
        streamed = 0;
    }
    qint64 streamed = 0;  // body bytes handed to the sockets since the last stream()

    QList<QByteArray> requests;  // raw bytes, head and body
    std::function<void()> onRequest;  // called when a whole request has arrived, before the reply
    int connections = 0;

    // The request's head lines after the request line, and its body.
    static QList<QByteArray> HeaderLines(const QByteArray& request)
    {
        const QByteArray head = request.left(request.indexOf("\r\n\r\n"));
        QList<QByteArray> lines = head.split('\n');
        for (QByteArray& l : lines)
            l = l.trimmed();
        lines.removeFirst();
        return lines;
    }
    static QByteArray Header(const QByteArray& request, const QByteArray& name)
    {
        for (const QByteArray& l : HeaderLines(request))
            if (l.toLower().startsWith(QByteArray(name.toLower() + ':')))
                return l.mid(name.size() + 1).trimmed();
        return {};
    }
    static QByteArray RequestLine(const QByteArray& request) { return request.left(request.indexOf("\r\n")); }
    static QByteArray Body(const QByteArray& request) { return request.mid(request.indexOf("\r\n\r\n") + 4); }

private:
    void read(QTcpSocket* s)
    {
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const qsizetype need = end + 4 + Header(buf, "Content-Length").toLongLong();
        if (buf.size() < need)
            return;
        requests << buf;
        m_buffers.remove(s);
        if (onRequest)
            onRequest();
        if (!m_reply.isEmpty()) {
            s->write(m_reply);
            s->disconnectFromHost();
        } else if (!m_chunk.isEmpty()) {
            s->write(m_streamHead);
            auto* timer = new QTimer(s);
            QObject::connect(timer, &QTimer::timeout, s, [this, s] {
                if (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 256 * 1024) {
                    s->write(m_chunk);
                    streamed += m_chunk.size();
                }
            });
            timer->start(m_interval);
        }
    }

    QTcpServer m_server;
    QByteArray m_reply;
    QByteArray m_streamHead, m_chunk;
    int m_interval = 0;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
