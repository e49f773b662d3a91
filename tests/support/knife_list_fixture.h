/*
 * Drives the knife list page against a recording server whose answers come from the fixture's own
 * state. startServer installs answer() as the script once. resetCase restores three numbered
 * knives, the slug "loja-a", no refusals, PDF status 200 and no held or overridden list answer.
 * open() hosts a bare KnifePage in a plain window, and openHome shows it inside HomePage; both
 * wait up to ten seconds for loading to end and the store profile to arrive. The remaining helpers
 * tick rows, choose menu entries, press the overlay's cancel button and read back the table's
 * codes and the requests sent.
 */
#pragma once

// The knife list against a recording server: the knives it answers with, the
// store profile, photos and the list document. The list's tests and its
// pictures (vorak-screens) share it.

#include "fake_documents.h"
#include "fake_session.h"
#include "gui_test_app.h"
#include "recording_server.h"

#include "models/auth_users.h"
#include "models/json_support.h"
#include "platform/paths.h"
#include "utils/deployment_settings.h"
#include "views/home_page.h"
#include "views/knifes/knife_action_menu.h"
#include "views/knifes/knife_page.h"
#include "views/knifes/knife_publication_dialog.h"
#include "views/knifes/knife_table_model.h"
#include "views/knifes/knife_table_view.h"
#include "widgets/progress_overlay.h"

#include <QBuffer>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

// Served as catalogBaseUrl by /public/catalog-config.
inline const QString kCatalog = QStringLiteral("https://catalogo.example.com");

// One knife as the list document describes it. A null string or an empty optional leaves its
// member out of the JSON.
struct KnifeRow
{
    QString id;
    QString code;
    QString model;
    QString classification; // description key
    QString status;
    bool isPublic = false;
    QString photo;    // URL of the first photo
    QString supplier; // "First Last"
    std::optional<double> purchaseBRL;
    std::optional<double> purchaseUSD;
    std::optional<double> sellingPrice;
    QString steel;
};

inline Json knifeJson(const KnifeRow& row)
{
    Json k = Json::object();
    // Ids use the {"$oid": ...} form, and every knife belongs to user "u1", the user the fixture
    // opens the page for.
    k["_id"] = {{"$oid", row.id.toStdString()}};
    k["auth_user"] = {{"_id", {{"$oid", "u1"}}}, {"uid", "uid-123"}};
    // code, model, classification and status are tested with isNull, so an empty but non-null
    // string still writes the member as ""; supplier, steel and photo are tested with isEmpty and
    // are left out.
    if (!row.code.isNull())
        k["knifeCode"] = row.code.toStdString();
    if (!row.model.isNull())
        k["model"] = row.model.toStdString();
    // The classification id is derived from its description: "Caça" becomes "c-Caça".
    if (!row.classification.isNull())
        k["classification"] = {{"_id", {{"$oid", "c-" + row.classification.toStdString()}}},
                               {"description", row.classification.toStdString()}};
    if (!row.supplier.isEmpty()) {
        const std::string name = row.supplier.toStdString();
        // The first word is the first name and the rest is the last name: "Ana de Souza" gives
        // "Ana" and "de Souza", and a single word gives an empty lastName.
        k["supplier"] = {{"_id", {{"$oid", "s-" + name}}},
                         {"firstName", row.supplier.section(QLatin1Char(' '), 0, 0).toStdString()},
                         {"lastName", row.supplier.section(QLatin1Char(' '), 1).toStdString()}};
    }
    if (row.purchaseBRL)
        k["purchaseValueBRL"] = *row.purchaseBRL;
    if (row.purchaseUSD)
        k["purchaseValueUSD"] = *row.purchaseUSD;
    if (row.sellingPrice)
        k["sellingPrice"] = *row.sellingPrice;
    if (!row.steel.isEmpty())
        k["steelType"] = row.steel.toStdString();
    if (!row.status.isNull())
        k["status"] = row.status.toStdString();
    // isPublic is always written, false by default.
    k["isPublic"] = row.isPublic;
    if (!row.photo.isEmpty())
        k["photos"] = {row.photo.toStdString()};
    return k;
}

// numbered(3) gives ids k1 to k3, codes FX-0001 to FX-0003 (padded to four digits) and models
// "Modelo 1" to "Modelo 3"; every other field is left absent.
inline QList<KnifeRow> numbered(int count)
{
    QList<KnifeRow> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("k%1").arg(i), QStringLiteral("FX-%1").arg(i, 4, 10, QLatin1Char('0')),
                     QStringLiteral("Modelo %1").arg(i)});
    return rows;
}

// A picture that looks a little like a blade on a coloured background.
inline QByteArray photo(int n)
{
    QImage image(640, 420, QImage::Format_RGB32);
    const QColor colours[] = {QColor(0x5D, 0x40, 0x37), QColor(0x37, 0x47, 0x4F), QColor(0x26, 0x32, 0x38),
                              QColor(0x4E, 0x34, 0x2E), QColor(0x1B, 0x5E, 0x20), QColor(0x3E, 0x27, 0x23),
                              QColor(0x21, 0x21, 0x21), QColor(0x6D, 0x4C, 0x41)};
    // The background cycles through eight colours, so photo 9 shares photo 1's background.
    image.fill(colours[n % 8]);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xCF, 0xD8, 0xDC));
    QPolygonF blade;
    blade << QPointF(80, 230) << QPointF(420, 180) << QPointF(560, 200) << QPointF(420, 250) << QPointF(80, 250);
    p.drawPolygon(blade);
    p.setBrush(QColor(0x8D, 0x6E, 0x63));
    p.drawRoundedRect(QRectF(20, 222, 110, 40), 12, 12);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded as JPEG at quality 85, matching the image/jpeg type answer() sends.
    image.save(&buffer, "JPG", 85);
    return bytes;
}

inline Json body(const RecordedRequest& request)
{
    // An empty body gives a null Json; any other body goes through Json::parse, which throws on
    // text that is not JSON.
    return request.body.isEmpty() ? Json() : Json::parse(request.body.toStdString());
}

class KnifeListFixture
{
public:
    // Points the application at the recording server (once, before any case).
    void startServer()
    {
        qputenv("VORAK_BACKEND_URL", m_server.baseUrl().toUtf8());
        // Captures this, so the fixture must stay alive while the server answers.
        m_server.script = [this](const RecordedRequest& request) { return answer(request); };
    }

    // A fresh platform and three knives before each case.
    void resetCase()
    {
        m_env = std::make_unique<GuiTestEnvironment>();
        m_paths = std::make_shared<TempPaths>();
        m_env->registry.provide<Paths>(m_paths);
        m_server.requests.clear();
        m_knives = numbered(3);
        m_storeSlug = QStringLiteral("loja-a");
        m_refused.clear();
        m_pdfStatus = 200;
        m_holdPdf = false;
        // Without an override, the list is built from m_knives.
        m_listAnswer.reset();
    }

    void endCase()
    {
        // m_page belongs to m_window, so the pointer is cleared before the window deletes it; the
        // overlay is dismissed before the environment goes.
        m_page = nullptr;
        m_window.reset();
        ProgressOverlay::dismiss();
        m_env.reset();
    }

    KnifePage* openHome(int width)
    {
        auto arguments = std::make_shared<ScreenArguments>();
        arguments->authUser = std::make_shared<AuthUsers>();
        arguments->authUser->id = QStringLiteral("u1");
        auto* home = new HomePage(arguments);
        // The HomePage is owned by m_window from here on.
        m_window.reset(home);
        ProgressOverlay::install(home);
        home->resize(width, 860);
        home->show();
        m_page = home->findChild<KnifePage*>();
        // QTRY_VERIFY_WITH_TIMEOUT returns from the enclosing function on failure, and that
        // function must return void. The lambda gives it one, so openHome can still return the
        // page.
        [this] { QTRY_VERIFY_WITH_TIMEOUT(!m_page->isLoading() && m_page->storeProfile(), 10000); }();
        return m_page;
    }

    KnifePage* open()
    {
        auto arguments = std::make_shared<ScreenArguments>();
        arguments->authUser = std::make_shared<AuthUsers>();
        arguments->authUser->id = QStringLiteral("u1");
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Parented to the window, so the page is deleted with it.
        m_page = new KnifePage(arguments, m_window.get());
        layout->addWidget(m_page);
        ProgressOverlay::install(m_window.get());
        m_window->resize(1000, 800);
        m_window->show();
        // The list, and beside it the store profile for the public links.
        [this] { QTRY_VERIFY_WITH_TIMEOUT(!m_page->isLoading() && m_page->storeProfile(), 10000); }();
        return m_page;
    }

    void tick(KnifePage* page, int count)
    {
        for (int row = 0; row < count; ++row)
            QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {}, page->table()->tickPoint(row));
        QCOMPARE(page->selectedKnives().size(), count);
    }

    void chooseAction(KnifePage* page, const QString& name)
    {
        KnifeActionMenu* menu = page->actionMenu();
        // The toggle is clicked only when the menu is closed, so a menu that is already open is
        // left open.
        if (!menu->isOpen())
            QTest::mouseClick(menu->toggleButton(), Qt::LeftButton);
        QPushButton* entry = menu->entryButton(name);
        QVERIFY(entry);
        QTest::mouseClick(entry, Qt::LeftButton);
    }

    // Presses the overlay's "Cancelar".
    void giveUp()
    {
        // The overlay is installed on the window, so its cancel button is searched for from the
        // top-level window.
        auto* cancel = m_window->window()->findChild<QPushButton*>(QStringLiteral("progressOverlayCancel"));
        QVERIFY(cancel && cancel->isVisible());
        QCOMPARE(cancel->text(), QStringLiteral("Cancelar"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Hidden);
    }

    KnifePublicationDialog* openPublication(KnifePage* page, int row)
    {
        QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {}, page->table()->catalogueChipPoint(row));
        KnifePublicationDialog* dialog = nullptr;
        // The lambda again gives QTRY_VERIFY a void function, and dialog is assigned inside the
        // polled condition.
        [&] { QTRY_VERIFY((dialog = m_window->findChild<KnifePublicationDialog*>()) != nullptr); }();
        return dialog;
    }

    // The codes the table shows, top to bottom.
    static QStringList codes(KnifePage* page)
    {
        const QAbstractItemModel* model = page->table()->model();
        // sectionOf maps the Code column to its index in the model, so the helper does not depend
        // on column order.
        const int column = qobject_cast<const KnifeTableModel*>(model)->sectionOf(KnifeTableModel::Column::Code);
        QStringList list;
        for (int row = 0; row < model->rowCount(); ++row)
            list << model->data(model->index(row, column)).toString();
        return list;
    }

    QStringList paths() const
    {
        QStringList list;
        for (const auto& r : m_server.requests) {
            // Every opening fetches these two, so they are dropped. What remains reads like "GET
            // /knifes/u1".
            if (r.path == QLatin1String("/store-profile/me") || r.path == QLatin1String("/public/catalog-config"))
                continue;
            list << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
        }
        return list;
    }

    ScriptedResponse answer(const RecordedRequest& request)
    {
        const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        // An override set by a case wins over the knives in m_knives.
        if (request.path == QLatin1String("/knifes/u1") && request.method == "GET" && m_listAnswer)
            return *m_listAnswer;
        if (request.path == QLatin1String("/knifes/u1") && request.method == "GET") {
            Json list = Json::array();
            for (const KnifeRow& row : std::as_const(m_knives))
                list.push_back(knifeJson(row));
            // The rows are wrapped as {"knifes": [...]}.
            return {200, QByteArray::fromStdString(Json({{"knifes", list}}).dump())};
        }
        if (request.path == QLatin1String("/public/catalog-config"))
            return {200, QByteArray::fromStdString(Json({{"catalogBaseUrl", kCatalog.toStdString()}}).dump())};
        if (request.path == QLatin1String("/store-profile/me"))
            return {200,
                    QByteArray::fromStdString(Json({{"storeProfile", {{"slug", m_storeSlug.toStdString()}}}}).dump())};
        if (request.path.startsWith(QLatin1String("/photos/")))
            return {200, photo(request.path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0).toInt()),
                    "image/jpeg"};
        // A held answer lets the recording server keep the responder until releaseHeld().
        if (request.path == QLatin1String("/generate-pdf") && m_holdPdf) {
            ScriptedResponse later;
            later.held = true;
            return later;
        }
        if (request.path == QLatin1String("/generate-pdf"))
            return {m_pdfStatus, m_pdfStatus == 200 ? QByteArray("%PDF-1.4\n%%EOF\n") : QByteArray("no"),
                    m_pdfStatus == 200 ? QByteArray("application/pdf") : QByteArray("text/plain")};
        if (request.method == "DELETE") {
            // Deletions are refused by the id in the body, not by path: an m_refused entry "DELETE
            // k2" refuses a body {"id":"k2"}. A missing id reads as "".
            const QString id = QString::fromStdString(body(request).value("id", std::string()));
            if (m_refused.contains(QStringLiteral("DELETE ") + id))
                return {500, "{}"};
            return {200, "{\"message\": \"ok\"}"};
        }
        // Other requests are refused either by bare path, such as "/knifes/x", or by "METHOD
        // path", such as "PUT /knifes/x".
        if (m_refused.contains(request.path) || m_refused.contains(key))
            return {500, "{}"};
        return {200, "{\"message\": \"ok\"}"};
    }

    RecordingServer m_server;
    FakeSession m_session;
    std::shared_ptr<TempPaths> m_paths;
    std::unique_ptr<GuiTestEnvironment> m_env;
    std::unique_ptr<QWidget> m_window;
    KnifePage* m_page = nullptr;
    QList<KnifeRow> m_knives;
    QString m_storeSlug;
    // Entries are paths, "METHOD path" keys, or "DELETE <id>" for deletions.
    QStringList m_refused;
    int m_pdfStatus = 200;
    bool m_holdPdf = false;                       // the document is answered only by releaseHeld()
    std::optional<ScriptedResponse> m_listAnswer; // the list's answer when not the knives above
};
