#include "widgets/progress_overlay.h"

#include "helpers/localization.h"

#include "utils/colors.h"
#include "widgets/overlay_layer.h"
#include "widgets/spinner.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class ProgressLayer : public OverlayLayer
{
public:
    explicit ProgressLayer(QWidget* host) : OverlayLayer(host)
    {
        setObjectName(QStringLiteral("progressOverlay"));
        setFocusPolicy(Qt::StrongFocus);
        m_card = new QWidget(this);
        auto* layout = new QVBoxLayout(m_card);
        layout->setContentsMargins(24, 20, 24, 20);
        layout->setSpacing(14);
        m_spinner = new Spinner(40, colors::blankColor, m_card, 3.5);
        m_icon = new QLabel(m_card);
        m_icon->setPixmap(theme::materialIcon(theme::icon::close, colors::blankColor, 40).pixmap(40, 40));
        m_label = new QLabel(m_card);
        m_label->setObjectName(QStringLiteral("progressOverlayText"));
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setWordWrap(true);
        QFont f = m_label->font();
        f.setPixelSize(15);
        m_label->setFont(f);
        QPalette pal = m_label->palette();
        pal.setColor(QPalette::WindowText, colors::blankColor);
        m_label->setPalette(pal);
        layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
        layout->addWidget(m_icon, 0, Qt::AlignHCenter);
        layout->addWidget(m_label);
        m_cancelButton = new QPushButton(m_card);
        m_cancelButton->setObjectName(QStringLiteral("progressOverlayCancel"));
        m_cancelButton->setCursor(Qt::PointingHandCursor);
        m_cancelButton->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent;"
                                                     " border: 1px solid rgba(255, 255, 255, 0.6);"
                                                     " border-radius: 6px; padding: 6px 18px; font-weight: 600; }"
                                                     "QPushButton:hover { background: rgba(255, 255, 255, 0.12); }"));
        m_cancelButton->hide();
        QObject::connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
        layout->addWidget(m_cancelButton, 0, Qt::AlignHCenter);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { setMode(ProgressOverlay::Mode::Hidden, {}); });
        hide();
    }

    void setMode(ProgressOverlay::Mode mode, const QString& text, std::function<void()> onCancel = {})
    {
        m_mode = mode;
        m_onCancel = mode == ProgressOverlay::Mode::Progress ? std::move(onCancel) : std::function<void()>();
        m_cancelButton->setText(i18n(QStringLiteral("cancel")));
        m_cancelButton->setVisible(bool(m_onCancel));
        m_timer.stop();
        if (mode == ProgressOverlay::Mode::Hidden) {
            hide();
            if (m_previousFocus)
                m_previousFocus->setFocus();
            return;
        }
        m_label->setText(text);
        m_label->setVisible(!text.isEmpty());
        m_spinner->setVisible(mode == ProgressOverlay::Mode::Progress);
        m_icon->setVisible(mode == ProgressOverlay::Mode::Error);
        // Only the progress state blocks the screen; the toast and error let the user go on.
        const bool blocking = mode == ProgressOverlay::Mode::Progress;
        setAttribute(Qt::WA_TransparentForMouseEvents, !blocking);
        if (mode != ProgressOverlay::Mode::Progress)
            m_timer.start(2000);
        followHost();
        layoutCard();
        show();
        raise();
        if (blocking) {
            if (QWidget* focused = QApplication::focusWidget(); focused && focused != this)
                m_previousFocus = focused;
            setFocus();
        }
        update();
    }
    ProgressOverlay::Mode mode() const { return m_mode; }
    QString text() const { return m_label->text(); }

protected:
    void resizeEvent(QResizeEvent*) override { layoutCard(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_mode == ProgressOverlay::Mode::Progress)
            p.fillRect(rect(), QColor(0, 0, 0, 0x50));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x20, 0x20, 0xE6));
        p.drawRoundedRect(m_card->geometry(), 10, 10);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Blocking means blocking: no key reaches the screen beneath; Escape gives the work up where it can be.
        if (event->key() == Qt::Key_Escape && m_onCancel)
            cancel();
        event->accept();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        OverlayLayer::focusOutEvent(event);
        if (m_mode == ProgressOverlay::Mode::Progress && isVisible())
            QTimer::singleShot(0, this, [this] {
                if (m_mode == ProgressOverlay::Mode::Progress && isVisible())
                    setFocus();
            });
    }

private:
    void cancel()
    {
        std::function<void()> onCancel = std::move(m_onCancel);
        setMode(ProgressOverlay::Mode::Hidden, {});
        if (onCancel)
            onCancel();
    }

    void layoutCard()
    {
        const int maxWidth = qMin(width() - 48, 320);
        m_card->setFixedWidth(qMax(160, qMin(maxWidth, m_label->sizeHint().width() + 48)));
        m_card->adjustSize();
        m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
    }

    QWidget* m_card;
    Spinner* m_spinner;
    QLabel* m_icon;
    QLabel* m_label;
    QPushButton* m_cancelButton;
    std::function<void()> m_onCancel;
    QTimer m_timer;
    ProgressOverlay::Mode m_mode = ProgressOverlay::Mode::Hidden;
    QPointer<QWidget> m_previousFocus;
};

QPointer<QWidget> g_host;
QPointer<ProgressLayer> g_layer;

ProgressLayer* layer()
{
    QWidget* host = g_host ? g_host.data() : QApplication::activeWindow();
    if (!host)
        return nullptr;
    if (!g_layer || g_layer->parentWidget() != host)
        g_layer = new ProgressLayer(host);
    return g_layer;
}

} // namespace

void ProgressOverlay::install(QWidget* host)
{
    g_host = host;
}

void ProgressOverlay::show(const QString& status, std::function<void()> cancel)
{
    if (auto* l = layer())
        l->setMode(Mode::Progress, status, std::move(cancel));
}

void ProgressOverlay::dismiss()
{
    if (g_layer)
        g_layer->setMode(Mode::Hidden, {});
}

void ProgressOverlay::toast(const QString& text)
{
    if (auto* l = layer())
        l->setMode(Mode::Toast, text);
}

void ProgressOverlay::error(const QString& text)
{
    if (auto* l = layer())
        l->setMode(Mode::Error, text);
}

ProgressOverlay::Mode ProgressOverlay::mode()
{
    return g_layer ? g_layer->mode() : Mode::Hidden;
}

QString ProgressOverlay::text()
{
    return g_layer && g_layer->mode() != Mode::Hidden ? g_layer->text() : QString();
}
