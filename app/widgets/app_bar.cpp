#include "widgets/app_bar.h"

#include "router/navigator.h"
#include "utils/colors.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
QToolButton* iconButton(QWidget* parent, char16_t glyph, const QString& accessibleName)
{
    auto* button = new QToolButton(parent);
    button->setIcon(theme::materialIcon(glyph, colors::darkColor, 24));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(40, 40);
    button->setAutoRaise(true);
    button->setToolTip(accessibleName);
    button->setAccessibleName(accessibleName);
    theme::styleButton(button, theme::ButtonKind::Icon);
    return button;
}
} // namespace

AppBar::AppBar(const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(height);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colors::secondColor);
    pal.setColor(QPalette::WindowText, colors::darkColor);
    setPalette(pal);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(theme::font(20, 500));

    m_back = iconButton(this, theme::icon::arrowBack, tr("Back"));
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, [this] {
        emit backRequested();
        if (auto* navigator = Navigator::of(this))
            navigator->pop();
    });

    m_actions = new QWidget(this);
    m_actionsLayout = new QHBoxLayout(m_actions);
    m_actionsLayout->setContentsMargins(0, 0, 0, 0);
    m_actionsLayout->setSpacing(4);
}

void AppBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString AppBar::title() const
{
    return m_title->text();
}

QToolButton* AppBar::addAction(char16_t glyph, const QString& accessibleName, const QString& objectName)
{
    auto* button = iconButton(m_actions, glyph, accessibleName);
    button->setObjectName(objectName);
    m_actionsLayout->addWidget(button);
    m_actions->adjustSize();
    resizeEvent(nullptr);
    return button;
}

void AppBar::setBackVisible(bool visible)
{
    m_backForced = true;
    m_backVisible = visible;
    updateBack();
}

void AppBar::updateBack()
{
    bool visible = m_backVisible;
    if (!m_backForced) {
        auto* navigator = Navigator::of(this);
        visible = navigator && navigator->canPop();
    }
    m_back->setVisible(visible);
}

void AppBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateBack();
}

void AppBar::resizeEvent(QResizeEvent*)
{
    constexpr int side = 8;
    m_back->move(side, (height - m_back->height()) / 2);
    const QSize actions = m_actions->sizeHint();
    m_actions->setGeometry(width() - side - actions.width(), (height - actions.height()) / 2, actions.width(),
                           actions.height());
    // The title stays centred on the bar whatever stands beside it.
    const int reserve = qMax(actions.width(), 40) + side + 8;
    m_title->setGeometry(reserve, 0, qMax(0, width() - 2 * reserve), height);
}
