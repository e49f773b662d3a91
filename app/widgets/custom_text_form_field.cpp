#include "widgets/custom_text_form_field.h"

#include "utils/colors.h"
#include "widgets/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace {
constexpr qreal kTextPx = 18;
constexpr qreal kFloatingScale = 0.75;
constexpr int kPaddingX = 12;
constexpr int kPaddingY = 12;
constexpr int kTextInset = 2; // where both editors start drawing text inside their frame
constexpr int kNotchGap = 4;
const QColor kQuietColor = colors::mutedTextColor;
const QColor kDisabledColor = QColor(0, 0, 0, 31);

qreal lerp(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

QColor mix(const QColor& from, const QColor& to, qreal t)
{
    return QColor::fromRgbF(lerp(from.redF(), to.redF(), t), lerp(from.greenF(), to.greenF(), t),
                            lerp(from.blueF(), to.blueF(), t), lerp(from.alphaF(), to.alphaF(), t));
}

// Half the floating label's height: the outline runs through the label's middle.
int topBand()
{
    return qCeil(QFontMetricsF(theme::font(kTextPx)).height() * kFloatingScale / 2);
}

void styleEditor(QWidget* editor)
{
    editor->setFont(theme::font(kTextPx));
    editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, colors::blackColor);
    palette.setColor(QPalette::Disabled, QPalette::Text, colors::greyColor);
    palette.setColor(QPalette::Highlight, colors::primaryColor);
    palette.setColor(QPalette::HighlightedText, colors::blankColor);
    palette.setColor(QPalette::PlaceholderText, kQuietColor);
    editor->setPalette(palette);
}
} // namespace

CustomTextFormField::CustomTextFormField(CustomTextFormFieldOptions options, QWidget* parent)
    : LabeledField(parent), m_hint(options.hintText), m_onTap(std::move(options.onTap))
{
    layout()->setContentsMargins(4, 4, 4, 4);

    auto* row = new QHBoxLayout(box());
    row->setContentsMargins(kPaddingX, topBand() + kPaddingY, kPaddingX, kPaddingY);
    row->setSpacing(0);

    if (options.multiline) {
        m_plain = new QPlainTextEdit(box());
        m_plain->setObjectName(QStringLiteral("editor"));
        m_plain->setFrameShape(QFrame::NoFrame);
        m_plain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_plain->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m_plain->setTabChangesFocus(true);
        m_plain->document()->setDocumentMargin(kTextInset);
        m_plain->viewport()->setAutoFillBackground(false);
        m_plain->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        styleEditor(m_plain);
        row->addWidget(m_plain);
        // The wrapped line count changes with the text and with the width.
        // The layout reports this before its blocks have their new heights: measure once it is done.
        connect(m_plain->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                &CustomTextFormField::fitPlainHeight, Qt::QueuedConnection);
        attachEditor(m_plain);
        m_plain->viewport()->installEventFilter(this);
    } else {
        m_line = new QLineEdit(box());
        m_line->setObjectName(QStringLiteral("editor"));
        m_line->setFrame(false);
        styleEditor(m_line);
        if (!options.prefixText.isEmpty()) {
            // Part of the value as the reader sees it, not of the text: it never enters the editor.
            m_prefix = new QLabel(options.prefixText, box());
            m_prefix->setObjectName(QStringLiteral("prefix"));
            m_prefix->setFont(theme::font(kTextPx));
            m_prefix->setContentsMargins(kTextInset, 0, 0, 0);
            QPalette prefixPalette = m_prefix->palette();
            prefixPalette.setColor(QPalette::WindowText, kQuietColor);
            m_prefix->setPalette(prefixPalette);
            m_prefix->hide();
            row->addWidget(m_prefix);
        }
        row->addWidget(m_line);
        attachEditor(m_line);
    }

    QLabel* error = errorLabel();
    error->setContentsMargins(kPaddingX, 4, kPaddingX, 0);
    error->setFont(theme::font(12));
    QPalette errorPalette = error->palette();
    errorPalette.setColor(QPalette::WindowText, colors::redColor);
    error->setPalette(errorPalette);

    setLabel(options.labelText);
    setValidator(std::move(options.validator));
    setInputFormatters(std::move(options.inputFormatters));
    setOnChanged(std::move(options.onChanged));
    applyKeyboardType(options.multiline && options.keyboardType == KeyboardType::Text ? KeyboardType::Multiline
                                                                                      : options.keyboardType);
    setReadOnly(options.readOnly);
    setText(options.text);
    fitPlainHeight();
}

void CustomTextFormField::setHintText(const QString& hint)
{
    m_hint = hint;
    refresh();
}

void CustomTextFormField::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_line)
        m_line->setReadOnly(readOnly);
    if (m_plain)
        m_plain->setReadOnly(readOnly);
}

QColor CustomTextFormField::borderColor() const
{
    if (!isEnabled())
        return kDisabledColor;
    if (hasError())
        return colors::redColor;
    return hasEditorFocus() ? colors::primaryColor : colors::greyColor;
}

QColor CustomTextFormField::labelColor() const
{
    if (!isEnabled())
        return colors::greyColor;
    if (hasError())
        return colors::redColor;
    return hasEditorFocus() ? colors::primaryColor : kQuietColor;
}

qreal CustomTextFormField::borderWidth() const
{
    if (!isEnabled())
        return 1.0;
    return hasEditorFocus() ? 2.0 : 1.5;
}

qreal CustomTextFormField::borderRadius() const
{
    // Only the resting enabled outline has the tighter corners.
    return isEnabled() && !hasError() && !hasEditorFocus() ? 4.0 : 6.0;
}

void CustomTextFormField::refresh()
{
    LabeledField::refresh();
    // The hint would collide with the resting label, so it shows once the label has floated.
    const QString placeholder = label().isEmpty() || isLabelFloating() ? m_hint : QString();
    if (m_line)
        m_line->setPlaceholderText(placeholder);
    if (m_plain)
        m_plain->setPlaceholderText(placeholder);
    // Beside the resting label it would read as part of it.
    if (m_prefix)
        m_prefix->setVisible(isLabelFloating());
}

QRectF CustomTextFormField::outline() const
{
    const qreal stroke = borderWidth();
    return QRectF(box()->rect()).adjusted(stroke / 2, topBand() + stroke / 2, -stroke / 2, -stroke / 2);
}

void CustomTextFormField::paintBox(QPainter& painter)
{
    const QRectF frame = outline();
    const qreal progress = labelProgress();
    const QFont font = theme::font(kTextPx);
    const QFontMetricsF metrics(font);
    const QString name = metrics.elidedText(label(), Qt::ElideRight, frame.width() / kFloatingScale - 3 * kPaddingX);

    // A gap in the outline where the floating label sits.
    QPainterPath clip;
    clip.addRect(box()->rect());
    if (!name.isEmpty() && progress > 0) {
        const qreal gap = (metrics.horizontalAdvance(name) * kFloatingScale + 2 * kNotchGap) * progress;
        clip.addRect(QRectF(kPaddingX + kTextInset - kNotchGap, 0, gap, topBand() * 2));
    }
    painter.save();
    painter.setClipPath(clip);
    painter.setPen(QPen(borderColor(), borderWidth()));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, borderRadius(), borderRadius());
    painter.restore();

    if (name.isEmpty())
        return;
    const QWidget* editor = this->editor();
    const qreal restingTop = editor->y() + (m_line ? (editor->height() - metrics.height()) / 2 : qreal(kTextInset));
    const qreal floatingTop = topBand() - metrics.height() * kFloatingScale / 2;
    const qreal scale = lerp(1.0, kFloatingScale, progress);
    painter.save();
    painter.translate(kPaddingX + kTextInset, lerp(restingTop, floatingTop, progress));
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(mix(isEnabled() ? kQuietColor : colors::greyColor, labelColor(), progress));
    painter.drawText(QPointF(0, metrics.ascent()), name);
    painter.restore();
}

void CustomTextFormField::fitPlainHeight()
{
    if (!m_plain)
        return;
    QTextDocument* document = m_plain->document();
    qreal height = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        height += document->documentLayout()->blockBoundingRect(block).height();
    height = std::max(height, QFontMetricsF(m_plain->font()).lineSpacing());
    const int fixed = qCeil(height + 2 * document->documentMargin());
    if (m_plain->height() != fixed || m_plain->minimumHeight() != fixed)
        m_plain->setFixedHeight(fixed);
}

bool CustomTextFormField::eventFilter(QObject* watched, QEvent* event)
{
    // A new width wraps the lines anew without the layout reporting a new size.
    if (m_plain && watched == m_plain->viewport() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &CustomTextFormField::fitPlainHeight, Qt::QueuedConnection);
    const bool tapTarget = (m_line && watched == m_line) || (m_plain && watched == m_plain->viewport());
    if (tapTarget && event->type() == QEvent::MouseButtonRelease && m_onTap) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint()))
            m_onTap();
    }
    return LabeledField::eventFilter(watched, event);
}

void CustomTextFormField::changeEvent(QEvent* event)
{
    LabeledField::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        refresh();
}
