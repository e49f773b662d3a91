#include "widgets/snackbar.h"

#include "router/page.h"
#include "widgets/overlay_layer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {

constexpr char kObjectName[] = "snackbar";

class SnackbarWidget : public QWidget
{
public:
    SnackbarWidget(QWidget* host, const QString& text, const SnackbarStyle& style)
        : QWidget(host), m_background(style.background)
    {
        setObjectName(QLatin1String(kObjectName));
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 14, 16, 14);
        m_label = new QLabel(text, this);
        m_label->setObjectName(QStringLiteral("snackbarText"));
        m_label->setWordWrap(true);
        QFont f = m_label->font();
        f.setPixelSize(14);
        f.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
        m_label->setFont(f);
        QPalette pal = m_label->palette();
        pal.setColor(QPalette::WindowText, style.textColor);
        m_label->setPalette(pal);
        layout->addWidget(m_label);
        host->installEventFilter(this);
        for (QWidget* bar : host->findChildren<QWidget*>(QStringLiteral("bottomNavigationBar")))
            bar->installEventFilter(this);
        place();
        QTimer::singleShot(style.durationMs, this, &QWidget::close);
    }
    QString text() const { return m_label->text(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_background);
        p.drawRoundedRect(rect(), 4, 4);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        // A bottom bar that grows or moves (a message shown over its button) takes the snack bar along.
        else if (watched != parentWidget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                               event->type() == QEvent::Show || event->type() == QEvent::Hide))
            place();
        return QWidget::eventFilter(watched, event);
    }

private:
    void place()
    {
        QWidget* host = parentWidget();
        const int width = qMin(host->width() - 32, 640);
        const int height = heightForWidth(width) > 0 ? heightForWidth(width) : layout()->sizeHint().height();
        // Above the screen's bottom bar, as the bar is part of the screen's frame.
        int bottom = host->height();
        for (QWidget* bar : host->findChildren<QWidget*>(QStringLiteral("bottomNavigationBar"))) {
            if (bar->isVisible())
                bottom = qMin(bottom, bar->mapTo(host, QPoint(0, 0)).y());
        }
        setGeometry((host->width() - width) / 2, bottom - height - 16, width, height);
        raise();
    }

    QColor m_background;
    QLabel* m_label;
};

QWidget* snackbarHost(const QWidget* context)
{
    if (Page* page = Page::of(context))
        return page;
    return OverlayLayer::hostFor(context);
}

} // namespace

void Snackbar::show(const QWidget* context, const QString& text, const SnackbarStyle& style)
{
    QWidget* host = snackbarHost(context);
    if (!host)
        return;
    for (auto* old : host->findChildren<SnackbarWidget*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly))
        old->close();
    auto* bar = new SnackbarWidget(host, text, style);
    bar->show();
}

QString Snackbar::currentText(const QWidget* context)
{
    QWidget* host = snackbarHost(context);
    if (!host)
        return {};
    const auto bars = host->findChildren<SnackbarWidget*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
        if ((*it)->isVisible())
            return (*it)->text();
    }
    return {};
}
