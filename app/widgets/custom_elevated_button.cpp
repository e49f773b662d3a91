#include "widgets/custom_elevated_button.h"

#include "widgets/theme.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal kRadius = 4;
constexpr int kPadding = 16;
} // namespace

CustomElevatedButton::CustomElevatedButton(const QString& label, std::function<void()> onPressed,
                                           QColor backgroundColor, QColor foregroundColor, QWidget* parent)
    : QAbstractButton(parent), m_background(backgroundColor), m_foreground(foregroundColor)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_onPressed)
            return;
        const auto onPressed = m_onPressed; // the callback may delete this button
        onPressed();
    });
    setLabel(label);
    setOnPressed(std::move(onPressed));
}

void CustomElevatedButton::setLabel(const QString& label)
{
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void CustomElevatedButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    setEnabled(m_onPressed != nullptr);
    setCursor(m_onPressed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QColor CustomElevatedButton::backgroundColor() const
{
    return isEnabled() ? m_background : colors::greyColor;
}

QColor CustomElevatedButton::foregroundColor() const
{
    return isEnabled() ? m_foreground : colors::blackColor;
}

QFont CustomElevatedButton::labelFont() const
{
    return theme::font(22, 500);
}

QRectF CustomElevatedButton::contentRect() const
{
    return QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
}

qreal CustomElevatedButton::labelScale() const
{
    const qreal natural = QFontMetricsF(labelFont()).horizontalAdvance(m_label);
    const qreal room = contentRect().width();
    if (natural <= 0 || natural <= room)
        return 1.0;
    return std::max(room, 1.0) / natural;
}

QSize CustomElevatedButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    return QSize(qCeil(metrics.horizontalAdvance(m_label)) + 2 * kPadding, qCeil(metrics.height()) + 2 * kPadding);
}

QSize CustomElevatedButton::minimumSizeHint() const
{
    return QSize(2 * kPadding + 24, sizeHint().height());
}

void CustomElevatedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(area, kRadius, kRadius);

    const QColor foreground = foregroundColor();
    if (isEnabled() && (isDown() || underMouse())) {
        QColor overlay = foreground;
        overlay.setAlphaF(isDown() ? 0.16 : 0.08);
        painter.setBrush(overlay);
        painter.drawRoundedRect(area, kRadius, kRadius);
    }
    if (hasFocus() && m_keyboardFocus) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(foreground, 2));
        painter.drawRoundedRect(area.adjusted(3, 3, -3, -3), kRadius - 1, kRadius - 1);
    }

    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const qreal scale = labelScale();
    const QRectF content = contentRect();
    const qreal width = metrics.horizontalAdvance(m_label) * scale;
    painter.translate(content.center().x() - width / 2, content.center().y() - metrics.height() * scale / 2);
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(QPointF(0, metrics.ascent()), m_label);
}

void CustomElevatedButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CustomElevatedButton::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}
