/*
 * Shows one contact read-only, with a picture, labelled rows and an optional edit and delete menu,
 * for subclasses that supply selectForEdit and remove. A stacked widget switches between a spinner
 * and the scrolling body. The body shows at once unless the twin waits for a stored picture. Rows
 * are rebuilt from the contact on every retranslate. The edit and delete actions hand off to the
 * subclass before navigating.
 */
#include "views/contacts/contact_info_page.h"

#include "helpers/async.h"
#include "helpers/image_download.h"
#include "helpers/localization.h"
#include "router/navigator.h"
#include "utils/colors.h"
#include "views/contacts/round_picture.h"
#include "views/contacts/section_caption.h"
#include "views/knifes/knife_action_menu.h"
#include "widgets/app_bar.h"
#include "widgets/confirm_sheet.h"
#include "widgets/photo_view.h"
#include "widgets/responsive_view.h"
#include "widgets/row_text.h"
#include "widgets/snackbar.h"
#include "widgets/spinner.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

ContactInfoPage::ContactInfoPage(Twin twin, ContactPtr contact, bool readOnly, ScreenArgumentsPtr arguments,
                                 QWidget* parent)
    : Page(arguments, parent), m_twin(std::move(twin)),
      m_args(arguments ? std::move(arguments) : std::make_shared<ScreenArguments>()), m_contact(std::move(contact))
{
    setObjectName(m_twin.objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(i18n(m_twin.titleKey), this);
    layout->addWidget(m_appBar);

    // Page 0 holds the spinner and page 1 the scrolling body.
    m_stack = new QStackedWidget(this);
    auto* waiting = new QWidget;
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new Spinner(40, colors::primaryColor, waiting), 0, Qt::AlignCenter);
    m_stack->addWidget(waiting);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("infoScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildBody());
    m_stack->addWidget(new ResponsiveView(scroll));
    layout->addWidget(m_stack, 1);

    // A read-only page gets no menu, and retranslate then finds m_menu null.
    if (!readOnly)
        buildActionMenu();

    // A contact whose photo is absent or empty counts as having none.
    const bool hasPicture = m_contact && !m_contact->photo.value_or(QString()).isEmpty();
    // For example, a twin that does not wait shows the body at once while the picture still loads
    // into it.
    m_loading = m_twin.waitForPicture && hasPicture;
    m_stack->setCurrentIndex(m_loading ? 0 : 1);
    if (hasPicture)
        launch(this, loadPicture(), "ContactInfoPage::loadPicture");
}

ContactInfoPage::~ContactInfoPage() = default;

QString ContactInfoPage::documentLabel(const std::optional<QString>& documentType)
{
    // Any other value, including none, labels the number with both names: the two translations
    // joined by '/'.
    if (documentType == QStringLiteral("CPF"))
        return i18n(QStringLiteral("document"));
    if (documentType == QStringLiteral("CNPJ"))
        return i18n(QStringLiteral("legalDocument"));
    return i18n(QStringLiteral("document")) + QLatin1Char('/') + i18n(QStringLiteral("legalDocument"));
}

QWidget* ContactInfoPage::buildBody()
{
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("infoBody"));
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    m_picture = new RoundPicture(100, m_body);
    m_picture->setObjectName(QStringLiteral("contactPicture"));
    m_picture->setFocusPolicy(Qt::TabFocus);
    m_picture->setPlaceholderText(i18n(QStringLiteral("noImage")), colors::greyLightColor, 18);
    // A tap opens the full photo only when one is set. The placeholder does nothing.
    connect(m_picture, &QAbstractButton::clicked, this, [this] {
        if (m_picture->hasPicture())
            launch(this, showPhoto(this, m_picture->picture()), "ContactInfoPage::showPhoto");
    });
    column->addWidget(m_picture, 0, Qt::AlignHCenter);

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(0);
    column->addLayout(m_rowsLayout);
    buildRows();
    // Room under the last row for the action button floating over it.
    column->addSpacing((m_twin.trailingSpace ? 32 : 0) + 72);
    column->addStretch();
    return m_body;
}

void ContactInfoPage::buildRows()
{
    // Deleting the old rows lets retranslate rebuild them with new labels. Their captions go with
    // them, so that list is cleared too.
    for (QWidget* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    m_captions.clear();

    const ContactFields* c = m_contact.get();
    // An absent contact or value shows an empty string.
    const auto value = [c](std::optional<QString> ContactFields::*member) {
        return c ? (c->*member).value_or(QString()) : QString();
    };
    const auto text = [this](const QString& label, const QString& shown, const QString& name) {
        // Each row reads "label: value" and is named after the field plus "Row".
        auto* row = new RowText(label + QStringLiteral(": "), shown, m_body);
        row->setObjectName(name + QStringLiteral("Row"));
        return row;
    };
    const auto single = [&](const char* key, std::optional<QString> ContactFields::*member, const char* name) {
        QWidget* row = text(i18n(QString::fromUtf8(key)), value(member), QString::fromLatin1(name));
        m_rowsLayout->addWidget(row);
        m_rows << row;
    };
    // Two values side by side, each taking its share of the line.
    const auto pair = [&](const char* leftKey, std::optional<QString> ContactFields::*left, int leftShare,
                          const char* rightKey, std::optional<QString> ContactFields::*right, int rightShare,
                          const char* leftName, const char* rightName) {
        auto* line = new QWidget(m_body);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        layout->addWidget(text(i18n(QString::fromUtf8(leftKey)), value(left), QString::fromLatin1(leftName)), leftShare,
                          Qt::AlignTop);
        layout->addWidget(text(i18n(QString::fromUtf8(rightKey)), value(right), QString::fromLatin1(rightName)),
                          rightShare, Qt::AlignTop);
        m_rowsLayout->addWidget(line);
        m_rows << line;
    };
    const auto caption = [&](const char* key) {
        auto* widget = new SectionCaption(i18n(QString::fromUtf8(key)), m_body);
        m_rowsLayout->addWidget(widget);
        m_rows << widget;
        m_captions.append({widget, QString::fromUtf8(key)});
    };

    caption("personalData");
    single("firstName", &ContactFields::firstName, "firstName");
    single("lastName", &ContactFields::lastName, "lastName");
    // The document row is built separately because its label follows the contact's document type.
    QWidget* document = text(documentLabel(c ? c->documentType : std::nullopt), value(&ContactFields::documentNumber),
                             QStringLiteral("documentNumber"));
    m_rowsLayout->addWidget(document);
    m_rows << document;
    single("rgie", &ContactFields::stateRegistration, "stateRegistration");
    single("email", &ContactFields::email, "email");
    single("site", &ContactFields::website, "website");
    single("facebook", &ContactFields::facebook, "facebook");
    single("instagram", &ContactFields::instagram, "instagram");
    pair("phone", &ContactFields::phone, 1, "cellphone", &ContactFields::mobile, 1, "phone", "mobile");

    caption("address");
    single("zipCode", &ContactFields::postalCode, "postalCode");
    single("street", &ContactFields::street, "street");
    // The number takes a third of the line and the district two thirds.
    pair("n°", &ContactFields::number, 1, "district", &ContactFields::neighborhood, 2, "number", "neighborhood");
    single("addressLine2", &ContactFields::complement, "complement");
    pair("city", &ContactFields::city, 2, "state", &ContactFields::state, 1, "city", "state");
    single("country", &ContactFields::country, "country");

    caption("notes");
    single("note", &ContactFields::notes, "notes");
}

void ContactInfoPage::buildActionMenu()
{
    // Created once and kept in the corner. Each call only replaces the entries, which is how
    // retranslate relabels them.
    if (!m_menu) {
        m_menu = new KnifeActionMenu(this);
        m_menu->keepInCorner();
    }
    m_menu->setEntries(KnifeActionMenu::editAndDelete(
        [this] { edit(); }, [this] { launch(this, confirmDelete(), "ContactInfoPage::confirmDelete"); }));
}

void ContactInfoPage::retranslate()
{
    m_appBar->setTitle(i18n(m_twin.titleKey));
    m_picture->setPlaceholderText(i18n(QStringLiteral("noImage")), colors::greyLightColor, 18);
    m_picture->setAccessibleName(i18n(QStringLiteral("photo")));
    // The rows are recreated with the new language's labels.
    buildRows();
    // Only a page that built its menu refreshes it.
    if (m_menu)
        buildActionMenu();
}

QCoro::Task<> ContactInfoPage::loadPicture()
{
    QPointer<ContactInfoPage> self(this);
    const std::optional<QByteArray> bytes = co_await getImagesFromString(m_contact->photo);
    if (!self)
        co_return;
    // A failed download leaves the placeholder, but the spinner is still replaced by the body.
    if (bytes)
        self->m_picture->setPicture(QImage::fromData(*bytes));
    self->m_loading = false;
    // Also done when the body was already shown, where it changes nothing.
    self->m_stack->setCurrentIndex(1);
}

void ContactInfoPage::edit()
{
    // Without a navigator the tap does nothing.
    Navigator* navigator = this->navigator();
    if (!navigator)
        return;
    // The subclass puts the contact into the shared arguments that the edit route receives, marked
    // as an edit.
    selectForEdit(*m_args);
    m_args->isEdit = true;
    navigator->open(m_twin.editRoute, m_args);
}

QCoro::Task<> ContactInfoPage::confirmDelete()
{
    QPointer<ContactInfoPage> self(this);
    // Ignored while a deletion runs or when there is no contact.
    if (m_busy || !m_contact)
        co_return;
    ConfirmSheet sheet{i18n(QStringLiteral("warning")), i18n(m_twin.deleteMessageKey), i18n(QStringLiteral("confirm")),
                       i18n(QStringLiteral("cancel"))};
    sheet.warning = true;
    const bool confirmed = co_await confirmSheet(this, sheet);
    // m_busy is checked again because another deletion may have started while the sheet was open.
    if (!confirmed || !(self && self->isShown()) || m_busy)
        co_return;
    // The busy scope takes m_busy and the loading text for the request, and is released on each
    // path before any message.
    BusyScope busy(m_busy, i18n(QStringLiteral("loading")));
    std::optional<ResponseAPI> answer;
    try {
        answer = co_await remove(m_contact);
    } catch (const std::exception& e) {
        busy.release();
        // A thrown error shows its text after "Erro: " if the page still exists, even when it is
        // hidden.
        if (self)
            showSnackbar(self, QStringLiteral("Erro: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    busy.release();
    // A page left meanwhile gets no message and no navigation.
    if (!(self && self->isShown()))
        co_return;
    if (!answer) {
        // Refused: the contact is still there, so the screen stays.
        showSnackbar(self, i18n(QStringLiteral("contactDeleteFailed")));
        co_return;
    }
    // Deleted: the info screen is popped, since its contact is gone.
    self->navigator()->pop();
}
