/*
 * Builds the concrete LabeledField: a fixed 56-pixel box holding a frameless QLineEdit, an
 * optional eye button, and the styled error label below. The constructor feeds the options into
 * the base in a set order, attaching the editor before the keyboard hints and initial text that
 * need it. Painting goes through the base's box filter into paintBox, which draws the border and a
 * label interpolated by labelProgress. The line edit's own paint event is intercepted so the caret
 * can be redrawn in the cursor colour.
 */
#include "widgets/input_custom.h"

#include "helpers/localization.h"
#include "utils/colors.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kBoxHeight = 56;
constexpr qreal kRadius = 16;
constexpr int kPaddingX = 16;
// The label font is built once at this size and scaled down. A resting scale of 15/18 shows it at
// 15 pixels, and the floating scale of 0.75 shows it at 13.5.
constexpr qreal kFloatingLabelPx = 18;
constexpr qreal kRestingLabelPx = 15;
constexpr qreal kFloatingScale = 0.75; // the floating label is drawn at three quarters, as Material does
constexpr qreal kFloatingTop = 7;
constexpr int kEyeSize = 40;

qreal lerp(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

// Blends two colours channel by channel, alpha included. A t of 0 gives from and a t of 1 gives
// to.
QColor mix(const QColor& from, const QColor& to, qreal t)
{
    return QColor::fromRgbF(lerp(from.redF(), to.redF(), t), lerp(from.greenF(), to.greenF(), t),
                            lerp(from.blueF(), to.blueF(), t), lerp(from.alphaF(), to.alphaF(), t));
}

bool english()
{
    return Localization::instance().localeName().startsWith(QLatin1String("en"));
}
} // namespace

InputCustom::InputCustom(const QString& label, FieldValidator rule, InputCustomOptions options, QWidget* parent)
    : LabeledField(parent), m_obscureOnTap(std::move(options.obscureOnTap)), m_errorColor(options.errorColor)
{
    // Without a shared controller the field creates one parented to itself. A shared one is only
    // referenced through the QPointer, which the focus handler below checks before use.
    m_focus = options.focus ? options.focus : new FocusFlagController(false, this);

    box()->setFixedHeight(kBoxHeight);
    auto* row = new QHBoxLayout(box());
    // The line edit draws its text 2 pixels in; the text lines up with the label.
    row->setContentsMargins(kPaddingX - 2, 0, options.suffixObscure ? 6 : kPaddingX, 0);
    row->setSpacing(4);
    auto* column = new QVBoxLayout;
    // The top margin of 25 pushes the editor into the lower part of the 56-pixel box, and the
    // stretch underneath keeps it there.
    column->setContentsMargins(0, 25, 0, 0);
    column->setSpacing(0);
    row->addLayout(column, 1);

    m_edit = new QLineEdit(box());
    m_edit->setObjectName(QStringLiteral("editor"));
    m_edit->setFrame(false);
    m_edit->setFont(theme::publicSans(14, 500));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_edit->palette();
    // A transparent base lets the painted rounded box show through the frameless editor.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, colors::blackColor);
    palette.setColor(QPalette::Highlight, colors::primaryColor);
    palette.setColor(QPalette::HighlightedText, colors::blankColor);
    m_edit->setPalette(palette);
    column->addWidget(m_edit);
    column->addStretch(1);

    if (options.suffixObscure) {
        m_eye = new QToolButton(box());
        m_eye->setObjectName(QStringLiteral("obscureToggle"));
        m_eye->setAutoRaise(true);
        m_eye->setFixedSize(kEyeSize, kEyeSize);
        m_eye->setIconSize(QSize(24, 24));
        m_eye->setCursor(Qt::PointingHandCursor);
        m_eye->setFocusPolicy(Qt::TabFocus);
        row->addWidget(m_eye, 0, Qt::AlignVCenter);
        // When obscureOnTap is given the button only calls it, so that owner must call
        // setObscureText itself for the echo mode and icon to change.
        connect(m_eye, &QToolButton::clicked, this, [this] {
            if (m_obscureOnTap)
                m_obscureOnTap();
            else
                setObscureText(!m_obscure);
        });
    }

    // onFieldSubmitted is moved into the lambda, and Enter passes it the field's synced text
    // rather than the raw editor contents.
    connect(m_edit, &QLineEdit::returnPressed, this, [this, submitted = std::move(options.onFieldSubmitted)] {
        if (submitted)
            submitted(text());
    });
    connect(this, &LabeledField::focusChanged, this, [this](bool focused) {
        if (m_focus)
            m_focus->setValue(focused);
    });

    QLabel* error = errorLabel();
    error->setContentsMargins(8, 8, 8, 0);
    // A custom error colour also makes the error text bold (700 against 400).
    error->setFont(theme::publicSans(12, m_errorColor ? 700 : 400));
    QPalette errorPalette = error->palette();
    errorPalette.setColor(QPalette::WindowText, m_errorColor.value_or(colors::redColor));
    error->setPalette(errorPalette);

    setLabel(label);
    setValidator(std::move(rule));
    setInputFormatters(std::move(options.formatters));
    setOnChanged(std::move(options.onChanged));
    // The editor must be attached first: before this, setText finds no line edit to write to and
    // applyKeyboardType has no editor to hint.
    attachEditor(m_edit);
    applyKeyboardType(options.keyboardType);
    setObscureText(options.obscureText);
    setText(options.text);
}

void InputCustom::setObscureText(bool obscure)
{
    m_obscure = obscure;
    // The eye icon, accessible name and tooltip describe what a tap will do, not the current
    // state: an obscured field offers to show.
    m_edit->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
    if (m_eye) {
        m_eye->setIcon(
            theme::materialIcon(obscure ? theme::icon::visibilityOff : theme::icon::visibility, colors::greyColor, 24));
        const QString action = obscure
                                   ? (english() ? QStringLiteral("Show password") : QStringLiteral("Mostrar senha"))
                                   : (english() ? QStringLiteral("Hide password") : QStringLiteral("Ocultar senha"));
        m_eye->setAccessibleName(action);
        m_eye->setToolTip(action);
    }
}

// An error outranks focus, so a field with an error keeps a red border even while focused.
QColor InputCustom::borderColor() const
{
    if (hasError())
        return colors::redColor;
    return hasEditorFocus() ? colors::primaryColor : colors::greyLightColor;
}

QColor InputCustom::labelColor() const
{
    // A resting label is always black. Only a floating label takes the error or focus colour, and
    // paintBox blends towards it by progress, so the colour moves in step with the float.
    if (!isLabelFloating())
        return colors::blackColor;
    if (hasError())
        return colors::redColor;
    return hasEditorFocus() ? colors::primaryColor : colors::blackColor;
}

QColor InputCustom::cursorColor() const
{
    return hasError() ? colors::redColor : colors::primaryColor;
}

void InputCustom::refresh()
{
    LabeledField::refresh();
    m_edit->update();
}

void InputCustom::paintBox(QPainter& painter)
{
    const QRectF area = box()->rect();
    // The stroke is 2 on focus or error and 1 otherwise. The rect is inset by half the stroke so
    // the whole line stays inside the box.
    const qreal stroke = hasError() || hasEditorFocus() ? 2.0 : 1.0;
    painter.setPen(QPen(borderColor(), stroke));
    painter.setBrush(colors::blankColor);
    painter.drawRoundedRect(area.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), kRadius, kRadius);

    if (label().isEmpty())
        return;
    const qreal progress = labelProgress();
    const QFont font = theme::publicSans(kFloatingLabelPx, 500);
    const QFontMetricsF metrics(font);
    // At progress 0 the scale is 15/18, about 0.833. At 1 it is 0.75, and at 0.5 it is about 0.79.
    const qreal scale = lerp(kRestingLabelPx / kFloatingLabelPx, kFloatingScale, progress);
    // At rest the scaled text height is centred in the box. As the label floats, its top moves
    // towards 7 pixels from the top edge.
    const qreal restingTop = (area.height() - metrics.height() * scale) / 2;
    const qreal top = lerp(restingTop, kFloatingTop, progress);
    // The label's room ends at the eye button's left edge, or at the right padding when there is
    // no button. The room is divided by scale because elision measures in the unscaled font. For
    // example, a 300-wide box with no eye gives a room of 268, which is about 357 unscaled at
    // 0.75.
    const qreal right = m_eye ? m_eye->geometry().left() : area.width() - kPaddingX;
    const QString shown = metrics.elidedText(label(), Qt::ElideRight, (right - kPaddingX) / scale);

    const QColor floating = labelColor();
    painter.save();
    painter.translate(kPaddingX, top);
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(mix(colors::blackColor, floating, progress));
    painter.drawText(QPointF(0, metrics.ascent()), shown);
    painter.restore();
}

void InputCustom::paintCursor()
{
    // The line edit draws its caret in the text colour; ours is drawn over it in the cursor colour.
    const QRect caret = m_edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int height = m_edit->fontMetrics().height();
    QPainter painter(m_edit);
    // The 2-pixel bar is centred on the caret's x and vertically on one font line, whatever height
    // the caret rectangle itself reports.
    painter.fillRect(QRect(caret.center().x(), (m_edit->height() - height + 1) / 2, 2, height), cursorColor());
}

bool InputCustom::eventFilter(QObject* watched, QEvent* event)
{
    // Only a focused, editable line edit shows a caret. The edit paints itself first through its
    // own event(), the caret is then drawn over it, and the event is swallowed so it is not
    // painted twice.
    if (watched == m_edit && event->type() == QEvent::Paint && m_edit->hasFocus() && !m_edit->isReadOnly()) {
        static_cast<QObject*>(m_edit)->event(event);
        paintCursor();
        return true;
    }
    return LabeledField::eventFilter(watched, event);
}
