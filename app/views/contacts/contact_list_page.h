#pragma once

#include "router/screen_arguments.h"
#include "views/contacts/contact_list_model.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class ThumbnailCache;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedLayout;
class QTimer;

// A list of clients or suppliers as the tab holds it.
template <class Record> QList<ContactPtr> asContacts(const QList<std::shared_ptr<Record>>& records)
{
    return QList<ContactPtr>(records.cbegin(), records.cend());
}

// A tab of contacts (clients or suppliers): the list in the server's order,
// a search over it, and the ways to a contact's detail screen and to the
// editor. ClientPage and SupplierPage only fill in what differs.
class ContactListPage : public QWidget
{
    Q_OBJECT
public:
    // What the twins differ in.
    struct Twin
    {
        QString objectPrefix; // "client" or "supplier", for object names
        QString loadingKey;
        QString emptyKey;
        QString infoRoute;
        QString addRoute;
        ContactListModel::Subtitle subtitle;
        // The list, or nothing when the server refused or could not be reached.
        std::function<QCoro::Task<std::optional<QList<ContactPtr>>>(std::shared_ptr<AuthUsers>)> fetch;
        // Puts the contact (or none, for a new one) into the screen arguments.
        std::function<void(ScreenArguments&, const ContactPtr&)> select;
    };

    enum class Body { Empty, Loading, Failed, List };

    ContactListPage(Twin twin, ScreenArgumentsPtr arguments, QWidget* parent = nullptr);
    ~ContactListPage() override;

    Body body() const { return m_body; }
    ContactListModel* model() const { return m_model; }
    QListView* listView() const { return m_view; }
    bool isFetching() const { return m_fetching; }

    // Asks the server again (what every return to the tab does).
    QCoro::Task<> fetch();
    // Shows an answer of the server: the list, or the invitation when it is empty.
    void showContacts(QList<ContactPtr> contacts);
    QCoro::Task<> openContact(int row);
    QCoro::Task<> openEditor();

    // A wait longer than this shows what it waits for, even on the first build.
    static constexpr int slowFirstFetchMs = 1000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void showBody(Body body);
    void refreshCount();
    QCoro::Task<> exportShown();
    void placeAddButton();

    Twin m_twin;
    ScreenArgumentsPtr m_arguments;
    std::optional<QList<ContactPtr>> m_list; // the last answer
    bool m_fetching = false;
    int m_generation = 0;
    Body m_body = Body::Empty;

    ContactListModel* m_model = nullptr;
    ThumbnailCache* m_photos = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_export = nullptr;
    QStackedLayout* m_stack = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_loadingText = nullptr;
    QWidget* m_failed = nullptr;
    QLabel* m_failedText = nullptr;
    QPushButton* m_retry = nullptr;
    QListView* m_view = nullptr;
    QLabel* m_noMatch = nullptr;
    QPushButton* m_add = nullptr;
    QTimer* m_slowTimer = nullptr;
};
