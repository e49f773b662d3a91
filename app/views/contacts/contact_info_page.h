#pragma once

#include "models/response_api.h"
#include "router/page.h"
#include "views/contacts/contact_list_model.h"
#include "widgets/busy_scope.h"

#include <QCoroTask>
#include <QList>

class AppBar;
class KnifeActionMenu;
class QStackedWidget;
class QVBoxLayout;
class RoundPicture;
class RowText;
class SectionCaption;

// The read-out of one contact that ClientInfoPage and SupplierInfoPage share:
// the picture, the rows of its data and the edit and delete actions.
class ContactInfoPage : public Page
{
    Q_OBJECT
public:
    struct Twin
    {
        QString objectName;
        QString titleKey;
        QString editRoute;
        QString deleteMessageKey;
        // The client screen fetches the picture before it shows anything; the
        // supplier screen shows at once and draws the picture when it comes.
        bool waitForPicture;
        bool trailingSpace; // 32 pixels under the last row
    };

    ~ContactInfoPage() override;

    ContactPtr contact() const { return m_contact; }
    bool isLoading() const { return m_loading; }
    bool actionsShown() const { return m_menu != nullptr; }
    KnifeActionMenu* actionMenu() const { return m_menu; }
    RoundPicture* picture() const { return m_picture; }
    // "document", "legalDocument" or both with a slash, by the document type.
    static QString documentLabel(const std::optional<QString>& documentType);

    void retranslate() override;

protected:
    ContactInfoPage(Twin twin, ContactPtr contact, bool readOnly, ScreenArgumentsPtr arguments, QWidget* parent);

    // Puts the contact into the arguments before the editor opens.
    virtual void selectForEdit(ScreenArguments& arguments) const = 0;
    virtual QCoro::Task<std::optional<ResponseAPI>> remove(ContactPtr contact) = 0;

private:
    QWidget* buildBody();
    void buildRows();
    void buildActionMenu();
    void edit();
    QCoro::Task<> loadPicture();
    QCoro::Task<> confirmDelete();

    Twin m_twin;
    ScreenArgumentsPtr m_args;
    ContactPtr m_contact;
    bool m_loading = false;
    BusyFlag m_busy;

    AppBar* m_appBar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_body = nullptr;
    RoundPicture* m_picture = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<QWidget*> m_rows;
    QList<QPair<SectionCaption*, QString>> m_captions;
    KnifeActionMenu* m_menu = nullptr;
};
