#include "widgets/elevated_custom.h"

#include "utils/assets.h"
#include "utils/colors.h"
#include "widgets/theme.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kRadius = 21;
constexpr int kPaddingX = 32;
constexpr int kPaddingY = 16;
constexpr int kLeadingSize = 23;
constexpr int kIconSize = 24;
constexpr int kGap = 12;
// Room around the button for its shadow.
constexpr int kMarginX = 2;
constexpr int kMarginTop = 1;
constexpr int kMarginBottom = 3;
} // namespace

ElevatedCustom::ElevatedCustom(const QString& label, std::function<void()> onPressed, ElevatedCustomOptions options,
                               QWidget* parent)
    : QAbstractButton(parent), m_imagePath(options.imagePath), m_loading(options.loading)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QAbstractButton::setIcon(options.icon);

    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(1.0);
    m_spin->setDuration(1400);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!isInteractive())
            return;
        const auto onPressed = m_onPressed; // the callback may delete this button
        onPressed();
    });

    setLabel(label);
    setOnPressed(std::move(onPressed));
}

ElevatedCustom::~ElevatedCustom() = default;

void ElevatedCustom::setLabel(const QString& label)
{
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void ElevatedCustom::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    setEnabled(m_onPressed != nullptr);
    setCursor(isInteractive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void ElevatedCustom::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    if (loading)
        setDown(false);
    setCursor(isInteractive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateSpinner();
    update();
}

void ElevatedCustom::setImagePath(const QString& path)
{
    m_imagePath = path;
    m_image = QPixmap();
    updateGeometry();
    update();
}

ElevatedCustom::Leading ElevatedCustom::leading() const
{
    const bool hasIcon = !icon().isNull();
    const bool hasImage = !m_imagePath.isEmpty();
    if (!hasIcon && !hasImage)
        return Leading::None;
    if (m_loading)
        return Leading::Spinner;
    if (hasImage && !hasIcon)
        return Leading::Image;
    return Leading::Icon;
}

int ElevatedCustom::leadingWidth() const
{
    switch (leading()) {
    case Leading::None:
        return 0;
    case Leading::Icon:
        return kIconSize + kGap;
    case Leading::Spinner:
    case Leading::Image:
        break;
    }
    return kLeadingSize + kGap;
}

QFont ElevatedCustom::labelFont() const
{
    QFont font = theme::sfProText(22.36, 500);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.41);
    return font;
}

QRectF ElevatedCustom::buttonRect() const
{
    return QRectF(rect()).adjusted(kMarginX, kMarginTop, -kMarginX, -kMarginBottom);
}

QRectF ElevatedCustom::contentRect() const
{
    return buttonRect().adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
}

qreal ElevatedCustom::labelScale() const
{
    const qreal natural = QFontMetricsF(labelFont()).horizontalAdvance(m_label);
    const qreal room = contentRect().width() - leadingWidth();
    if (natural <= 0 || natural <= room)
        return 1.0;
    return std::max(room, 1.0) / natural;
}

QSize ElevatedCustom::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const qreal content = std::max<qreal>(metrics.height(), kLeadingSize + 1);
    return QSize(qCeil(metrics.horizontalAdvance(m_label)) + leadingWidth() + 2 * kPaddingX + 2 * kMarginX,
                 qCeil(content) + 2 * kPaddingY + kMarginTop + kMarginBottom);
}

QSize ElevatedCustom::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return QSize(leadingWidth() + 2 * kPaddingX + 2 * kMarginX + 24, hint.height());
}

QPixmap ElevatedCustom::image(qreal devicePixelRatio) const
{
    if (m_imagePath.isEmpty())
        return {};
    if (!m_image.isNull() && qFuzzyCompare(m_image.devicePixelRatio(), devicePixelRatio))
        return m_image;
    const QString path =
        QFileInfo(m_imagePath).isAbsolute() || m_imagePath.startsWith(u':') ? m_imagePath : Assets::path(m_imagePath);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    const int width = qRound(kLeadingSize * devicePixelRatio);
    if (natural.isValid() && natural.width() > 0)
        reader.setScaledSize(QSize(width, qMax(1, qRound(qreal(natural.height()) * width / natural.width()))));
    QImage picture = reader.read();
    if (picture.isNull())
        return {};
    if (picture.width() != width)
        picture = picture.scaledToWidth(width, Qt::SmoothTransformation);
    m_image = QPixmap::fromImage(picture);
    m_image.setDevicePixelRatio(devicePixelRatio);
    return m_image;
}

void ElevatedCustom::paintEvent(QPaintEvent*)
{
    updateSpinner(); // an icon set after construction can bring the spinner in
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF button = buttonRect();

    painter.setPen(Qt::NoPen);
    if (isEnabled()) {
        // A soft shadow, lighter further down.
        const int alphas[] = {34, 18, 8};
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(QColor(0, 0, 0, alphas[i]));
            painter.drawRoundedRect(button.translated(0, i + 1).adjusted(-0.5 * i, 0, 0.5 * i, 0), kRadius, kRadius);
        }
    }
    // Disabled: a see-through surface and a faded label, so it never passes for a working button.
    painter.setBrush(isEnabled() ? colors::blankColor : QColor(255, 255, 255, 115));
    painter.drawRoundedRect(button, kRadius, kRadius);

    if (isInteractive() && (isDown() || underMouse())) {
        painter.setBrush(QColor(0, 0, 0, isDown() ? 26 : 10));
        painter.drawRoundedRect(button, kRadius, kRadius);
    }
    if (hasFocus() && m_keyboardFocus) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors::primaryColor, 2));
        painter.drawRoundedRect(button.adjusted(3, 3, -3, -3), kRadius - 3, kRadius - 3);
    }

    if (!isEnabled())
        painter.setOpacity(0.55);
    const QRectF content = contentRect();
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const qreal scale = labelScale();
    const qreal textWidth = metrics.horizontalAdvance(m_label) * scale;
    const int lead = leadingWidth();
    const qreal left = content.center().x() - (lead + textWidth) / 2;

    switch (leading()) {
    case Leading::None:
        break;
    case Leading::Spinner:
        paintSpinner(painter, QRectF(left, content.center().y() - kLeadingSize / 2.0, kLeadingSize, kLeadingSize));
        break;
    case Leading::Image: {
        const QPixmap picture = image(painter.device()->devicePixelRatioF());
        const QSizeF size = picture.deviceIndependentSize();
        painter.drawPixmap(QPointF(left, content.center().y() - size.height() / 2), picture);
        break;
    }
    case Leading::Icon:
        icon().paint(&painter, QRectF(left, content.center().y() - kIconSize / 2.0, kIconSize, kIconSize).toRect());
        break;
    }

    painter.save();
    painter.translate(left + lead, content.center().y() - metrics.height() * scale / 2);
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(colors::blackColor);
    painter.drawText(QPointF(0, metrics.ascent()), m_label);
    painter.restore();
}

void ElevatedCustom::paintSpinner(QPainter& painter, const QRectF& area) const
{
    // An arc that turns and breathes, as a circular progress indicator does.
    const qreal t = m_spin->currentValue().toReal();
    const qreal stroke = 2.5;
    const qreal span = 40 + 230 * (0.5 - 0.5 * std::cos(t * 2 * M_PI));
    const qreal start = -t * 720;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors::primaryColor, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(area.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), qRound(start * 16),
                    qRound(-span * 16));
    painter.restore();
}

void ElevatedCustom::updateSpinner()
{
    const bool run = isSpinnerVisible() && isVisible();
    if (run && m_spin->state() != QAbstractAnimation::Running)
        m_spin->start();
    else if (!run)
        m_spin->stop();
}

bool ElevatedCustom::hitButton(const QPoint& pos) const
{
    return isInteractive() && buttonRect().contains(pos);
}

void ElevatedCustom::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool activation =
        key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
    if (activation && !isInteractive()) {
        event->ignore();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ElevatedCustom::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ElevatedCustom::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    updateSpinner();
}

void ElevatedCustom::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    m_spin->stop();
}
