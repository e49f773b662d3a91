#pragma once

#include "router/page.h"

#include <QCoroTask>

class AuthBrowserWait;
class AuthTopBar;
class ElevatedCustom;
class QLabel;
class QPushButton;
class QScrollArea;

// The first sign-in screen: continue with Google or with an e-mail address.
class AuthPage : public Page
{
    Q_OBJECT
public:
    explicit AuthPage(QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    void retranslate() override;

    // The terms text with its two links (they open the privacy policy).
    QLabel* termsLabel() const { return m_terms; }
    // In sight while the Google sign-in waits for the browser.
    AuthBrowserWait* browserWait() const { return m_browserWait; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> signInWithGoogle();
    QCoro::Task<> chooseLanguage();
    void setLoading(bool loading);
    void emailPressed();
    void updateScrolling();

    bool m_loading = false;
    AuthTopBar* m_topBar;
    QPushButton* m_language;
    QScrollArea* m_scroll;
    QLabel* m_logo;
    ElevatedCustom* m_google;
    AuthBrowserWait* m_browserWait;
    ElevatedCustom* m_email;
    QLabel* m_terms;
};
