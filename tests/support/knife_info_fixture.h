/*
 * Prepares each knife detail case. startServer exports the server's address once, and resetCase
 * builds a fresh environment with temporary paths, scripts the server and opens the signed-in home
 * screen. The script answers any /photos/ path with a dark red picture, any DELETE with
 * m_deleteStatus, and every other request with 404. fullKnife and openInfo reuse the m_args that
 * showHomeSignedIn returned, so the knife's owner and the opened screen share one arguments
 * object. endCase releases in reverse order, and deleteRequests filters what the screen sent.
 */
#pragma once

// The knife detail screen in the application window, against a recording
// server that serves photos and answers deletions. The detail's tests and its
// pictures (vorak-screens) share it.

#include "fake_documents.h"
#include "fake_session.h"
#include "gui_test_app.h"
#include "knife_test_support.h"
#include "recording_server.h"

#include "main/my_app.h"
#include "platform/paths.h"
#include "router/navigator.h"
#include "views/knifes/knife_info_page.h"

#include <QLabel>

#include <memory>

class KnifeInfoFixture
{
public:
    // Call this before resetCase so the variable is already set when resetCase builds MyApp.
    void startServer() { qputenv("VORAK_BACKEND_URL", m_server.baseUrl().toUtf8()); }

    // A fresh platform and the window on the home screen before each case.
    void resetCase()
    {
        m_env = std::make_unique<GuiTestEnvironment>();
        m_paths = std::make_shared<TempPaths>();
        m_env->registry.provide<Paths>(m_paths);
        m_server.requests.clear();
        // The script reads m_deleteStatus at each request, so a case may change it after
        // resetCase; resetting it here keeps one case's failing deletions out of the next.
        m_deleteStatus = 200;
        m_server.script = [this](const RecordedRequest& r) {
            if (r.path.startsWith(QStringLiteral("/photos/")))
                return ScriptedResponse{200, pictureBytes(Qt::darkRed), "image/png"};
            if (r.method == "DELETE")
                return ScriptedResponse{m_deleteStatus, "{\"message\": \"ok\"}"};
            return ScriptedResponse{404, "{}"};
        };
        m_app = std::make_unique<MyApp>();
        m_args = showHomeSignedIn(*m_app);
    }

    void endCase()
    {
        // The window goes first, before the paths and the environment it was built against.
        m_app.reset();
        m_paths.reset();
        m_env.reset();
    }

    std::shared_ptr<Knife> fullKnife()
    {
        auto knife = sampleKnife();
        // Gives the knife the signed-in user "u1" as its owner.
        knife->authUser = m_args->authUser;
        knife->photos = QStringList{m_server.baseUrl() + QStringLiteral("/photos/1.png"),
                                    m_server.baseUrl() + QStringLiteral("/photos/2.png")};
        return knife;
    }

    KnifeInfoPage* openInfo(std::shared_ptr<Knife> knife)
    {
        m_args->knife = std::move(knife);
        m_app->navigator()->open(QStringLiteral("/knifes_info"), m_args);
        // qobject_cast yields nullptr when the top screen is not a KnifeInfoPage.
        return qobject_cast<KnifeInfoPage*>(m_app->navigator()->top());
    }

    QList<RecordedRequest> deleteRequests() const
    {
        QList<RecordedRequest> found;
        for (const auto& request : m_server.requests) {
            if (request.method == "DELETE")
                found << request;
        }
        return found;
    }

    // findChild searches every descendant by object name, so the page must hold a QLabel named
    // appBarTitle.
    static QString title(QWidget* page) { return page->findChild<QLabel*>(QStringLiteral("appBarTitle"))->text(); }

    RecordingServer m_server;
    FakeSession m_session;
    std::unique_ptr<GuiTestEnvironment> m_env;
    std::shared_ptr<TempPaths> m_paths;
    std::unique_ptr<MyApp> m_app;
    ScreenArgumentsPtr m_args;
    int m_deleteStatus = 200;
};
