#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

#include <any>

// A one-shot result that a coroutine can await: set once, awaited by anyone.
class Completion : public QObject
{
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    std::any value() const { return m_value; }

    void complete(std::any value = {})
    {
        if (m_done)
            return;
        m_done = true;
        m_value = std::move(value);
        emit completed();
    }

    QCoro::Task<std::any> wait()
    {
        if (!m_done)
            co_await qCoro(this, &Completion::completed);
        // A copy: QCoro moves from the returned expression, and others may wait too.
        co_return std::any(m_value);
    }

signals:
    void completed();

private:
    bool m_done = false;
    std::any m_value;
};
