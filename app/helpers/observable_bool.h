#pragma once

#include <QObject>

// One observable flag: widgets bound to it redraw when it changes.
class ObservableBool : public QObject
{
    Q_OBJECT
public:
    explicit ObservableBool(bool value = false, QObject* parent = nullptr) : QObject(parent), m_value(value) {}
    bool value() const { return m_value; }
    void setValue(bool value)
    {
        if (value == m_value)
            return;
        m_value = value;
        emit changed(value);
    }

signals:
    void changed(bool value);

private:
    bool m_value;
};

// Whether an InputCustom's field has the input focus.
using FocusFlagController = ObservableBool;
