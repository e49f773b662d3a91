#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class Page;

// The application's contact with the sign-in service, and the decision of
// which screen comes after the splash screen or a sign-in.
class Authentication : public QObject
{
    Q_OBJECT
public:
    static Authentication& instance();

    // Routes to the home screen (signed in) or the sign-in screens.
    QCoro::Task<> checkUser(QPointer<Page> context, bool fromSplash);

    bool hasCurrentUser() const;
};
