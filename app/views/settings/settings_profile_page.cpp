#include "views/settings/settings_profile_page.h"

#include "helpers/async.h"
#include "helpers/localization.h"
#include "helpers/logging.h"
#include "helpers/string_validators.h"
#include "platform/apple_sign_in.h"
#include "platform/platform_registry.h"
#include "services/auth/authentication.h"
#include "views/auth/sign_in_flow.h"
#include "utils/assets.h"
#include "utils/colors.h"
#include "views/auth/auth_scaffold.h"
#include "widgets/app_bar.h"
#include "widgets/busy_scope.h"
#include "widgets/confirm_sheet.h"
#include "widgets/form.h"
#include "widgets/input_custom.h"
#include "widgets/modal_layer.h"
#include "widgets/progress_overlay.h"
#include "widgets/responsive_view.h"
#include "widgets/show_modal_dialog.h"
#include "widgets/snackbar.h"
#include "widgets/spinner.h"
#include "widgets/text_custom.h"
#include "widgets/theme.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr char16_t kMailGlyph = 0xe0be;    // "email"
constexpr char16_t kLockGlyph = 0xe897;    // "lock"
constexpr char16_t kKeyGlyph = 0xe73c;     // "key"
constexpr char16_t kLinkOffGlyph = 0xe16f; // "link_off"
constexpr char16_t kGoogleMark = 1;        // drawn from the Google logo asset
constexpr char16_t kAppleMark = 2;         // drawn in code
constexpr int kColumnWidth = 640;
constexpr int kIconSize = 28;

const QString kPassword = QStringLiteral("password");
const QString kGoogle = QStringLiteral("google.com");
const QString kApple = QStringLiteral("apple.com");

// A plain apple silhouette: the system has no icon of its own for Apple's sign-in.
QPixmap appleMark(int size, qreal dpr)
{
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colors::blackColor);
    const qreal s = size;
    const auto ellipse = [](const QRectF& box) {
        QPainterPath path;
        path.addEllipse(box);
        return path;
    };
    const QPainterPath body = ellipse(QRectF(s * 0.12, s * 0.28, s * 0.44, s * 0.66))
                                  .united(ellipse(QRectF(s * 0.44, s * 0.28, s * 0.44, s * 0.66)))
                                  .united(ellipse(QRectF(s * 0.22, s * 0.36, s * 0.56, s * 0.50)));
    p.drawPath(body.subtracted(ellipse(QRectF(s * 0.74, s * 0.42, s * 0.24, s * 0.26))));
    QPainterPath leaf;
    leaf.moveTo(s * 0.50, s * 0.24);
    leaf.cubicTo(s * 0.50, s * 0.10, s * 0.60, s * 0.04, s * 0.68, s * 0.04);
    leaf.cubicTo(s * 0.68, s * 0.16, s * 0.60, s * 0.24, s * 0.50, s * 0.24);
    p.drawPath(leaf);
    return pixmap;
}

QPixmap lineIcon(char16_t glyph, qreal dpr)
{
    if (glyph == kGoogleMark) {
        QPixmap logo(Assets::path(QStringLiteral("google_logo.png")));
        if (!logo.isNull()) {
            QPixmap scaled =
                logo.scaled(QSize(kIconSize, kIconSize) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            scaled.setDevicePixelRatio(dpr);
            return scaled;
        }
    }
    if (glyph == kAppleMark)
        return appleMark(kIconSize, dpr);
    return theme::materialIcon(glyph, colors::primaryColor, kIconSize).pixmap(QSize(kIconSize, kIconSize), dpr);
}

} // namespace

// The frame of the four sheets: title, optional text, fields, then cancel and confirm.
class AccountSheet : public QWidget
{
public:
    AccountSheet(const QString& objectName, const QString& title, const QString& message, const QString& confirmText)
    {
        setObjectName(objectName);
        m_form = new Form(this);
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(24, 8, 24, 24);
        m_layout->setSpacing(14);
        auto* titleLabel = new QLabel(title, this);
        titleLabel->setObjectName(QStringLiteral("sheetTitle"));
        titleLabel->setFont(theme::font(20, 700));
        titleLabel->setAlignment(Qt::AlignCenter);
        titleLabel->setWordWrap(true);
        m_layout->addWidget(titleLabel);
        if (!message.isEmpty()) {
            auto* text = new QLabel(message, this);
            text->setObjectName(QStringLiteral("sheetMessage"));
            text->setFont(theme::font(15));
            text->setAlignment(Qt::AlignCenter);
            text->setWordWrap(true);
            QPalette palette = text->palette();
            palette.setColor(QPalette::WindowText, colors::labelColor);
            text->setPalette(palette);
            m_layout->addWidget(text);
        }
        m_fields = new QVBoxLayout;
        m_fields->setSpacing(12);
        m_layout->addLayout(m_fields);

        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(16);
        m_cancel = new QPushButton(i18n(QStringLiteral("cancel")), this);
        m_cancel->setObjectName(QStringLiteral("cancelButton"));
        m_confirm = new QPushButton(confirmText, this);
        m_confirm->setObjectName(QStringLiteral("confirmButton"));
        for (QPushButton* button : {m_cancel, m_confirm}) {
            button->setAccessibleName(button->text());
            button->setCursor(Qt::PointingHandCursor);
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            button->setFont(theme::font(16, 700));
        }
        theme::styleButton(m_cancel, theme::ButtonKind::Secondary);
        theme::styleButton(m_confirm, theme::ButtonKind::Primary);
        buttons->addWidget(m_cancel, 1);
        buttons->addWidget(m_confirm, 1);
        m_layout->addSpacing(6);
        m_layout->addLayout(buttons);
        QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { closeModal(this, false); });
        QObject::connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    }

    void addField(InputCustom* field)
    {
        m_form->addField(field);
        m_fields->addWidget(field);
        if (!m_first)
            m_first = field;
        // Enter in any field confirms, as the confirm button does.
        QObject::connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this] { confirm(); });
    }

    // The four rule lines, as on the sign-in screens.
    void addRules(AuthEmailRegisterController& rules)
    {
        const QList<std::pair<ObservableBool*, QString>> lines = {
            {&rules.hasLength, i18n(QStringLiteral("thePasswordRequiredLengthCharacters"))},
            {&rules.hasUppercase, i18n(QStringLiteral("thePasswordRequiredCapitalLetter"))},
            {&rules.hasLowercase, i18n(QStringLiteral("thePasswordRequiredLowerCaseLetter"))},
            {&rules.hasCharacter, i18n(QStringLiteral("thePasswordRequiredSpecialCharacter"))},
        };
        m_fields->addWidget(AuthScaffold::rulesPanel(lines, this));
    }

    // The text of a field of this sheet by its object name.
    QString textOf(const QString& objectName) const
    {
        const auto* field = findChild<InputCustom*>(objectName);
        return field ? field->text() : QString();
    }

    void confirm()
    {
        // With a field in error the sheet stays open and shows why, grown to hold the messages.
        if (!m_form->validate()) {
            if (ModalLayer* modal = ModalLayer::of(this)) {
                QResizeEvent relayout(modal->size(), modal->size());
                QCoreApplication::sendEvent(modal, &relayout);
            }
            return;
        }
        SettingsProfilePage::SheetValues values;
        for (const InputCustom* field : findChildren<InputCustom*>())
            values.insert(field->objectName(), field->text());
        closeModal(this, values);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // Typing starts in the first field once the sheet is up.
        QTimer::singleShot(0, this, [this] {
            if (m_first)
                m_first->setFocus();
        });
    }

private:
    QPointer<InputCustom> m_first;
    Form* m_form;
    QVBoxLayout* m_layout;
    QVBoxLayout* m_fields;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

SettingsProfilePage::SettingsProfilePage(QWidget* parent) : Page(nullptr, parent)
{
    setObjectName(QStringLiteral("SettingsProfilePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(QString(), this);
    layout->addWidget(m_appBar);

    m_stack = new QStackedWidget;
    auto* waiting = new QWidget(m_stack);
    auto* waitingLayout = new QVBoxLayout(waiting);
    auto* spinner = new Spinner(36, colors::primaryColor, waiting);
    spinner->setObjectName(QStringLiteral("loadingSpinner"));
    waitingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(waiting);
    layout->addWidget(new ResponsiveView(m_stack, this), 1);

    // One show/hide control for every password field of the sheets.
    connect(&m_rules.obscure, &ObservableBool::changed, this, [this](bool obscure) {
        for (const QPointer<InputCustom>& field : std::as_const(m_passwordFields)) {
            if (field)
                field->setObscureText(obscure);
        }
    });
    retranslate();
    launch(this, checkEmail(), "SettingsProfilePage::checkEmail");
}

void SettingsProfilePage::retranslate()
{
    m_appBar->setTitle(i18n(QStringLiteral("accessSettings")));
    if (!m_loading)
        rebuild();
}

bool SettingsProfilePage::isLinked(const QString& providerId) const
{
    return std::any_of(m_methods.begin(), m_methods.end(),
                       [&providerId](const Method& method) { return method.providerId == providerId; });
}

QString SettingsProfilePage::emailOf(const QString& providerId) const
{
    for (const Method& method : m_methods) {
        if (method.providerId == providerId)
            return method.email;
    }
    return QString();
}

QString SettingsProfilePage::userEmail() const
{
    return m_user ? m_user->email : QString();
}

QCoro::Task<> SettingsProfilePage::checkEmail()
{
    QPointer<SettingsProfilePage> self(this);
    const int reading = ++m_readings;
    std::optional<QList<Method>> methods;
    try {
        m_user = Authentication::instance().auth().currentUser();
        methods = co_await Authentication::instance().getUserEmailInfobyUid();
    } catch (...) {
        // No answer leaves the lines as they were.
        logCaught("SettingsProfilePage::checkEmail");
    }
    // An answer overtaken by a later reading would show the account as it was before the last action.
    if (!(self && self->isShown()) || reading != self->m_readings)
        co_return;
    m_user = Authentication::instance().auth().currentUser();
    if (methods)
        m_methods = *methods;
    m_loading = false;
    rebuild();
}

void SettingsProfilePage::refreshState()
{
    // Started, not awaited: the lines change when the answer arrives.
    if (isShown())
        launch(this, checkEmail(), "SettingsProfilePage::checkEmail");
}

QPushButton* SettingsProfilePage::addLine(QVBoxLayout* layout, char16_t glyph, const QString& objectName,
                                          const QString& title, const QString& subtitle, const QString& buttonText,
                                          bool enabled, std::function<void()> action, bool destructive)
{
    auto* line = new QWidget(m_lines);
    line->setObjectName(objectName);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(16);
    auto* icon = new QLabel(line);
    icon->setObjectName(QStringLiteral("lineIcon"));
    icon->setFixedSize(kIconSize, kIconSize);
    icon->setPixmap(lineIcon(glyph, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, line);
    titleLabel->setObjectName(QStringLiteral("lineTitle"));
    titleLabel->setFont(theme::font(16, 600));
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto* subtitleLabel = new QLabel(subtitle, line);
        subtitleLabel->setObjectName(QStringLiteral("lineSubtitle"));
        subtitleLabel->setFont(theme::font(14));
        subtitleLabel->setWordWrap(true);
        subtitleLabel->setTextFormat(Qt::PlainText);
        QPalette palette = subtitleLabel->palette();
        palette.setColor(QPalette::WindowText, colors::secondaryTextColor);
        subtitleLabel->setPalette(palette);
        texts->addWidget(subtitleLabel);
    }
    row->addLayout(texts, 1);

    auto* button = new QPushButton(buttonText, line);
    button->setObjectName(objectName + QStringLiteral("Button"));
    button->setAccessibleName(buttonText);
    button->setAccessibleDescription(title); // "Unlink" alone does not say which account
    button->setFont(theme::font(14, 600));
    theme::styleButton(button, destructive ? theme::ButtonKind::Danger : theme::ButtonKind::Primary);
    button->setEnabled(enabled);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    row->addWidget(button, 0, Qt::AlignVCenter);
    layout->addWidget(line);

    layout->addWidget(theme::horizontalRule(m_lines, colors::greyLightColor));
    return button;
}

void SettingsProfilePage::addProviderLine(QVBoxLayout* layout, const QString& providerId, bool available,
                                          int methodsToUnlink)
{
    const bool google = providerId == kGoogle;
    const char16_t mark = google ? kGoogleMark : kAppleMark;
    const QString name = google ? QStringLiteral("googleLine") : QStringLiteral("appleLine");
    const QString title = i18n(google ? QStringLiteral("googleAccount") : QStringLiteral("appleAccount"));
    if (isLinked(providerId)) {
        addLine(layout, mark, name, title, emailOf(providerId), i18n(QStringLiteral("unlink")),
                m_methods.size() >= methodsToUnlink,
                [this, providerId] { launch(this, unlink(providerId), "SettingsProfilePage::unlink"); });
        return;
    }
    // While the provider's own window is open the line shows it waits (Google's is the browser's).
    const bool waiting = m_linking == providerId;
    QPushButton* button =
        addLine(layout, mark, name, title, waiting && google ? i18n(QStringLiteral("continueInTheBrowser")) : QString(),
                i18n(QStringLiteral("link")), available && m_linking.isEmpty(),
                [this, providerId] { launch(this, link(providerId), "SettingsProfilePage::link"); });
    if (waiting) {
        auto* spinner = new Spinner(20, colors::primaryColor, button->parentWidget());
        spinner->setObjectName(QStringLiteral("linkingSpinner"));
        auto* row = static_cast<QHBoxLayout*>(button->parentWidget()->layout());
        row->insertWidget(row->indexOf(button), spinner, 0, Qt::AlignVCenter);
    }
    if (!available)
        button->setToolTip(i18n(QStringLiteral("appleSignInNotAvailable")));
}

void SettingsProfilePage::rebuild()
{
    if (m_linesScroll) {
        m_stack->removeWidget(m_linesScroll);
        m_linesScroll->deleteLater();
        m_linesScroll = nullptr;
        m_lines = nullptr;
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("linesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* centre = new QHBoxLayout(body);
    centre->setContentsMargins(16, 16, 16, 24);
    m_lines = new QWidget(body);
    m_lines->setObjectName(QStringLiteral("accountLines"));
    m_lines->setMaximumWidth(kColumnWidth);
    centre->addWidget(m_lines);
    scroll->setWidget(body);
    auto* layout = new QVBoxLayout(m_lines);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const QString email = userEmail();
    auto* card = new QLabel(email, m_lines);
    card->setObjectName(QStringLiteral("accountEmailCard"));
    card->setAlignment(Qt::AlignCenter);
    card->setWordWrap(true);
    card->setTextFormat(Qt::PlainText);
    card->setFont(theme::font(18, 700));
    card->setStyleSheet(QStringLiteral("#accountEmailCard { background: %1; border: 1px solid %2;"
                                       " border-radius: 14px; padding: 18px 16px; color: black; }")
                            .arg(colors::primaryWashColor.name(), colors::primaryOutlineColor.name()));
    layout->addWidget(card);
    layout->addSpacing(12);

    const int count = m_methods.size();
    const bool password = isLinked(kPassword);
    if (password) {
        addLine(layout, kMailGlyph, QStringLiteral("emailLine"), i18n(QStringLiteral("email")), email,
                i18n(QStringLiteral("changeEmail")), true,
                [this] { launch(this, openEmailChange(), "SettingsProfilePage::openEmailChange"); });
        addLine(layout, kLockGlyph, QStringLiteral("passwordLine"), i18n(QStringLiteral("password")), email,
                i18n(QStringLiteral("changePassword")), true,
                [this] { launch(this, openPasswordChange(), "SettingsProfilePage::openPasswordChange"); });
    } else {
        addLine(layout, kMailGlyph, QStringLiteral("passwordLine"), i18n(QStringLiteral("email")), QString(),
                i18n(QStringLiteral("add")), true,
                [this] { launch(this, openAddEmailPassword(), "SettingsProfilePage::openAddEmailPassword"); });
    }
    if (password && count >= 2) {
        addLine(layout, kLinkOffGlyph, QStringLiteral("unlinkPasswordLine"),
                i18n(QStringLiteral("unlinkEmailPassword")), i18n(QStringLiteral("removePasswordAccessOption")),
                i18n(QStringLiteral("unlinkEmail")), true,
                [this] { launch(this, openEmailUnlink(), "SettingsProfilePage::openEmailUnlink"); });
    }
    addProviderLine(layout, kGoogle, true, 2);
    // Apple leaves the account only while two other methods remain.
    addProviderLine(layout, kApple, facility<AppleSignIn>().isAvailable(), 3);
    addLine(
        layout, kKeyGlyph, QStringLiteral("deleteLine"), i18n(QStringLiteral("deleteAccount")),
        i18n(QStringLiteral("requestAccountDeletionThisActionIsIrreversible")), i18n(QStringLiteral("deleteAccount")),
        true, [this] { launch(this, deleteAccount(), "SettingsProfilePage::deleteAccount"); }, true);
    layout->addStretch(1);

    m_linesScroll = scroll;
    m_stack->addWidget(scroll);
    m_stack->setCurrentWidget(scroll);
}

std::function<std::optional<QString>(const QString&)> SettingsProfilePage::currentPasswordRule() const
{
    return [](const QString& value) -> std::optional<QString> {
        if (value.size() >= AuthEmailRegisterController::minimumLength)
            return std::nullopt;
        return i18n(QStringLiteral("passwordWrong"));
    };
}

std::function<std::optional<QString>(const QString&)> SettingsProfilePage::newPasswordRule() const
{
    return [this](const QString&) -> std::optional<QString> {
        if (m_rules.isValid.value())
            return std::nullopt;
        return i18n(QStringLiteral("passwordWrong"));
    };
}

InputCustom* SettingsProfilePage::passwordField(QWidget* sheet, const QString& objectName, const QString& labelKey,
                                                std::function<std::optional<QString>(const QString&)> rule,
                                                const QString& text, std::function<void(const QString&)> onChanged)
{
    InputCustomOptions options;
    options.text = text;
    options.keyboardType = KeyboardType::Password;
    options.obscureText = m_rules.obscure.value();
    options.suffixObscure = true;
    options.obscureOnTap = [this] { m_rules.changeObscure(); };
    options.onChanged = std::move(onChanged);
    auto* field = new InputCustom(i18n(labelKey), std::move(rule), std::move(options), sheet);
    field->setObjectName(objectName);
    m_passwordFields.removeIf([](const QPointer<InputCustom>& kept) { return kept.isNull(); });
    m_passwordFields.append(field);
    field->lineEdit()->setMaxLength(AuthEmailRegisterController::maximumLength);
    return field;
}

void SettingsProfilePage::addEmailField(AccountSheet* sheet, const QString& objectName, const QString& message)
{
    InputCustomOptions options;
    options.keyboardType = KeyboardType::Email;
    auto* email = new InputCustom(
        i18n(QStringLiteral("email")),
        [message](const QString& value) -> std::optional<QString> {
            if (StringValidators::isEmail(value))
                return std::nullopt;
            return message;
        },
        std::move(options), sheet);
    email->setObjectName(objectName);
    sheet->addField(email);
}

void SettingsProfilePage::addCurrentPasswordField(AccountSheet* sheet)
{
    sheet->addField(passwordField(sheet, QStringLiteral("currentPasswordField"), QStringLiteral("currentPassword"),
                                  currentPasswordRule(), m_currentPassword,
                                  [this](const QString& text) { m_currentPassword = text; }));
}

void SettingsProfilePage::addNewPasswordFields(AccountSheet* sheet)
{
    m_rules.password.clear();
    m_rules.confirmPassword.clear();
    m_rules.validate();
    // Every change hands both texts to the rules, so the lines below follow the typing.
    const auto sync = [this, sheet](const QString&) {
        m_rules.password = sheet->textOf(QStringLiteral("passwordField"));
        m_rules.confirmPassword = sheet->textOf(QStringLiteral("confirmPasswordField"));
        m_rules.validate();
    };
    sheet->addField(passwordField(sheet, QStringLiteral("passwordField"), QStringLiteral("password"), newPasswordRule(),
                                  QString(), sync));
    sheet->addField(passwordField(sheet, QStringLiteral("confirmPasswordField"), QStringLiteral("confirmPassword"),
                                  newPasswordRule(), QString(), sync));
    sheet->addRules(m_rules);
}

QCoro::Task<bool> SettingsProfilePage::confirmThenRun(AccountSheet* sheet, QString status, Operation operation)
{
    QPointer<SettingsProfilePage> self(this);
    const std::any result = co_await showModalBottomSheet(this, sheet, true);
    const auto* values = std::any_cast<SheetValues>(&result);
    if (!values || !(self && self->isShown()))
        co_return false;
    // A message shown meanwhile (such as "Erro na senha") outlives the spinner.
    BusyScope busy(m_busy, status);
    bool answer = false;
    try {
        answer = co_await operation(*values);
    } catch (...) {
        logCaught("SettingsProfilePage::confirmThenRun");
    }
    // Started, not awaited: the spinner may go before the lines change.
    if (self && self->isShown())
        self->refreshState();
    co_return answer;
}

QCoro::Task<> SettingsProfilePage::openEmailChange()
{
    m_currentPassword.clear();
    auto* sheet = new AccountSheet(QStringLiteral("changeEmailSheet"), i18n(QStringLiteral("changeEmail")),
                                   i18n(QStringLiteral("enterNewEmailAddress")), i18n(QStringLiteral("changeEmail")));
    addEmailField(sheet, QStringLiteral("newEmailField"), i18n(QStringLiteral("addAValidEmail")));
    addCurrentPasswordField(sheet);
    QString newEmail;
    const bool changed = co_await confirmThenRun(
        sheet, i18n(QStringLiteral("changingEmail")), [this, &newEmail](const SheetValues& values) {
            newEmail = values.value(QStringLiteral("newEmailField"));
            return SignInFlow::changeEmail(userEmail(), newEmail, m_currentPassword);
        });
    if (changed)
        ProgressOverlay::toast(i18n(QStringLiteral("anEmailWithEmailConfirmationHasBeenSentTo")) + QLatin1Char(' ') +
                               newEmail);
}

QCoro::Task<> SettingsProfilePage::openPasswordChange()
{
    auto* sheet = new AccountSheet(QStringLiteral("changePasswordSheet"), i18n(QStringLiteral("changePassword")),
                                   i18n(QStringLiteral("createYourPasswordWithSecureAndStrong")),
                                   i18n(QStringLiteral("changePassword")));
    addCurrentPasswordField(sheet);
    addNewPasswordFields(sheet);
    const bool changed =
        co_await confirmThenRun(sheet, i18n(QStringLiteral("loading")), [this](const SheetValues& values) {
            return SignInFlow::changePassword(emailOf(kPassword), m_currentPassword,
                                              values.value(QStringLiteral("passwordField")));
        });
    if (changed)
        ProgressOverlay::toast(i18n(QStringLiteral("passwordChanged")));
}

QCoro::Task<> SettingsProfilePage::openAddEmailPassword()
{
    auto* sheet = new AccountSheet(QStringLiteral("addEmailPasswordSheet"), i18n(QStringLiteral("addEmailAndPassword")),
                                   QString(), i18n(QStringLiteral("add")));
    addEmailField(sheet, QStringLiteral("emailField"), QStringLiteral("Adicione um E-mail válido"));
    addNewPasswordFields(sheet);
    co_await confirmThenRun(sheet, i18n(QStringLiteral("loading")), [](const SheetValues& values) {
        return Authentication::instance().linkWithEmail(values.value(QStringLiteral("emailField")),
                                                        values.value(QStringLiteral("passwordField")));
    });
}

QCoro::Task<> SettingsProfilePage::openEmailUnlink()
{
    auto* sheet = new AccountSheet(QStringLiteral("unlinkEmailSheet"), i18n(QStringLiteral("enterYourPassword")),
                                   QString(), i18n(QStringLiteral("unlinkEmail")));
    addCurrentPasswordField(sheet);
    co_await confirmThenRun(sheet, i18n(QStringLiteral("loading")), [this](const SheetValues&) {
        return unlinkPassword(emailOf(kPassword), m_currentPassword);
    });
}

QCoro::Task<bool> SettingsProfilePage::unlinkPassword(QString email, QString password)
{
    // A wrong password unlinks nothing and says so, as a password change does.
    const bool verified = co_await Authentication::instance().reauthenticateEmail(email, password);
    if (!verified) {
        ProgressOverlay::toast(QStringLiteral("Erro na senha"));
        co_return false;
    }
    const bool unlinked = co_await Authentication::instance().unlinkWithGoogleOrApple(kPassword);
    co_return unlinked;
}

QCoro::Task<> SettingsProfilePage::link(QString providerId)
{
    // The provider's own window is open meanwhile; a second press must not open another.
    if (!m_linking.isEmpty())
        co_return;
    QPointer<SettingsProfilePage> self(this);
    m_linking = providerId;
    rebuild();
    try {
        if (providerId == kGoogle)
            co_await SignInFlow::linkInWithGoogle(self.data());
        else
            co_await SignInFlow::linkInWithApple(self.data());
    } catch (...) {
        // The provider's own sign-in failed before any link was tried; its wording is for the log.
        logCaught("SettingsProfilePage::link");
        if (self && self->isShown())
            showSnackbar(self, i18n(QStringLiteral("linkAccountFailed")));
    }
    if (self && self->isShown()) {
        self->m_linking.clear();
        self->rebuild();
        self->refreshState();
    }
}

QCoro::Task<> SettingsProfilePage::unlink(QString providerId)
{
    QPointer<SettingsProfilePage> self(this);
    BusyScope busy(m_busy, i18n(providerId == kGoogle ? QStringLiteral("unlinkingGoogleAccount")
                                                      : QStringLiteral("unlinkingAppleAccount")));
    try {
        co_await Authentication::instance().unlinkWithGoogleOrApple(providerId);
    } catch (...) {
        // The lines read afresh show whether the account is still linked.
        logCaught("SettingsProfilePage::unlink");
    }
    if (self && self->isShown())
        self->refreshState();
}

QCoro::Task<> SettingsProfilePage::deleteAccount()
{
    QPointer<SettingsProfilePage> self(this);
    ConfirmSheet sheet{i18n(QStringLiteral("deleteAccount")),
                       i18n(QStringLiteral("requestAccountDeletionThisActionIsIrreversible")),
                       i18n(QStringLiteral("confirm")), i18n(QStringLiteral("cancel"))};
    sheet.objectName = QStringLiteral("deleteAccountDialog");
    const bool confirmed = co_await confirmSheet(this, sheet);
    if (!confirmed || !(self && self->isShown()))
        co_return;
    BusyScope busy(m_busy, i18n(QStringLiteral("deletingAccount")));
    try {
        co_await SignInFlow::deleteAccount(self.data());
    } catch (...) {
        logCaught("SettingsProfilePage::deleteAccount");
    }
}
