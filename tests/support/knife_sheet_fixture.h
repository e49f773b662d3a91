#pragma once

// The knife sheet: the knives it is written for and a server serving their
// photos (a text file for a picture the writer cannot read, a 404 for one that
// is missing). The sheet's tests and its pictures (vorak-screens) share it.

#include "fake_documents.h"
#include "gui_test_app.h"
#include "knife_test_support.h"
#include "recording_server.h"

#include "models/knife.h"
#include "platform/paths.h"

#include <memory>

class KnifeSheetFixture
{
public:
    void resetCase()
    {
        m_env = std::make_unique<GuiTestEnvironment>();
        m_paths = std::make_shared<TempPaths>();
        m_env->registry.provide<Paths>(m_paths);
        m_server.requests.clear();
        m_server.script = [](const RecordedRequest& request) {
            if (request.path.endsWith(QStringLiteral(".txt")))
                return ScriptedResponse{200, "not a picture", "text/plain"};
            if (request.path.contains(QStringLiteral("missing")))
                return ScriptedResponse{404, "", "text/plain"};
            return ScriptedResponse{200, pictureBytes(Qt::darkGreen), "image/png"};
        };
    }

    void endCase()
    {
        m_paths.reset();
        m_env.reset();
    }

    // Every property filled, amounts in both currencies.
    static std::shared_ptr<Knife> fullKnife()
    {
        auto knife = sampleKnife();
        knife->usdExchangeRate = 5.2;
        knife->purchaseValueUSD = 237.4;
        return knife;
    }

    // Almost nothing known: the absent values in their two styles.
    static std::shared_ptr<Knife> knifeWithoutData()
    {
        auto knife = std::make_shared<Knife>();
        knife->model = QStringLiteral("Sem dados");
        knife->knifeCode = QStringLiteral("null"); // a text that reads "null": "Ø" in the plain style
        return knife;
    }

    // Three photos, the second of which the server does not have.
    std::shared_ptr<Knife> knifeWithPhotos() const
    {
        auto knife = fullKnife();
        knife->photos = QStringList{m_server.baseUrl() + QStringLiteral("/a.png"),
                                    m_server.baseUrl() + QStringLiteral("/missing.png"),
                                    m_server.baseUrl() + QStringLiteral("/b.png")};
        return knife;
    }

    // A photo, a model name over two lines and notes long enough to fill the page.
    std::shared_ptr<Knife> knifeWithLongNotes() const
    {
        auto knife = fullKnife();
        knife->photos = QStringList{m_server.baseUrl() + QStringLiteral("/a.png")};
        knife->notes = QStringLiteral("Lâmina forjada à mão com acabamento acetinado. ").repeated(40);
        knife->model = QStringLiteral("Uma faca com um nome de modelo bem comprido para ocupar duas linhas");
        return knife;
    }

    std::unique_ptr<GuiTestEnvironment> m_env;
    std::shared_ptr<TempPaths> m_paths;
    RecordingServer m_server;
};
