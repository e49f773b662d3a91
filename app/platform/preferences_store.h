#pragma once

#include <QString>
#include <QVariant>

// Small key-value settings kept between launches (the chosen language, the window frame).
class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;

    static PreferencesStore& unavailable();
};
