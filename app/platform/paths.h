#pragma once

#include <QString>

// The user's folders that the application writes to.
class Paths
{
public:
    virtual ~Paths() = default;
    virtual QString documentsPath() const = 0;
    virtual QString appDataPath() const = 0;
    // Where server answers are kept between runs (revalidated before use);
    // empty: they are kept nowhere.
    virtual QString cachePath() const { return {}; }

    static Paths& unavailable();
};
