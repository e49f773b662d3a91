#pragma once

#include "router/page.h"

// Shown for a route name that the table does not know.
class RouteNotFoundPage : public Page
{
    Q_OBJECT
public:
    explicit RouteNotFoundPage(QWidget* parent = nullptr);
};
