#include "widgets/overlay_toast.h"

#include "utils/colors.h"
#include "widgets/overlay_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {
constexpr char kObjectName[] = "overlayToast";

class ToastLayer : public OverlayLayer
{
public:
    ToastLayer(QWidget* host, const QString& text, int durationMs) : OverlayLayer(host)
    {
        setObjectName(QLatin1String(kObjectName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_DeleteOnClose);
        m_label = new QLabel(text, this);
        m_label->setObjectName(QStringLiteral("overlayToastText"));
        m_label->setWordWrap(true);
        m_label->setAlignment(Qt::AlignCenter);
        QFont f = m_label->font();
        f.setPixelSize(14);
        m_label->setFont(f);
        QPalette pal = m_label->palette();
        pal.setColor(QPalette::WindowText, colors::blankColor);
        m_label->setPalette(pal);
        QTimer::singleShot(durationMs, this, &QWidget::close);
    }
    QString text() const { return m_label->text(); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const int maxWidth = qMin(width() - 48, 420);
        const QSize hint = m_label->sizeHint();
        const int w = qMin(hint.width(), maxWidth);
        const int h = m_label->heightForWidth(w) > 0 ? m_label->heightForWidth(w) : hint.height();
        m_bubble = QRect((width() - w) / 2 - 20, height() - h - 96 - 12, w + 40, h + 24);
        m_label->setGeometry(m_bubble.adjusted(20, 12, -20, -12));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 0xD0));
        p.drawRoundedRect(m_bubble, m_bubble.height() / 2.0, m_bubble.height() / 2.0);
    }

private:
    QLabel* m_label;
    QRect m_bubble;
};
} // namespace

void OverlayToast::init(QWidget* context)
{
    m_host = OverlayLayer::hostFor(context);
}

void OverlayToast::show(const QString& text, int durationMs)
{
    if (!m_host)
        return;
    for (auto* old : m_host->findChildren<QWidget*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly))
        old->close();
    auto* layer = new ToastLayer(m_host, text, durationMs);
    layer->show();
}

QString OverlayToast::currentText(const QWidget* context)
{
    QWidget* host = OverlayLayer::hostFor(context);
    if (!host)
        return {};
    const auto layers = host->findChildren<QWidget*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if ((*it)->isVisible())
            return static_cast<ToastLayer*>(*it)->text();
    }
    return {};
}
