// The shared controls: states a screen relies on, driven as a user drives them.

#include "coro_test.h"

#include "helpers/async.h"
#include "helpers/mask_text_input_formatter.h"
#include "helpers/money_input_formatter.h"
#include "utils/colors.h"
#include "widgets/busy_scope.h"
#include "widgets/confirm_sheet.h"
#include "widgets/custom_elevated_button.h"
#include "widgets/custom_text_form_field.h"
#include "widgets/elevated_custom.h"
#include "widgets/form.h"
#include "widgets/icon_header.h"
#include "widgets/modal_layer.h"
#include "widgets/progress_overlay.h"
#include "widgets/input_custom.h"
#include "widgets/row_text.h"
#include "widgets/show_modal_dialog.h"
#include "widgets/text_custom.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <stdexcept>

Q_DECLARE_METATYPE(theme::ButtonKind)

namespace {
std::optional<QString> required(const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("Informe o e-mail");
    return std::nullopt;
}

// A shown, active window holding the widget, so focus behaves as on a desktop.
// The widget belongs to the test: it is handed back before the window goes.
class Host
{
public:
    explicit Host(QWidget* child, int width = 400) : m_child(child)
    {
        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(child);
        layout->addStretch();
        m_window.resize(width, 600);
        m_window.show();
        m_window.activateWindow();
        m_active = QTest::qWaitForWindowActive(&m_window);
        // Activation focuses the first field; the tests give focus themselves.
        if (QWidget* focused = m_window.focusWidget())
            focused->clearFocus();
    }
    ~Host() { m_child->setParent(nullptr); }
    bool isActive() const { return m_active; }

private:
    QWidget* m_child;
    QWidget m_window;
    bool m_active = false;
};

QCoro::Task<> busyThenThrow(BusyFlag& flag, bool* sawBusy)
{
    BusyScope busy(flag, QStringLiteral("Salvando..."));
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    *sawBusy = flag.isOn() && ProgressOverlay::mode() == ProgressOverlay::Mode::Progress;
    throw std::runtime_error("server gone");
}
} // namespace

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void rowTextMissingValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("empty") << "" << "Ø";
        QTest::newRow("null") << "null" << "Ø";
        QTest::newRow("first and last name absent") << "null null" << "Ø";
        QTest::newRow("a name") << "Maria" << "Maria";
        QTest::newRow("only the last name absent") << "Maria null" << "Maria null";
        // clang-format on
    }

    void rowTextMissingValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        const RowText row(QStringLiteral("Nome: "), value);
        QCOMPARE(row.shownValue(), shown);
        QCOMPARE(row.isValueMissing(), shown == QStringLiteral("Ø"));
        QCOMPARE(row.text(), QStringLiteral("Nome: ") + shown); // what assistive tools read
    }

    void rowTextWrapsUpToSevenLines()
    {
        RowText longRow(QStringLiteral("Observações: "), QStringLiteral("Lâmina forjada à mão. ").repeated(40));
        Host host(&longRow, 300);
        QCOMPARE(longRow.lineCount(), RowText::maxLines);
        QVERIFY(longRow.isElided());
        QCOMPARE(longRow.height(), longRow.heightForWidth(longRow.width()));
        // Narrower never costs more than the seven lines.
        QCOMPARE(longRow.heightForWidth(150), longRow.heightForWidth(longRow.width()));

        RowText shortRow(QStringLiteral("Nome: "), QStringLiteral("Maria"));
        shortRow.resize(300, shortRow.heightForWidth(300));
        QCOMPARE(shortRow.lineCount(), 1);
        QVERIFY(!shortRow.isElided());
        QVERIFY(shortRow.heightForWidth(300) < longRow.heightForWidth(300));
    }

    void elevatedCustomLeadingAndPresses_data()
    {
        QTest::addColumn<bool>("withIcon");
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("withOnPressed");
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("presses");

        using L = ElevatedCustom::Leading;
        QTest::newRow("loading without icon or image") << false << false << true << true << int(L::None) << 0;
        QTest::newRow("loading with icon") << true << false << true << true << int(L::Spinner) << 0;
        QTest::newRow("loading with image") << false << true << true << true << int(L::Spinner) << 0;
        QTest::newRow("image only") << false << true << false << true << int(L::Image) << 2;
        QTest::newRow("icon and image") << true << true << false << true << int(L::Icon) << 2;
        QTest::newRow("plain") << false << false << false << true << int(L::None) << 2;
        QTest::newRow("without onPressed") << true << false << false << false << int(L::Icon) << 0;
    }

    void elevatedCustomLeadingAndPresses()
    {
        QFETCH(bool, withIcon);
        QFETCH(bool, withImage);
        QFETCH(bool, loading);
        QFETCH(bool, withOnPressed);
        QFETCH(int, leading);
        QFETCH(int, presses);

        int pressed = 0;
        ElevatedCustomOptions options;
        if (withIcon)
            options.icon = theme::materialIcon(theme::icon::check, colors::blackColor);
        if (withImage)
            options.imagePath = QStringLiteral("google_logo.png");
        options.loading = loading;
        ElevatedCustom button(QStringLiteral("Entrar"),
                              withOnPressed ? std::function<void()>([&] { ++pressed; }) : nullptr, options);
        Host host(&button);

        QCOMPARE(int(button.leading()), leading);
        QCOMPARE(button.isSpinnerVisible(), leading == int(ElevatedCustom::Leading::Spinner));
        QCOMPARE(button.accessibleName(), QStringLiteral("Entrar"));

        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        button.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(pressed, presses);
    }

    void elevatedCustomWorksAgainAfterLoading()
    {
        int pressed = 0;
        ElevatedCustom button(QStringLiteral("Entrar"), [&] { ++pressed; }, {.loading = true});
        Host host(&button);
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        button.setLoading(false);
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        QCOMPARE(pressed, 1);
    }

    void inputCustomErrorStaysUntilNextValidation()
    {
        InputCustom field(QStringLiteral("E-mail"), required);
        Host host(&field);
        QVERIFY(host.isActive());
        QVERIFY(!field.hasError());
        QCOMPARE(field.borderColor(), colors::greyLightColor);
        QCOMPARE(field.lineEdit()->accessibleName(), QStringLiteral("E-mail"));

        // Typing alone never validates.
        field.lineEdit()->setFocus();
        QTest::keyClick(field.lineEdit(), Qt::Key_A);
        QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
        QVERIFY(!field.hasError());
        QCOMPARE(field.borderColor(), colors::primaryColor);

        QVERIFY(!field.validate());
        QVERIFY(field.hasError());
        QCOMPARE(field.borderColor(), colors::redColor);
        QCOMPARE(field.cursorColor(), colors::redColor);
        QVERIFY(field.errorLabel()->isVisible());
        QCOMPARE(field.errorLabel()->text(), QStringLiteral("Informe o e-mail"));
        QCOMPARE(field.errorLabel()->palette().color(QPalette::WindowText), colors::redColor);
        QVERIFY(field.errorLabel()->font().weight() < QFont::Bold);
        // Under the box, 8 below it.
        const QWidget* box = field.findChild<QWidget*>(QStringLiteral("box"));
        QCOMPARE(field.errorLabel()->geometry().top(), box->geometry().bottom() + 1);
        QCOMPARE(field.errorLabel()->contentsMargins().top(), 8);

        // A valid value does not clear the error by itself.
        QTest::keyClicks(field.lineEdit(), QStringLiteral("ana@exemplo.com"));
        QVERIFY(field.hasError());
        QCOMPARE(field.borderColor(), colors::redColor);
        QCOMPARE(field.labelColor(), colors::redColor);

        QVERIFY(field.validate());
        QVERIFY(!field.hasError());
        QVERIFY(field.errorLabel()->isHidden());
        QCOMPARE(field.borderColor(), colors::primaryColor);
        QCOMPARE(field.cursorColor(), colors::primaryColor);
    }

    void inputCustomFocusAndLabel()
    {
        FocusFlagController focus;
        QString submitted;
        InputCustom field(QStringLiteral("Nome"), {},
                          {.onFieldSubmitted = [&](const QString& text) { submitted = text; }, .focus = &focus});
        Host host(&field);
        QVERIFY(host.isActive());
        QVERIFY(!field.isLabelFloating());
        QCOMPARE(field.labelColor(), colors::blackColor);

        field.lineEdit()->setFocus();
        QVERIFY(focus.value());
        QVERIFY(field.isLabelFloating());
        QCOMPARE(field.labelColor(), colors::primaryColor);

        QTest::keyClicks(field.lineEdit(), QStringLiteral("Ana"));
        QTest::keyClick(field.lineEdit(), Qt::Key_Return);
        QCOMPARE(submitted, QStringLiteral("Ana"));

        field.lineEdit()->clearFocus();
        QVERIFY(!focus.value());
        QVERIFY(field.isLabelFloating()); // it has text
        QCOMPARE(field.borderColor(), colors::greyLightColor);
    }

    void inputCustomErrorColour()
    {
        InputCustom field(QStringLiteral("E-mail"), required, {.errorColor = colors::blankColor});
        field.validate();
        QCOMPARE(field.errorLabel()->palette().color(QPalette::WindowText), colors::blankColor);
        QCOMPARE(field.errorLabel()->font().weight(), QFont::Bold);
        QCOMPARE(field.borderColor(), colors::redColor); // the border keeps the red
    }

    void inputCustomObscureToggle()
    {
        InputCustom ownToggle(QStringLiteral("Senha"), {}, {.obscureText = true, .suffixObscure = true});
        QCOMPARE(ownToggle.lineEdit()->echoMode(), QLineEdit::Password);
        const QString hiddenName = ownToggle.obscureButton()->accessibleName();
        QTest::mouseClick(ownToggle.obscureButton(), Qt::LeftButton);
        QCOMPARE(ownToggle.lineEdit()->echoMode(), QLineEdit::Normal);
        QVERIFY(ownToggle.obscureButton()->accessibleName() != hiddenName);

        // With obscureOnTap the screen decides.
        int taps = 0;
        InputCustom screenToggle(QStringLiteral("Senha"), {},
                                 {.obscureText = true, .suffixObscure = true, .obscureOnTap = [&] { ++taps; }});
        QTest::mouseClick(screenToggle.obscureButton(), Qt::LeftButton);
        QCOMPARE(taps, 1);
        QVERIFY(screenToggle.obscureText());
        screenToggle.setObscureText(false);
        QCOMPARE(screenToggle.lineEdit()->echoMode(), QLineEdit::Normal);

        QVERIFY(!InputCustom(QStringLiteral("Nome")).obscureButton());
    }

    void formattersRewriteTyping_data()
    {
        QTest::addColumn<QString>("formatter");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("cpf, letter and extra digit refused") << "cpf" << "123a456789012" << "123.456.789-01";
        QTest::newRow("money enters from the right") << "money" << "123456" << "R$ 1.234,56";
        QTest::newRow("money refuses letters") << "money" << "1x2" << "R$ 0,12";
        // clang-format on
    }

    void formattersRewriteTyping()
    {
        QFETCH(QString, formatter);
        QFETCH(QString, keys);
        QFETCH(QString, text);

        std::shared_ptr<const TextInputFormatter> rule;
        if (formatter == QLatin1String("cpf"))
            rule = std::make_shared<MaskTextInputFormatter>(QStringLiteral("###.###.###-##"));
        else
            rule = std::make_shared<MoneyInputFormatter>(QStringLiteral("R$ "));
        QStringList changes;
        InputCustom field(QStringLiteral("Valor"), {},
                          {.onChanged = [&](const QString& value) { changes.append(value); }, .formatters = {rule}});
        QSignalSpy editSignals(field.lineEdit(), &QLineEdit::textChanged);
        QTest::keyClicks(field.lineEdit(), keys);

        QCOMPARE(field.text(), text);
        QCOMPARE(field.lineEdit()->cursorPosition(), text.size());
        QVERIFY(!changes.isEmpty());
        QCOMPARE(changes.last(), text);
        // The line edit itself only ever carried formatted text.
        for (const auto& emitted : editSignals)
            QCOMPARE(rule->formatEditUpdate({}, {emitted.at(0).toString(), 0}).text, emitted.at(0).toString());
    }

    void maskBackspaceOverPunctuation()
    {
        InputCustom field(QStringLiteral("CPF"), {},
                          {.formatters = {std::make_shared<MaskTextInputFormatter>(QStringLiteral("###.###.###-##"))}});
        QTest::keyClicks(field.lineEdit(), QStringLiteral("123456"));
        QCOMPARE(field.text(), QStringLiteral("123.456"));
        field.lineEdit()->setCursorPosition(4); // just after "."
        QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
        QCOMPARE(field.text(), QStringLiteral("124.56"));
        QCOMPARE(field.lineEdit()->cursorPosition(), 2);
    }

    void setTextSkipsFormattersAndOnChanged()
    {
        int changes = 0;
        InputCustom field(QStringLiteral("Valor"), {},
                          {.onChanged = [&](const QString&) { ++changes; },
                           .formatters = {std::make_shared<MoneyInputFormatter>(QStringLiteral("R$ "))}});
        field.setText(MoneyInputFormatter::format(12.5, QStringLiteral("R$ ")));
        QCOMPARE(field.text(), QStringLiteral("R$ 12,50"));
        QCOMPARE(changes, 0);
        QVERIFY(field.isLabelFloating());
    }

    void customTextFormFieldMultiline()
    {
        QStringList changes;
        CustomTextFormField field({.labelText = QStringLiteral("Observações"),
                                   .multiline = true,
                                   .onChanged = [&](const QString& text) { changes.append(text); }});
        Host host(&field);
        QVERIFY(field.isMultiline());
        QVERIFY(field.plainTextEdit());
        QVERIFY(!field.lineEdit());
        QCOMPARE(field.plainTextEdit()->accessibleName(), QStringLiteral("Observações"));

        const int oneLine = field.plainTextEdit()->height();
        field.plainTextEdit()->setFocus();
        QTest::keyClicks(field.plainTextEdit(), QStringLiteral("primeira"));
        QTest::keyClick(field.plainTextEdit(), Qt::Key_Return);
        QTest::keyClicks(field.plainTextEdit(), QStringLiteral("segunda"));
        QCOMPARE(field.text(), QStringLiteral("primeira\nsegunda"));
        QVERIFY(!changes.isEmpty());
        QCOMPARE(changes.last(), field.text());
        // It grows with its lines instead of scrolling.
        QTRY_VERIFY(field.plainTextEdit()->height() > oneLine);
        QCOMPARE(field.plainTextEdit()->verticalScrollBar()->maximum(), 0);
    }

    void customTextFormFieldStates()
    {
        int taps = 0;
        CustomTextFormField field({.hintText = QStringLiteral("dd/mm/aaaa"),
                                   .labelText = QStringLiteral("Data"),
                                   .readOnly = true,
                                   .validator = [](const QString& v) -> std::optional<QString> {
                                       return v.isEmpty() ? std::optional<QString>(QStringLiteral("Obrigatório"))
                                                          : std::nullopt;
                                   },
                                   .onTap = [&] { ++taps; }});
        Host host(&field);
        QVERIFY(host.isActive());
        QCOMPARE(field.borderColor(), colors::greyColor);
        QCOMPARE(field.borderWidth(), 1.5);
        QCOMPARE(field.borderRadius(), 4.0);
        QCOMPARE(field.lineEdit()->placeholderText(), QString()); // the resting label is shown instead

        QTest::mouseClick(field.lineEdit(), Qt::LeftButton);
        QCOMPARE(taps, 1);
        QTest::keyClicks(field.lineEdit(), QStringLiteral("abc"));
        QCOMPARE(field.text(), QString()); // read-only
        QCOMPARE(field.lineEdit()->placeholderText(), QStringLiteral("dd/mm/aaaa"));
        QCOMPARE(field.borderColor(), colors::primaryColor);

        QVERIFY(!field.validate());
        QCOMPARE(field.borderColor(), colors::redColor);
        QCOMPARE(field.errorLabel()->text(), QStringLiteral("Obrigatório"));
    }

    void customElevatedButtonStates()
    {
        CustomElevatedButton disabled(QStringLiteral("Salvar"));
        QVERIFY(!disabled.isEnabled());
        QCOMPARE(disabled.backgroundColor(), colors::greyColor);
        QCOMPARE(disabled.foregroundColor(), colors::blackColor);

        int pressed = 0;
        CustomElevatedButton enabled(QStringLiteral("Salvar"), [&] { ++pressed; });
        Host host(&enabled);
        QCOMPARE(enabled.backgroundColor(), colors::primaryColor);
        QCOMPARE(enabled.foregroundColor(), colors::blankColor);
        QTest::mouseClick(&enabled, Qt::LeftButton);
        QCOMPARE(pressed, 1);
        QCOMPARE(enabled.accessibleName(), QStringLiteral("Salvar"));

        enabled.setFixedWidth(80); // too narrow: the label shrinks
        QVERIFY(enabled.labelScale() < 1.0);
    }

    void textCustomFollowsItsFlag()
    {
        ObservableBool valid(false);
        TextCustom line(&valid, QStringLiteral("Entre 8 e 20 caracteres"));
        const auto* text = line.findChild<QLabel*>(QStringLiteral("ruleText"));
        QCOMPARE(text->font().weight(), QFont::Medium);
        QVERIFY(!line.isCheckVisible());
        QCOMPARE(line.findChild<QLabel*>(QStringLiteral("ruleCheck"))->size(), QSize(16, 16));

        valid.setValue(true);
        QCOMPARE(text->font().weight(), QFont::Bold);
        QVERIFY(line.isCheckVisible());
        QCOMPARE(text->palette().color(QPalette::WindowText), colors::blankColor);
    }

    void showModalDialogButtons()
    {
        int confirms = 0;
        int cancels = 0;
        ShowModalDialog sheet(
            QStringLiteral("Excluir?"), QStringLiteral("Esta ação não pode ser desfeita."), QStringLiteral("Excluir"),
            QStringLiteral("Cancelar"), [&] { ++confirms; }, [&] { ++cancels; });
        QSignalSpy confirmed(&sheet, &ShowModalDialog::confirmed);
        sheet.resize(400, 400);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));

        const QRect cancel = sheet.cancelButton()->geometry();
        const QRect confirm = sheet.confirmButton()->geometry();
        QVERIFY(cancel.right() < confirm.left());
        QCOMPARE(cancel.width(), confirm.width());
        QCOMPARE(confirm.left() - cancel.right() - 1, 16);
        QCOMPARE(sheet.titleLabel()->font().pixelSize(), 18);

        QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
        QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
        QCOMPARE(confirms, 1);
        QCOMPARE(cancels, 1);
        QCOMPARE(confirmed.count(), 1);
    }

    void showModalDialogShrinksLongTexts()
    {
        ShowModalDialog sheet(QStringLiteral("Um título muito longo que precisa encolher ").repeated(4),
                              QStringLiteral("Mensagem extensa. ").repeated(200), QStringLiteral("Sim"),
                              QStringLiteral("Não"));
        sheet.resize(320, 300);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const int titlePx = sheet.titleLabel()->font().pixelSize();
        QVERIFY(titlePx >= 12 && titlePx < 18);
        QCOMPARE(sheet.messageLabel()->font().pixelSize(), 12);
        QVERIFY(sheet.messageLabel()->text().endsWith(QStringLiteral("…")));
        const int lineHeight = QFontMetrics(sheet.messageLabel()->font()).lineSpacing();
        QVERIFY(sheet.messageLabel()->height() <= 8 * lineHeight + 2);
    }

    void formValidatesEveryField()
    {
        InputCustom email(QStringLiteral("E-mail"), required);
        CustomTextFormField name({.labelText = QStringLiteral("Nome"), .validator = required});
        CustomTextFormField notes(
            {.text = QStringLiteral("ok"), .labelText = QStringLiteral("Notas"), .validator = required});
        Form form;
        form.addField(&email);
        form.addField(&name);
        form.addField(&notes);

        QVERIFY(!form.validate());
        QVERIFY(email.hasError());
        QVERIFY(name.hasError()); // no short cut after the first failure
        QVERIFY(!notes.hasError());

        email.setText(QStringLiteral("a@b.c"));
        name.setText(QStringLiteral("Ana"));
        QVERIFY(form.validate());
        QVERIFY(!email.hasError() && !name.hasError());
    }

    // Whatever way the work ends, neither the flag nor the overlay stays on;
    // what escapes a launched task is logged, not lost.
    void busyScopeUndoesOnThrowAndLaunchLogs()
    {
        QWidget root;
        root.resize(300, 300);
        ProgressOverlay::install(&root);
        root.show();
        QObject context;
        BusyFlag flag;
        bool sawBusy = false;
        QTest::ignoreMessage(QtWarningMsg, "busy test: server gone");
        launch(&context, busyThenThrow(flag, &sawBusy), "busy test");
        QTRY_VERIFY(sawBusy);
        QTRY_VERIFY(!flag.isOn());
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Hidden);

        // An error shown inside the scope is the outcome: it outlives it.
        {
            BusyScope busy(flag, QStringLiteral("Salvando..."));
            ProgressOverlay::error(QStringLiteral("Falhou"));
        }
        QVERIFY(!flag.isOn());
        QCOMPARE(ProgressOverlay::mode(), ProgressOverlay::Mode::Error);
        ProgressOverlay::dismiss();
    }

    // The sheet answers true only for its confirm button; the warning kind shows
    // the sign above the texts and keeps its room for it.
    void confirmSheetAnswers_data()
    {
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirm") << false << "confirm" << true;
        QTest::newRow("cancel") << false << "cancel" << false;
        QTest::newRow("warning, confirm") << true << "confirm" << true;
        QTest::newRow("warning, escape") << true << "escape" << false;
    }
    void confirmSheetAnswers()
    {
        QFETCH(bool, warning);
        QFETCH(QString, gesture);
        QFETCH(bool, confirmed);
        QWidget window;
        window.resize(400, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ConfirmSheet sheet{QStringLiteral("Atenção"), QStringLiteral("Tudo será apagado."), QStringLiteral("Confirmar"),
                           QStringLiteral("Cancelar")};
        sheet.objectName = QStringLiteral("eraseSheet");
        sheet.warning = warning;
        auto outcome = std::make_shared<Outcome<bool>>();
        detail::capture(confirmSheet(&window, sheet), outcome);
        QTRY_VERIFY(!ModalLayer::openOver(&window).isEmpty());
        ModalLayer* layer = ModalLayer::openOver(&window).first();
        auto* dialog = layer->findChild<ShowModalDialog*>(QStringLiteral("eraseSheet"));
        QVERIFY(dialog);
        auto* header = layer->findChild<IconHeader*>();
        QCOMPARE(header != nullptr, warning);
        if (header) {
            QVERIFY(!header->icon()->pixmap().isNull());
            QVERIFY(header->icon()->geometry().bottom() < dialog->geometry().top());
            QCOMPARE(header->heightForWidth(360),
                     IconHeader::iconTop + IconHeader::iconSize + dialog->heightForWidth(360));
        }
        if (gesture == QLatin1String("confirm"))
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        else if (gesture == QLatin1String("cancel"))
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(layer, Qt::Key_Escape);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value, std::optional<bool>(confirmed));
    }

    // Each kind of button fills with its own colour, whatever button type it is
    // given to; a disabled filled button turns grey.
    void buttonKindsPaintTheirColours_data()
    {
        QTest::addColumn<theme::ButtonKind>("kind");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<bool>("toolButton");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("fill");
        using K = theme::ButtonKind;
        QTest::newRow("primary") << K::Primary << QColor() << false << true << colors::primaryColor;
        QTest::newRow("primary disabled") << K::Primary << QColor() << false << false << colors::dividerColor;
        QTest::newRow("secondary") << K::Secondary << QColor() << false << true << colors::blankColor;
        QTest::newRow("danger") << K::Danger << QColor() << false << true << colors::redColor;
        QTest::newRow("text on white") << K::Text << QColor() << false << true << colors::blankColor;
        QTest::newRow("fab") << K::Fab << QColor() << false << true << colors::primaryColor;
        QTest::newRow("round in its accent") << K::Round << colors::editColor << false << true << colors::editColor;
        QTest::newRow("icon on a tool button") << K::Icon << QColor() << true << true << colors::blankColor;
        QTest::newRow("row") << K::Row << QColor() << false << true << colors::blankColor;
    }
    void buttonKindsPaintTheirColours()
    {
        QFETCH(theme::ButtonKind, kind);
        QFETCH(QColor, accent);
        QFETCH(bool, toolButton);
        QFETCH(bool, enabled);
        QFETCH(QColor, fill);
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette white = window.palette();
        white.setColor(QPalette::Window, colors::blankColor);
        window.setPalette(white);
        QAbstractButton* button = toolButton ? static_cast<QAbstractButton*>(new QToolButton(&window))
                                             : new QPushButton(QStringLiteral("Ok"), &window);
        button->setFixedSize(48, 48);
        // At rest: neither focused nor under the pointer (which rests at the window's corner).
        button->setFocusPolicy(Qt::NoFocus);
        button->move(100, 100);
        button->setEnabled(enabled);
        theme::styleButton(button, kind, accent);
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Just inside the top edge, clear of the border and of the text.
        const QImage shot = window.grab(button->geometry()).toImage();
        QCOMPARE(shot.pixelColor(shot.width() / 2, 3 * shot.devicePixelRatio()).name(), fill.name());
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }
};

QTEST_MAIN(TestControls)
#include "test_controls.moc"
