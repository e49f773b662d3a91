#pragma once

#include <QString>

// Where the application's database files live.
class SqliteAccess
{
public:
    virtual ~SqliteAccess() = default;
    virtual QString databasesPath() const = 0;

    static SqliteAccess& unavailable();
};
