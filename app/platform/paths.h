#pragma once

#include <QString>

// The user's folders that the application writes to.
class Paths
{
public:
    virtual ~Paths() = default;
    virtual QString documentsPath() const = 0;
    virtual QString appDataPath() const = 0;

    static Paths& unavailable();
};
